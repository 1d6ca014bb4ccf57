#pragma once
// Sizes and positions of the main window that depend only on numbers: the size the
// window takes when it is shown, and the two forms of the capture area.
#include <QRect>
#include <QSize>
#include <array>

// The main window never gets smaller than this.
constexpr int kMainMinWidth = 760;
constexpr int kMainMinHeight = 540;
// The capture area puts its five buttons on one row from this width on.
constexpr int kCaptureOneRowWidth = 980;
constexpr int kCaptureRightWidth = 24;  // PanelCaptureBtnRight

// The size FormShow gives the window on a screen of SW x SH pixels.
QSize MainWindowSize(int SW, int SH);

// Indices of the capture buttons in flow order.
enum TCaptureButtonIndex { cbSingle = 0, cbStop = 1, cbCustom = 2, cbNext10 = 3, cbNext50 = 4, cbCount = 5 };

struct TCaptureLayout {
  bool OneRow = false;
  int AreaHeight = 0;           // height of PanelCaptureBtn
  QRect FlowPanel;              // PanelCaptureBtnLeft, in the capture area
  QRect Buttons[cbCount];       // each button, in the flow panel
  int LeftMargin[cbCount] = {};
  int TopMargin[cbCount] = {};
};

// The capture area's form for a width of W pixels (FormResize). The flow panel lines the
// buttons up left to right, each with its own left and top margin and a right and bottom
// margin of 3, and starts a new row where the next button does not fit.
TCaptureLayout CaptureAreaLayout(int W, int rightWidth = kCaptureRightWidth);
// The same for buttons that need the sizes in need (the desktop look: what the user's style
// and font need for icon and caption), each never smaller than its picture. The one-row
// form then starts where the row holds them, the flow panel of the two-row form widens to
// hold its rows, and the area grows with the buttons' height.
TCaptureLayout CaptureAreaLayout(int W, int rightWidth, const std::array<QSize, cbCount>& need);
