#include "main/main_layout.h"

#include <algorithm>

QSize MainWindowSize(int SW, int SH) {
  int w = SW > 1100 ? 900 : 760;
  int h = SH <= 600 ? 520 : (SH <= 768 ? 550 : 650);
  w = std::max(w, kMainMinWidth);
  h = std::max(h, kMainMinHeight);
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

TCaptureLayout CaptureAreaLayout(int W, int rightWidth) {
  TCaptureLayout L;
  L.OneRow = W >= kCaptureOneRowWidth;
  if (L.OneRow) {
    L.AreaHeight = 68;
    L.FlowPanel = QRect(0, 0, std::max(0, W - rightWidth), L.AreaHeight);
    const int left[cbCount] = {10, 5, 5, 5, 5};
    for (int i = 0; i < cbCount; ++i) {
      L.LeftMargin[i] = left[i];
      L.TopMargin[i] = 17;
    }
  } else {
    L.AreaHeight = 95;
    L.FlowPanel = QRect((W - rightWidth - 490) / 2, 0, 490, L.AreaHeight);
    const int left[cbCount] = {10, 11, 11, 10, 5};
    const int top[cbCount] = {10, 10, 10, 8, 8};
    for (int i = 0; i < cbCount; ++i) {
      L.LeftMargin[i] = left[i];
      L.TopMargin[i] = top[i];
    }
  }
  // Flow: left to right, wrapping where the next button does not fit.
  const int pw = L.FlowPanel.width();
  int x = 0, rowTop = 0, rowBottom = 0;
  for (int i = 0; i < cbCount; ++i) {
    const int need = L.LeftMargin[i] + kButtonWidth[i] + kRightMargin;
    if (x > 0 && x + need > pw) {
      x = 0;
      rowTop = rowBottom;
    }
    L.Buttons[i] = QRect(x + L.LeftMargin[i], rowTop + L.TopMargin[i], kButtonWidth[i], kButtonHeight);
    x += need;
    rowBottom = std::max(rowBottom, rowTop + L.TopMargin[i] + kButtonHeight + kBottomMargin);
  }
  return L;
}
