// The main window's controls: building them and binding them to their handlers, and
// arranging them for the look in use and the window's size. The window's behaviour (the
// commands, playback, capture) is in unit_main.cpp.
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "controls/SkinArt.h"
#include "controls/VLImgBtn.h"
#include "controls/VLImgPanel.h"
#include "controls/desktop_look.h"
#include "main/fonts.h"
#include "main/main_layout.h"
#include "main/main_widgets.h"
#include "main/unit_main.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "strip/thumbnails.h"

namespace {
// What each image button is called for assistive technology, and the tool tip of those
// that have no hint of their own.
struct TButtonText {
  // The button's object name, by which imageButton finds the row. A button renamed without its row
  // loses its accessible name, with no error.
  const char* Object;
  // English source text, marked here and translated when the button is made. The context
  // "TFormMain" must be the same in the marker and in the translate call, or the translation is
  // not found.
  const char* Name;
  // Null for the buttons whose imageButton call passes a hint; a hint given there wins over this
  // text.
  const char* Tip;
};
const TButtonText kButtonTexts[] = {
    {"BtnOpen", QT_TRANSLATE_NOOP("TFormMain", "Open"), nullptr},
    {"BtnPlay", QT_TRANSLATE_NOOP("TFormMain", "Play"), nullptr},
    {"BtnPause", QT_TRANSLATE_NOOP("TFormMain", "Pause"), nullptr},
    {"BtnStop", QT_TRANSLATE_NOOP("TFormMain", "Stop"), nullptr},
    {"BtnStep", QT_TRANSLATE_NOOP("TFormMain", "Step Forward"), nullptr},
    {"BtnSingleCapture", QT_TRANSLATE_NOOP("TFormMain", "Single Capture"), QT_TRANSLATE_NOOP("TFormMain", "Capture the frame shown")},
    {"BtnStopCapture", QT_TRANSLATE_NOOP("TFormMain", "Stop Capture"), QT_TRANSLATE_NOOP("TFormMain", "Stop the capture under way")},
    {"BtnCustomCapture", QT_TRANSLATE_NOOP("TFormMain", "Custom Capture"), QT_TRANSLATE_NOOP("TFormMain", "Capture every few frames, or a frame every few milliseconds")},
    {"BtnNext10", QT_TRANSLATE_NOOP("TFormMain", "Capture Next 10 Frames"), QT_TRANSLATE_NOOP("TFormMain", "Capture the 10 frames after the one shown")},
    {"BtnNext50", QT_TRANSLATE_NOOP("TFormMain", "Capture Next 50 Frames"), QT_TRANSLATE_NOOP("TFormMain", "Capture the 50 frames after the one shown")},
    {"BtnSettings", QT_TRANSLATE_NOOP("TFormMain", "Settings"), nullptr},
    {"BtnHelp", QT_TRANSLATE_NOOP("TFormMain", "Online Help"), nullptr},
    {"BtnAbout", QT_TRANSLATE_NOOP("TFormMain", "About"), nullptr},
    {"BtnEdit", QT_TRANSLATE_NOOP("TFormMain", "Edit"), nullptr},
    {"BtnExport", QT_TRANSLATE_NOOP("TFormMain", "Export"), nullptr},
    {"BtnSetWallpaper", QT_TRANSLATE_NOOP("TFormMain", "Wallpaper"), nullptr},
};

// The desktop look's icon of each image button (the icon theme's name); its caption there is
// the one its picture carries in the skin.
struct TButtonIcon {
  // The same key as in kButtonTexts: the object name given to imageButton.
  const char* Object;
  const char* IconName;
};
// BtnNext10 and BtnNext50 share an icon, so the icon alone does not tell them apart.
const TButtonIcon kButtonIcons[] = {
    {"BtnOpen", "document-open"},
    {"BtnPlay", "media-playback-start"},
    {"BtnPause", "media-playback-pause"},
    {"BtnStop", "media-playback-stop"},
    {"BtnStep", "media-skip-forward"},
    {"BtnSingleCapture", "camera-photo"},
    {"BtnStopCapture", "process-stop"},
    {"BtnCustomCapture", "media-record"},
    {"BtnNext10", "video-x-generic"},
    {"BtnNext50", "video-x-generic"},
    {"BtnSettings", "preferences-system"},
    {"BtnHelp", "help-contents"},
    {"BtnAbout", "help-about"},
    {"BtnEdit", "document-edit"},
    {"BtnExport", "document-save-as"},
    {"BtnSetWallpaper", "preferences-desktop-wallpaper"},
};

// Makes an image button from its name, which serves as object name, as key of the skin's picture
// and as key of both tables above. A name without a row in a table just goes without what that
// table gives. The caller places the button afterwards; parent owns it.
TVLImgBtn* imageButton(QWidget* parent, const QString& name, const QString& hint = QString()) {
  auto* b = new TVLImgBtn(parent);
  b->setObjectName(name);
  const QSize size = TSkinArt::LogicalSize(name);
  b->SetPic(TSkinArt::Picture(name));
  // A picture of 36 by 116 makes a button of 36 by 29.
  b->resize(size.width(), size.height() / 4);  // the picture stacks the four states
  if (!hint.isEmpty()) b->setToolTip(hint);
  for (const TButtonText& t : kButtonTexts) {
    if (name != QLatin1String(t.Object)) continue;
    b->setAccessibleName(QCoreApplication::translate("TFormMain", t.Name));
    if (hint.isEmpty() && t.Tip) b->setToolTip(QCoreApplication::translate("TFormMain", t.Tip));
    // Read back from the button, so it holds the hint or the table's tip, whichever was set. It is
    // a copy: a tool tip changed later does not change the description.
    b->setAccessibleDescription(b->toolTip());
  }
  for (const TButtonIcon& i : kButtonIcons) {
    if (name != QLatin1String(i.Object)) continue;
    // Icon and caption are set whatever look is in use, because the look can change while the
    // window exists and the buttons are not made again.
    b->SetIconName(QString::fromLatin1(i.IconName));
    b->SetCaption(TSkinArt::Caption(name));
  }
  return b;
}
}  // namespace

namespace {
// The frame label starts right of the five player buttons (36 wide, 6 apart, from 2).
constexpr int kFrameLabelLeft = 2 + 5 * (36 + 6);
}  // namespace

// Builds the window from top to bottom, and the order matters. BuildPlayerArea makes PanelLeft and
// its layout, which BuildCaptureArea then extends. BindControls comes after the areas and the
// menus because it connects their widgets and actions. It also connects FFPlayer1, which must
// therefore exist before this call. Pictures and sizes that depend on the look are left to
// ApplyLook.
void TFormMain::BuildControls() {
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("Kinoclip"));
  setMinimumSize(kMainMinWidth, kMainMinHeight);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  // The stretch of 1 gives the body the spare height; the status line added below it keeps its
  // fixed height.
  root->addLayout(body, 1);

  BuildPlayerArea(body);
  // The cast holds because BuildPlayerArea gave PanelLeft a QVBoxLayout.
  BuildCaptureArea(static_cast<QVBoxLayout*>(PanelLeft->layout()));
  BuildStripColumn(body);
  BuildStatusLine(root);
  BuildMenus();
  BindControls();
  // There is nothing to play yet; BtnOpen is left out so that a file can be opened.
  for (TVLImgBtn* b : {BtnPlay, BtnPause, BtnStop, BtnStep}) b->setEnabled(false);
}

// The left area: the video, the position bar, and the player bar with its buttons, the frame
// number and the time.
void TFormMain::BuildPlayerArea(QHBoxLayout* body) {
  PanelLeft = new QWidget(this);
  PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
  auto* left = new QVBoxLayout(PanelLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  // The left area takes the width that the fixed-width strip column leaves.
  body->addWidget(PanelLeft, 1);

  PanelVideoPlayer = new TVideoPanel(PanelLeft);
  PanelVideoPlayer->setObjectName(QStringLiteral("PanelVideoPlayer"));
  // A click on the picture takes the keyboard from a button Tab left it on.
  PanelVideoPlayer->setFocusPolicy(Qt::ClickFocus);
  // Of the parts stacked in this area the video alone has a stretch, so it grows and shrinks with
  // the window's height.
  left->addWidget(PanelVideoPlayer, 1);

  TeTrackBar1 = new TTrackBar(PanelLeft);
  TeTrackBar1->setObjectName(QStringLiteral("TeTrackBar1"));
  left->addWidget(TeTrackBar1);

  PanelPlayerBtn = new QWidget(PanelLeft);
  PanelPlayerBtn->setObjectName(QStringLiteral("PanelPlayerBtn"));
  // The number 44 is used again to centre the buttons below and in SetTimeLabelFont, so change it
  // in each place together.
  PanelPlayerBtn->setFixedHeight(44);
  auto* bar = new QHBoxLayout(PanelPlayerBtn);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(0);
  PanelPlayerBtnLeft = new TVLImgPanel(PanelPlayerBtn);
  PanelPlayerBtnLeft->setObjectName(QStringLiteral("PanelPlayerBtnLeft"));
  PanelPlayerBtnLeft->SetDrawStyle(suiStretch);
  PanelPlayerBtnLeft->setFixedWidth(TSkinArt::LogicalSize(QStringLiteral("PlayerBarLeft")).width());
  PanelPlayerBtnCenter = new TVLImgPanel(PanelPlayerBtn);
  PanelPlayerBtnCenter->setObjectName(QStringLiteral("PanelPlayerBtnCenter"));
  PanelPlayerBtnCenter->SetDrawStyle(suiTile);
  PanelPlayerBtnRight = new TVLImgPanel(PanelPlayerBtn);
  PanelPlayerBtnRight->setObjectName(QStringLiteral("PanelPlayerBtnRight"));
  PanelPlayerBtnRight->SetDrawStyle(suiStretch);
  // The pictures and the time display's width: ApplyLook.
  bar->addWidget(PanelPlayerBtnLeft);
  // The centre takes the width between the two ends, which is why its picture is tiled and theirs
  // are stretched.
  bar->addWidget(PanelPlayerBtnCenter, 1);
  bar->addWidget(PanelPlayerBtnRight);
  left->addWidget(PanelPlayerBtn);

  BtnOpen = imageButton(PanelPlayerBtnCenter, QStringLiteral("BtnOpen"), tr("Click to open a video file to play"));
  BtnPlay = imageButton(PanelPlayerBtnCenter, QStringLiteral("BtnPlay"), tr("Play"));
  BtnPause = imageButton(PanelPlayerBtnCenter, QStringLiteral("BtnPause"), tr("Pause"));
  BtnStop = imageButton(PanelPlayerBtnCenter, QStringLiteral("BtnStop"), tr("Stop"));
  BtnStep = imageButton(PanelPlayerBtnCenter, QStringLiteral("BtnStep"), tr("Step Forward"));
  {
    int x = 2;
    // The buttons land at x = 2, 44, 86, 128 and 170, and at y = 7. The next x would be 212, the
    // value of kFrameLabelLeft, so a sixth button or another width needs that constant changed
    // too.
    for (TVLImgBtn* b : {BtnOpen, BtnPlay, BtnPause, BtnStop, BtnStep}) {
      b->setGeometry(x, (44 - 29) / 2, 36, 29);
      x += 36 + 6;
    }
  }
  // No layout holds this label; SetTimeLabelFont sets its geometry.
  LabelTime = new QLabel(QStringLiteral("00:00.000 / 00:00.000"), PanelPlayerBtnRight);
  LabelTime->setObjectName(QStringLiteral("LabelTime"));
  LabelTime->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  LabelFrame = new QLabel(PanelPlayerBtnCenter);
  LabelFrame->setObjectName(QStringLiteral("LabelFrame"));
  LabelFrame->setAlignment(Qt::AlignRight | Qt::AlignTop);
  LabelFrame->setToolTip(tr("The number of the frame shown, counted from 0 (Ctrl+G goes to a frame)"));
  {
    // Right-aligned in the free part of the button row, level with the time.
    auto* row = new QHBoxLayout(PanelPlayerBtnCenter);
    // The left margin of 212 keeps the label clear of the buttons. They are not in this layout and
    // so keep the positions set above. The top margin of 0 is replaced in SetTimeLabelFont.
    row->setContentsMargins(kFrameLabelLeft, 0, 6, 0);
    row->addWidget(LabelFrame);
  }
}

// Below the player bar: the capture buttons on the left, which FormResize arranges for the
// window's width, and Settings, Help and About in a column on the right.
void TFormMain::BuildCaptureArea(QVBoxLayout* left) {
  PanelCaptureBtn = new QWidget(PanelLeft);
  PanelCaptureBtn->setObjectName(QStringLiteral("PanelCaptureBtn"));
  // A starting height; FormResize replaces it with the one computed for the width and the look.
  PanelCaptureBtn->setFixedHeight(95);
  left->addWidget(PanelCaptureBtn);
  PanelCaptureBtnLeft = new QWidget(PanelCaptureBtn);
  PanelCaptureBtnLeft->setObjectName(QStringLiteral("PanelCaptureBtnLeft"));
  PanelCaptureBtnLeft->setGeometry(0, 0, 490, 95);
  PanelCaptureBtnRight = new QWidget(PanelCaptureBtn);
  PanelCaptureBtnRight->setObjectName(QStringLiteral("PanelCaptureBtnRight"));
  BtnSingleCapture = imageButton(PanelCaptureBtnLeft, QStringLiteral("BtnSingleCapture"));
  BtnStopCapture = imageButton(PanelCaptureBtnLeft, QStringLiteral("BtnStopCapture"));
  BtnCustomCapture = imageButton(PanelCaptureBtnLeft, QStringLiteral("BtnCustomCapture"));
  BtnNext10 = imageButton(PanelCaptureBtnLeft, QStringLiteral("BtnNext10"));
  BtnNext50 = imageButton(PanelCaptureBtnLeft, QStringLiteral("BtnNext50"));
  BtnSettings = imageButton(PanelCaptureBtnRight, QStringLiteral("BtnSettings"), tr("Settings"));
  BtnHelp = imageButton(PanelCaptureBtnRight, QStringLiteral("BtnHelp"), tr("Online Help"));
  BtnAbout = imageButton(PanelCaptureBtnRight, QStringLiteral("BtnAbout"), tr("About"));
  BtnSettings->setGeometry(4, 6, 16, 16);
  BtnHelp->setGeometry(4, 26, 16, 16);
  BtnAbout->setGeometry(4, 46, 16, 16);
  // Installed after the capture buttons are made, since a resize of this panel runs FormResize,
  // which uses all five.
  PanelCaptureBtn->installEventFilter(this);
}

// The right column: the strip (made by FormCreate), its count line and the Edit, Export and
// Wallpaper buttons.
void TFormMain::BuildStripColumn(QHBoxLayout* body) {
  PanelThumbnail = new QWidget(this);
  PanelThumbnail->setObjectName(QStringLiteral("PanelThumbnail"));
  PanelThumbnail->setFixedWidth(220);
  // Lets a style sheet paint the background of this plain widget.
  PanelThumbnail->setAttribute(Qt::WA_StyledBackground);
  auto* right = new QVBoxLayout(PanelThumbnail);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  body->addWidget(PanelThumbnail);
  LabelTnsItems = new QLabel(tr("select 0 pictures, total 0 pictures"), PanelThumbnail);
  LabelTnsItems->setObjectName(QStringLiteral("LabelTnsItems"));
  LabelTnsItems->setAlignment(Qt::AlignCenter);
  LabelTnsItems->setFixedHeight(22);
  PanelThumbnaiBtn = new QWidget(PanelThumbnail);
  PanelThumbnaiBtn->setObjectName(QStringLiteral("PanelThumbnaiBtn"));
  PanelThumbnaiBtn->setAttribute(Qt::WA_StyledBackground);
  PanelThumbnaiBtn->setFixedHeight(50);
  BtnEdit = imageButton(PanelThumbnaiBtn, QStringLiteral("BtnEdit"), tr("Edit the selected images"));
  BtnExport = imageButton(PanelThumbnaiBtn, QStringLiteral("BtnExport"), tr("Export the captured images"));
  BtnSetWallpaper = imageButton(PanelThumbnaiBtn, QStringLiteral("BtnSetWallpaper"),
                                tr("Set selected image to desktop wallpaper"));
  // The row fills the column's 220 pixels: 6 + 66 + 5 + 66 + 5 + 66 + 6. ApplyLook places the
  // buttons again by the same sum, so a change to these gaps has to be made there as well.
  BtnEdit->setGeometry(6, 3, 66, 42);
  BtnExport->setGeometry(77, 3, 66, 42);
  BtnSetWallpaper->setGeometry(148, 3, 66, 42);
}

void TFormMain::BuildStatusLine(QVBoxLayout* root) {
  PanelStatusbar = new QWidget(this);
  PanelStatusbar->setObjectName(QStringLiteral("PanelStatusbar"));
  PanelStatusbar->setAttribute(Qt::WA_StyledBackground);
  PanelStatusbar->setFixedHeight(20);
  auto* status = new QHBoxLayout(PanelStatusbar);
  status->setContentsMargins(6, 0, 6, 0);
  LabelStatusbar = new QLabel(PanelStatusbar);
  LabelStatusbar->setObjectName(QStringLiteral("LabelStatusbar"));
  status->addWidget(LabelStatusbar);
  root->addWidget(PanelStatusbar);
}

// The Export and Wallpaper buttons' menus.
void TFormMain::BuildMenus() {
  TePopupMenuExport = new QMenu(this);
  TePopupMenuExport->setObjectName(QStringLiteral("TePopupMenuExport"));
  // The menu owns its actions; the pointers are kept so that BindControls can connect them.
  CustomItem4 = TePopupMenuExport->addAction(tr("Export Captured Frames"));
  CustomItem5 = TePopupMenuExport->addAction(tr("Export as Animated GIF"));
  CustomItem6 = TePopupMenuExport->addAction(tr("Export as Thumbnail"));
  TePopupMenuWallpaper = new QMenu(this);
  TePopupMenuWallpaper->setObjectName(QStringLiteral("TePopupMenuWallpaper"));
  CustomItem1 = TePopupMenuWallpaper->addAction(tr("Tile"));
  CustomItem2 = TePopupMenuWallpaper->addAction(tr("Center"));
  CustomItem3 = TePopupMenuWallpaper->addAction(tr("Stretch"));
}

// Each control to its handler, and the player's notifications to theirs.
void TFormMain::BindControls() {
  // Connects through a lambda that calls the handler without arguments. The handler is captured by
  // value because it is gone when click returns, and passing this as the context ends the
  // connection when the window is destroyed.
  auto click = [this](TVLImgBtn* b, void (TFormMain::*handler)()) {
    connect(b, &TVLImgBtn::OnClick, this, [this, handler] { (this->*handler)(); });
  };
  click(BtnOpen, &TFormMain::BtnOpenClick);
  click(BtnPlay, &TFormMain::BtnPlayClick);
  click(BtnPause, &TFormMain::BtnPauseClick);
  click(BtnStop, &TFormMain::BtnStopClick);
  click(BtnStep, &TFormMain::BtnStepClick);
  click(BtnSingleCapture, &TFormMain::BtnSingleCaptureClick);
  click(BtnStopCapture, &TFormMain::BtnStopCaptureClick);
  click(BtnCustomCapture, &TFormMain::BtnCustomCaptureClick);
  click(BtnNext10, &TFormMain::BtnNext10Click);
  click(BtnNext50, &TFormMain::BtnNext50Click);
  click(BtnSettings, &TFormMain::BtnSettingsClick);
  click(BtnHelp, &TFormMain::BtnHelpClick);
  click(BtnAbout, &TFormMain::BtnAboutClick);
  click(BtnEdit, &TFormMain::BtnEditClick);
  click(BtnExport, &TFormMain::BtnExportClick);
  click(BtnSetWallpaper, &TFormMain::BtnSetWallpaperClick);
  connect(CustomItem1, &QAction::triggered, this, &TFormMain::CustomItem1Click);
  connect(CustomItem2, &QAction::triggered, this, &TFormMain::CustomItem2Click);
  connect(CustomItem3, &QAction::triggered, this, &TFormMain::CustomItem3Click);
  connect(CustomItem4, &QAction::triggered, this, &TFormMain::CustomItem4Click);
  connect(CustomItem5, &QAction::triggered, this, &TFormMain::CustomItem5Click);
  connect(CustomItem6, &QAction::triggered, this, &TFormMain::CustomItem6Click);
  // QSlider sends valueChanged for a value set by code as well as for one the user drags to, so
  // TeTrackBar1Change has to expect both. MouseDown and MouseUp are separate signals of TTrackBar.
  connect(TeTrackBar1, &QSlider::valueChanged, this, &TFormMain::TeTrackBar1Change);
  connect(TeTrackBar1, &TTrackBar::MouseDown, this, &TFormMain::TeTrackBar1MouseDown);
  connect(TeTrackBar1, &TTrackBar::MouseUp, this, &TFormMain::TeTrackBar1MouseUp);
  connect(FFPlayer1, &TFFPlayer::OnFileOpen, this, &TFormMain::FFPlayer1FileOpen);
  connect(FFPlayer1, &TFFPlayer::OnPosition, this, &TFormMain::FFPlayer1Position);
  connect(FFPlayer1, &TFFPlayer::OnState, this, &TFormMain::FFPlayer1State);
  connect(FFPlayer1, &TFFPlayer::OnIndexReady, this, &TFormMain::FFPlayer1IndexReady);
}

// Used both to measure the time display in ApplyLook and to set the labels' font in
// SetTimeLabelFont, so the width reserved and the text drawn agree. In the desktop look longVideo
// makes no difference.
QFont TFormMain::TimeLabelFont(bool longVideo) const {
  // The skin's base font at 9 points, 8 for a video of an hour or more (a longer text); in
  // the desktop look the desktop's own font.
  QFont f = UsesDesktopLook() ? QApplication::font() : BaseFont();
  if (!UsesDesktopLook()) f.setPointSize(longVideo ? 8 : 9);
  f.setBold(true);
  return f;
}

// Puts the look in use on controls that already exist, so it can run again whenever the look
// changes. BuildControls must have run, Thumbnails must exist, and the application's theme must
// already be installed, because the sizes below are measured from its font. The fonts come first,
// then the sizes that follow from them, and the capture area last.
void TFormMain::ApplyLook() {
  const bool desktop = UsesDesktopLook();
  // The desktop look inherits the application's font; the skin sets its own.
  setFont(desktop ? QFont() : BaseFont());
  // In the desktop look an empty pixmap takes the place of each of the bar's three pictures.
  PanelPlayerBtnLeft->SetPicture(desktop ? QPixmap() : TSkinArt::Picture(QStringLiteral("PlayerBarLeft")));
  PanelPlayerBtnCenter->SetPicture(desktop ? QPixmap() : TSkinArt::Picture(QStringLiteral("PlayerBarTile")));
  PanelPlayerBtnRight->SetPicture(desktop ? QPixmap() : TSkinArt::Picture(QStringLiteral("PlayerBarRight")));
  // The time display: wide enough for the longest time text in either size of the label.
  const int need = std::max(QFontMetrics(TimeLabelFont(false)).horizontalAdvance(QStringLiteral("00:00.000 / 00:00.000")),
                            QFontMetrics(TimeLabelFont(true)).horizontalAdvance(QStringLiteral("00:00:00.000 / 00:00:00.000"))) +
                   16;
  // The skin picture's width is the lower limit. This must come before SetTimeLabelFont, which
  // takes the time label's width from this panel.
  PanelPlayerBtnRight->setFixedWidth(std::max(TSkinArt::LogicalSize(QStringLiteral("PlayerBarRight")).width(), need));
  // Keeps the size the current video calls for: SetTimeLabelFont derives FLongVideo from the point
  // size, so 8 leaves it true and 9 leaves it false.
  SetTimeLabelFont(FLongVideo ? 8 : 9, FLongVideo ? 15 : 14);

  // The strip's buttons side by side under the strip; in the desktop look as wide and high
  // as the widest caption needs, the column widening with them.
  int bw = 66, bh = 42;
  if (desktop) {
    for (TVLImgBtn* b : {BtnEdit, BtnExport, BtnSetWallpaper}) {
      // Starting from 66 by 42, the size can grow but not fall below the skin's. All three buttons
      // get the largest width and height found.
      bw = std::max(bw, b->sizeHint().width());
      bh = std::max(bh, b->sizeHint().height());
    }
  }
  // With bw = 66 the sum is 6 + 198 + 10 + 6 = 220, the skin's width; with bw = 90 the column
  // widens to 292.
  PanelThumbnail->setFixedWidth(std::max(220, 6 + 3 * bw + 2 * 5 + 6));
  // The 8 is 3 pixels above the buttons and 5 below, so a height of 42 gives 50.
  PanelThumbnaiBtn->setFixedHeight(bh + 8);
  BtnEdit->setGeometry(6, 3, bw, bh);
  BtnExport->setGeometry(6 + bw + 5, 3, bw, bh);
  BtnSetWallpaper->setGeometry(6 + 2 * (bw + 5), 3, bw, bh);
  // One line of text each, at least the skin's heights.
  const int line = QFontMetrics(font()).height();
  // font() is already the one set at the top of this method, so the line height belongs to the new
  // look.
  LabelTnsItems->setFixedHeight(std::max(22, line + 6));
  PanelStatusbar->setFixedHeight(std::max(20, line + 4));
  Thumbnails->SetDesktopGround(desktop);
  // findChildren searches nested panels too, so the buttons of each area are repainted, including
  // those whose size did not change.
  for (TVLImgBtn* b : findChildren<TVLImgBtn*>()) b->update();
  // The capture buttons' size hints may differ in the new look although the panel's width has not
  // changed, so no resize event can be relied on here.
  FormResize();
}

// In effect pointSize chooses between the long and the short form: below 9 means a video of an
// hour or more, and TimeLabelFont decides the real size. The desktop look ignores the topMargin
// passed in and centres the text: a font 20 pixels high gets (44 - 20) / 2 = 12, and one higher
// than the bar gets 0.
void TFormMain::SetTimeLabelFont(int pointSize, int topMargin) {
  FLongVideo = pointSize < 9;
  const QFont f = TimeLabelFont(FLongVideo);
  // The desktop's font sits in the middle of the bar, whatever its size.
  if (UsesDesktopLook()) topMargin = std::max(0, (44 - QFontMetrics(f).height()) / 2);
  LabelTime->setFont(f);
  // setFixedWidth changes maximumWidth() at once, while width() stays old until the layout has
  // run.
  LabelTime->setGeometry(0, topMargin, PanelPlayerBtnRight->maximumWidth(), 44 - topMargin);
  LabelFrame->setFont(f);
  // LabelFrame is placed by its row layout, so it is lowered through the top margin, which keeps
  // it level with LabelTime.
  LabelFrame->parentWidget()->layout()->setContentsMargins(kFrameLabelLeft, topMargin, 6, 0);
}

// Watches the panel rather than the window, because the panel's width also changes when the strip
// column does. FormResize may set a new height and so cause another resize event; that run has the
// same width to work with, and setting an unchanged fixed height resizes nothing. The event is
// passed on in either case.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PanelCaptureBtn && event->type() == QEvent::Resize) FormResize();
  return QWidget::eventFilter(watched, event);
}

// Arranges the capture area for the panel's present width: CaptureAreaLayout computes the
// rectangles, and this method applies them. It runs on each resize of the panel and at the end of
// ApplyLook.
void TFormMain::FormResize() {
  const int W = PanelCaptureBtn->width();
  // The position in this array is the index into need and L.Buttons, so the order has to match the
  // one CaptureAreaLayout uses.
  TVLImgBtn* buttons[cbCount] = {BtnSingleCapture, BtnStopCapture, BtnCustomCapture, BtnNext10, BtnNext50};
  // In the skin the entries stay default QSize values, which are invalid, so the buttons ask for
  // no size; in the desktop look they carry the size hints.
  std::array<QSize, cbCount> need{};
  if (UsesDesktopLook())
    for (int i = 0; i < cbCount; ++i) need[size_t(i)] = buttons[i]->sizeHint();
  const TCaptureLayout L = CaptureAreaLayout(W, kCaptureRightWidth, need);
  PanelCaptureBtn->setFixedHeight(L.AreaHeight);
  PanelCaptureBtnLeft->setGeometry(L.FlowPanel);
  // Keeps the Settings, Help and About column at the right edge, at a constant width and as high
  // as the area.
  PanelCaptureBtnRight->setGeometry(W - kCaptureRightWidth, 0, kCaptureRightWidth, L.AreaHeight);
  for (int i = 0; i < cbCount; ++i) buttons[i]->setGeometry(L.Buttons[i]);
}
