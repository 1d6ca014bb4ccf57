/*
 * Works out the main window's size and the capture area's layout from plain numbers, without
 * touching a widget. CaptureAreaLayout first settles the button sizes, then picks the one-row or
 * two-row form, and finally places the buttons in a single flow pass shared by both forms. Nothing
 * is kept between calls.
 */
#include "main/main_layout.h"

#include <algorithm>

QSize MainWindowSize(int SW, int SH) {
  int w = SW > 1100 ? 900 : 760;
  int h = SH <= 600 ? 520 : (SH <= 768 ? 550 : 650);
  w = std::max(w, kMainMinWidth);
  h = std::max(h, kMainMinHeight);
  // The minimum outranks fitting the screen: a screen width of 700 still gives 760, not 690.
  if (SW <= w) w = std::max(SW - 10, kMainMinWidth);
  if (SH <= h) h = std::max(SH - 30, kMainMinHeight);
  return {w, h};
}

namespace {
constexpr int kButtonWidth[cbCount] = {149, 149, 149, 232, 232};
constexpr int kButtonHeight = 32;
constexpr int kRightMargin = 3;
constexpr int kBottomMargin = 3;
}  // namespace

TCaptureLayout CaptureAreaLayout(int W, int rightWidth) { return CaptureAreaLayout(W, rightWidth, {}); }

TCaptureLayout CaptureAreaLayout(int W, int rightWidth, const std::array<QSize, cbCount>& need) {
  int width[cbCount];
  int height = kButtonHeight;
  for (int i = 0; i < cbCount; ++i) {
    width[i] = std::max(kButtonWidth[i], need[size_t(i)].width());
    height = std::max(height, need[size_t(i)].height());
  }
  const int grow = height - kButtonHeight;
  const int oneRowLeft[cbCount] = {10, 5, 5, 5, 5};
  const int twoRowLeft[cbCount] = {10, 11, 11, 10, 5};
  const int twoRowTop[cbCount] = {10, 10, 10, 8, 8};
  auto rowWidth = [&](const int* left, int from, int to) {
    int w = 0;
    for (int i = from; i < to; ++i) w += left[i] + width[i] + kRightMargin;
    return w;
  };
  TCaptureLayout L;
  // With the built-in widths and a right width of 24 the row needs 956 + 24 = 980, exactly the
  // constant; wider buttons raise the threshold.
  L.OneRow = W >= std::max(kCaptureOneRowWidth, rowWidth(oneRowLeft, 0, cbCount) + rightWidth);
  if (L.OneRow) {
    L.AreaHeight = 68 + grow;
    L.FlowPanel = QRect(0, 0, std::max(0, W - rightWidth), L.AreaHeight);
    for (int i = 0; i < cbCount; ++i) {
      L.LeftMargin[i] = oneRowLeft[i];
      L.TopMargin[i] = 17;
    }
  } else {
    L.AreaHeight = 95 + 2 * grow;
    // The built-in rows need 488 and 485, so 490 holds either but no fourth button beside the
    // first three.
    const int flowWidth = std::max({490, rowWidth(twoRowLeft, 0, 3), rowWidth(twoRowLeft, 3, cbCount)});
    L.FlowPanel = QRect((W - rightWidth - flowWidth) / 2, 0, flowWidth, L.AreaHeight);
    for (int i = 0; i < cbCount; ++i) {
      L.LeftMargin[i] = twoRowLeft[i];
      L.TopMargin[i] = twoRowTop[i];
    }
  }
  // Flow: left to right, wrapping where the next button does not fit.
  const int pw = L.FlowPanel.width();
  int x = 0, rowTop = 0, rowBottom = 0;
  for (int i = 0; i < cbCount; ++i) {
    const int need = L.LeftMargin[i] + width[i] + kRightMargin;
    if (x > 0 && x + need > pw) {
      x = 0;
      // At height 32 the first row ends at 10 + 32 + 3 = 45, which puts the second row's buttons
      // at 53.
      rowTop = rowBottom;
    }
    L.Buttons[i] = QRect(x + L.LeftMargin[i], rowTop + L.TopMargin[i], width[i], height);
    x += need;
    rowBottom = std::max(rowBottom, rowTop + L.TopMargin[i] + height + kBottomMargin);
  }
  return L;
}
