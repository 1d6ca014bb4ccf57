#include "main/unit_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdio>

#include "app/folders.h"
#include "app/kcp_common.h"
#include "app/media_libraries.h"
#include "app/play_time.h"
#include "app/preferences.h"
#include "app/program_info.h"
#include "controls/SkinArt.h"
#include "controls/VLImgBtn.h"
#include "controls/VLImgPanel.h"
#include "controls/desktop_look.h"
#include "desktop/message_box.h"
#include "desktop/shell_open.h"
#include "editor/form_edit_kcp.h"
#include "main/form_about.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/main_layout.h"
#include "main/main_widgets.h"
#include "main/theme.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "strip/thumbnails.h"

#include "export/form_export_frames.h"
#include "export/save_gif.h"
#include "strip/save_thumb.h"
#include "main/fonts.h"
#include "main/video_files.h"

TFormMain* FormMain = nullptr;
TThumbnails* Thumbnails = nullptr;

bool TFormMain::PopupMenus = true;

void TFormMain::SetUpOpenDialog(QFileDialog& dlg, const QString& folder) {
  dlg.setWindowTitle(tr("Open"));
  dlg.setDirectory(folder);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  // The desktop's own dialog where the platform theme offers one (GTK, the desktop portal),
  // Qt's otherwise. The filter's patterns spell each letter in both cases ("*.[mM][pP]4"),
  // the form that GTK's patterns and the portal's globs, which match case-sensitively, take.
  dlg.setOptions(QFileDialog::HideNameFilterDetails);
  dlg.setNameFilters(VideoOpenFilters());
  dlg.selectNameFilter(VideoOpenFilters().first());
  dlg.setSizeGripEnabled(true);
}

std::function<QString(QWidget*, const QString&)> TFormMain::ChooseVideoFile = [](QWidget* owner, const QString& folder) {
  QFileDialog dlg(owner);
  SetUpOpenDialog(dlg, folder);
  if (dlg.exec() != QDialog::Accepted) return QString();
  const QStringList files = dlg.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
};

// What capturing needs of the player.
class TFormMain::TPlayerLink : public TCapturePlayer {
 public:
  explicit TPlayerLink(TFFPlayer* p) : P(p) {}
  QImage CurrentFrame() override { return P->CurrentFrame(); }
  int64_t CurrentPTS() override { return P->CurrentPTS(); }
  void Pause() override { P->Pause(); }
  void TogglePause() override { P->TogglePause(); }
  void StepToNextFrame() override { P->StepToNextFrame(); }
  QString FileName() override { return P->IsOpen() ? P->FileName() : QString(); }
  bool HasVideo() override { return P->IsOpen(); }
  int64_t Duration() override { return P->IsOpen() ? P->Duration() : -1; }
  int64_t CurrentFrameNumber() override { return P->CurrentFrameNumber(); }
  void SeekExact(int64_t ptsUs) override { P->Seek(ptsUs, sfExact, false); }
  TFFPlayer* P;
};

namespace {
// What each image button is called for assistive technology, and the tool tip of those
// that have no hint of their own.
struct TButtonText {
  const char* Object;
  const char* Name;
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
  const char* Object;
  const char* IconName;
};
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

TVLImgBtn* imageButton(QWidget* parent, const QString& name, const QString& hint = QString()) {
  auto* b = new TVLImgBtn(parent);
  b->setObjectName(name);
  const QSize size = TSkinArt::LogicalSize(name);
  b->SetPic(TSkinArt::Picture(name));
  b->resize(size.width(), size.height() / 4);  // the picture stacks the four states
  if (!hint.isEmpty()) b->setToolTip(hint);
  for (const TButtonText& t : kButtonTexts) {
    if (name != QLatin1String(t.Object)) continue;
    b->setAccessibleName(QCoreApplication::translate("TFormMain", t.Name));
    if (hint.isEmpty() && t.Tip) b->setToolTip(QCoreApplication::translate("TFormMain", t.Tip));
    b->setAccessibleDescription(b->toolTip());
  }
  for (const TButtonIcon& i : kButtonIcons) {
    if (name != QLatin1String(i.Object)) continue;
    b->SetIconName(QString::fromLatin1(i.IconName));
    b->SetCaption(TSkinArt::Caption(name));
  }
  return b;
}
}  // namespace

TFormMain::TFormMain(QWidget* parent) : QWidget(parent) {
  FPlayerOwner = std::make_unique<TFFPlayer>();
  FFPlayer1 = FPlayerOwner.get();
  FPlayerLink = std::make_unique<TPlayerLink>(FFPlayer1);
  BuildControls();
  FormCreate();
  ApplyLook();
  SetUpDesktopInput();
}

TFormMain::~TFormMain() {
  // The player stops and joins its threads while the video panel still exists.
  disconnect(FFPlayer1, nullptr, this, nullptr);
  Thumbnails->CanGoToFrame = nullptr;  // the strip outlives the player by a little
  FPlayerOwner.reset();
  FFPlayer1 = nullptr;
  if (FormMain == this) FormMain = nullptr;
  if (::Thumbnails == Thumbnails) ::Thumbnails = nullptr;
}

namespace {
// The frame label starts right of the five player buttons (36 wide, 6 apart, from 2).
constexpr int kFrameLabelLeft = 2 + 5 * (36 + 6);
}  // namespace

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
  root->addLayout(body, 1);

  // ---- left area -------------------------------------------------------------------------
  PanelLeft = new QWidget(this);
  PanelLeft->setObjectName(QStringLiteral("PanelLeft"));
  auto* left = new QVBoxLayout(PanelLeft);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  body->addWidget(PanelLeft, 1);

  PanelVideoPlayer = new TVideoPanel(PanelLeft);
  PanelVideoPlayer->setObjectName(QStringLiteral("PanelVideoPlayer"));
  // A click on the picture takes the keyboard from a button Tab left it on.
  PanelVideoPlayer->setFocusPolicy(Qt::ClickFocus);
  left->addWidget(PanelVideoPlayer, 1);

  TeTrackBar1 = new TTrackBar(PanelLeft);
  TeTrackBar1->setObjectName(QStringLiteral("TeTrackBar1"));
  left->addWidget(TeTrackBar1);

  PanelPlayerBtn = new QWidget(PanelLeft);
  PanelPlayerBtn->setObjectName(QStringLiteral("PanelPlayerBtn"));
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
    for (TVLImgBtn* b : {BtnOpen, BtnPlay, BtnPause, BtnStop, BtnStep}) {
      b->setGeometry(x, (44 - 29) / 2, 36, 29);
      x += 36 + 6;
    }
  }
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
    row->setContentsMargins(kFrameLabelLeft, 0, 6, 0);
    row->addWidget(LabelFrame);
  }

  PanelCaptureBtn = new QWidget(PanelLeft);
  PanelCaptureBtn->setObjectName(QStringLiteral("PanelCaptureBtn"));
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
  PanelCaptureBtn->installEventFilter(this);

  // ---- right column --------------------------------------------------------------------
  PanelThumbnail = new QWidget(this);
  PanelThumbnail->setObjectName(QStringLiteral("PanelThumbnail"));
  PanelThumbnail->setFixedWidth(220);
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
  BtnEdit->setGeometry(6, 3, 66, 42);
  BtnExport->setGeometry(77, 3, 66, 42);
  BtnSetWallpaper->setGeometry(148, 3, 66, 42);

  // ---- status line -------------------------------------------------------------------------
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

  // ---- menus ---------------------------------------------------------------------------
  TePopupMenuExport = new QMenu(this);
  TePopupMenuExport->setObjectName(QStringLiteral("TePopupMenuExport"));
  CustomItem4 = TePopupMenuExport->addAction(tr("Export Captured Frames"));
  CustomItem5 = TePopupMenuExport->addAction(tr("Export as Animated GIF"));
  CustomItem6 = TePopupMenuExport->addAction(tr("Export as Thumbnail"));
  TePopupMenuWallpaper = new QMenu(this);
  TePopupMenuWallpaper->setObjectName(QStringLiteral("TePopupMenuWallpaper"));
  CustomItem1 = TePopupMenuWallpaper->addAction(tr("Tile"));
  CustomItem2 = TePopupMenuWallpaper->addAction(tr("Center"));
  CustomItem3 = TePopupMenuWallpaper->addAction(tr("Stretch"));

  // ---- bindings --------------------------------------------------------------------------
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
  connect(TeTrackBar1, &QSlider::valueChanged, this, &TFormMain::TeTrackBar1Change);
  connect(TeTrackBar1, &TTrackBar::MouseDown, this, &TFormMain::TeTrackBar1MouseDown);
  connect(TeTrackBar1, &TTrackBar::MouseUp, this, &TFormMain::TeTrackBar1MouseUp);
  connect(FFPlayer1, &TFFPlayer::OnFileOpen, this, &TFormMain::FFPlayer1FileOpen);
  connect(FFPlayer1, &TFFPlayer::OnPosition, this, &TFormMain::FFPlayer1Position);
  connect(FFPlayer1, &TFFPlayer::OnState, this, &TFormMain::FFPlayer1State);
  connect(FFPlayer1, &TFFPlayer::OnIndexReady, this, &TFormMain::FFPlayer1IndexReady);

  for (TVLImgBtn* b : {BtnPlay, BtnPause, BtnStop, BtnStep}) b->setEnabled(false);
}

QFont TFormMain::TimeLabelFont(bool longVideo) const {
  // The skin's base font at 9 points, 8 for a video of an hour or more (a longer text); in
  // the desktop look the desktop's own font.
  QFont f = UsesDesktopLook() ? QApplication::font() : BaseFont();
  if (!UsesDesktopLook()) f.setPointSize(longVideo ? 8 : 9);
  f.setBold(true);
  return f;
}

void TFormMain::ApplyLook() {
  const bool desktop = UsesDesktopLook();
  // The desktop look inherits the application's font; the skin sets its own.
  setFont(desktop ? QFont() : BaseFont());
  PanelPlayerBtnLeft->SetPicture(desktop ? QPixmap() : TSkinArt::Picture(QStringLiteral("PlayerBarLeft")));
  PanelPlayerBtnCenter->SetPicture(desktop ? QPixmap() : TSkinArt::Picture(QStringLiteral("PlayerBarTile")));
  PanelPlayerBtnRight->SetPicture(desktop ? QPixmap() : TSkinArt::Picture(QStringLiteral("PlayerBarRight")));
  // The time display: wide enough for the longest time text in either size of the label.
  const int need = std::max(QFontMetrics(TimeLabelFont(false)).horizontalAdvance(QStringLiteral("00:00.000 / 00:00.000")),
                            QFontMetrics(TimeLabelFont(true)).horizontalAdvance(QStringLiteral("00:00:00.000 / 00:00:00.000"))) +
                   16;
  PanelPlayerBtnRight->setFixedWidth(std::max(TSkinArt::LogicalSize(QStringLiteral("PlayerBarRight")).width(), need));
  SetTimeLabelFont(FLongVideo ? 8 : 9, FLongVideo ? 15 : 14);

  // The strip's buttons side by side under the strip; in the desktop look as wide and high
  // as the widest caption needs, the column widening with them.
  int bw = 66, bh = 42;
  if (desktop) {
    for (TVLImgBtn* b : {BtnEdit, BtnExport, BtnSetWallpaper}) {
      bw = std::max(bw, b->sizeHint().width());
      bh = std::max(bh, b->sizeHint().height());
    }
  }
  PanelThumbnail->setFixedWidth(std::max(220, 6 + 3 * bw + 2 * 5 + 6));
  PanelThumbnaiBtn->setFixedHeight(bh + 8);
  BtnEdit->setGeometry(6, 3, bw, bh);
  BtnExport->setGeometry(6 + bw + 5, 3, bw, bh);
  BtnSetWallpaper->setGeometry(6 + 2 * (bw + 5), 3, bw, bh);
  // One line of text each, at least the skin's heights.
  const int line = QFontMetrics(font()).height();
  LabelTnsItems->setFixedHeight(std::max(22, line + 6));
  PanelStatusbar->setFixedHeight(std::max(20, line + 4));
  Thumbnails->SetDesktopGround(desktop);
  for (TVLImgBtn* b : findChildren<TVLImgBtn*>()) b->update();
  FormResize();
}

void TFormMain::FormCreate() {
  FTrackBarMouseDown = false;
  CapturingByFrame = false;
  FVideoFileName.clear();
  SetCaptureButtonNormal(true);
  TeTrackBar1->setTickPosition(QSlider::NoTicks);
  TeTrackBar1->setValue(0);
  SelectedBorderColor = QColor(243, 175, 0);

  Thumbnails = new TThumbnails(PanelThumbnail);
  Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
  Thumbnails->SetSingleLine(true);
  Thumbnails->SetScrollBars(ssVertical);
  Thumbnails->setFrameShape(QFrame::NoFrame);
  auto* right = static_cast<QVBoxLayout*>(PanelThumbnail->layout());
  right->insertWidget(0, Thumbnails, 1);
  right->addWidget(LabelTnsItems);
  right->addWidget(PanelThumbnaiBtn);
  connect(Thumbnails, &TThumbnails::OnItemsChanged, this, &TFormMain::ThumbnailsItemsChanged);
  ConnectFrameEditor(Thumbnails);  // double click and the menu's "Edit" open the editor
  Thumbnails->CanGoToFrame = [this](const TFrameSource& s) { return IsVideoOfFrameOpen(s); };
  connect(Thumbnails, &TThumbnails::GoToFrameRequested, this, &TFormMain::GoToFrameInVideo);
  ::Thumbnails = Thumbnails;
}

// ---- window --------------------------------------------------------------------------------

void TFormMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!e->spontaneous()) FormShow();
}

void TFormMain::FormShow() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect avail = s->geometry();
  const QSize size = MainWindowSize(avail.width(), avail.height());
  resize(size);
  move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
  // The window starts with the keyboard on the strip, so that Space plays and pauses until
  // Tab moves it to a button.
  if (!focusWidget()) Thumbnails->setFocus(Qt::OtherFocusReason);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PanelCaptureBtn && event->type() == QEvent::Resize) FormResize();
  return QWidget::eventFilter(watched, event);
}

void TFormMain::FormResize() {
  const int W = PanelCaptureBtn->width();
  TVLImgBtn* buttons[cbCount] = {BtnSingleCapture, BtnStopCapture, BtnCustomCapture, BtnNext10, BtnNext50};
  std::array<QSize, cbCount> need{};
  if (UsesDesktopLook())
    for (int i = 0; i < cbCount; ++i) need[size_t(i)] = buttons[i]->sizeHint();
  const TCaptureLayout L = CaptureAreaLayout(W, kCaptureRightWidth, need);
  PanelCaptureBtn->setFixedHeight(L.AreaHeight);
  PanelCaptureBtnLeft->setGeometry(L.FlowPanel);
  PanelCaptureBtnRight->setGeometry(W - kCaptureRightWidth, 0, kCaptureRightWidth, L.AreaHeight);
  for (int i = 0; i < cbCount; ++i) buttons[i]->setGeometry(L.Buttons[i]);
}

void TFormMain::closeEvent(QCloseEvent* e) {
  bool CanClose = true;
  FormCloseQuery(CanClose);
  if (CanClose)
    e->accept();
  else
    e->ignore();
}

std::function<bool(QWidget*, int, bool*)> TFormMain::AskDiscardFrames = [](QWidget* owner, int count, bool* dontAskAgain) {
  QMessageBox box(QMessageBox::Warning, tr("Warning"), DiscardFramesQuestion(count),
                  QMessageBox::Discard | QMessageBox::Cancel, owner);
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  auto* check = new QCheckBox(tr("Do not ask again"), &box);
  box.setCheckBox(check);
  const bool discard = box.exec() == QMessageBox::Discard;
  *dontAskAgain = check->isChecked();
  return discard;
};

QString TFormMain::DiscardFramesQuestion(int count) {
  return count == 1 ? tr("Discard 1 captured frame?") : tr("Discard %1 captured frames?").arg(count);
}

bool TFormMain::ConfirmDiscardFrames() {
  // Frames that never went out in an export, or changed since, would be lost: ask once,
  // unless the user has turned the question off.
  const int unexported = Thumbnails->Model()->UnexportedCount();
  if (unexported <= 0 || !AskBeforeDiscardingFrames()) return true;
  bool dontAskAgain = false;
  const bool discard = AskDiscardFrames(this, unexported, &dontAskAgain);
  QString why;
  if (dontAskAgain && !SetAskBeforeDiscardingFrames(false, &why))
    WarningBox(this, why, tr("Warning"));
  return discard;
}

void TFormMain::FormCloseQuery(bool& CanClose) {
  if (!ConfirmDiscardFrames()) {
    CanClose = false;
    return;
  }
  // No player notification reaches the window while it closes; the picture and the sound
  // stop with playback.
  disconnect(FFPlayer1, &TFFPlayer::OnPosition, this, &TFormMain::FFPlayer1Position);
  disconnect(FFPlayer1, &TFFPlayer::OnState, this, &TFormMain::FFPlayer1State);
  disconnect(FFPlayer1, &TFFPlayer::OnIndexReady, this, &TFormMain::FFPlayer1IndexReady);
  StopCapture();
  FFPlayer1->Stop(false);
  CanClose = true;
}

void TFormMain::wheelEvent(QWheelEvent* e) {
  FormMouseWheel(e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x());
  e->ignore();  // not marked as handled
}

void TFormMain::FormMouseWheel(int WheelDelta) {
  if (WheelDelta < 0)
    Thumbnails->ScrollLineDown();
  else
    Thumbnails->ScrollLineUp();
}

// ---- playback --------------------------------------------------------------------------------

void TFormMain::CustomItemOpenFileClick() { OpenVideo(QString()); }

bool TFormMain::OpenVideo(const QString& FileName, bool TellOnStderr) {
  // A new video empties the strip: the user decides first, before any dialog, and a
  // "Cancel" leaves the strip and the video as they are.
  if (!ConfirmDiscardFrames()) return false;
  FVideoFileName.clear();
  // The media libraries: from the data folder, or extracted there first.
  if (!TFFPlayer::AVLibLoaded()) {
    const QString folder = KcpDataFolder();
    // A write failure of the extraction ends the command with its message.
    const auto extract = [&folder] {
      if (Settings)
        Settings->ExtractDllLib();
      else
        ExtractDllLibTo(folder);
    };
    QString why;
    const auto load = [&why](const QString& from) { return TFFPlayer::LoadAVLib(from, &why); };
    if (!LoadMediaLibraries(folder, load, extract)) {
      // Which folder was used, and why it failed: reinstalling cannot mend a data folder
      // that refuses the libraries.
      ErrorBox(this, tr("Library load failure, please reinstall! The media libraries in %1 could not be loaded: %2")
                         .arg(QDir::toNativeSeparators(folder), why),
               tr("Error"));
      QCoreApplication::quit();
      return false;
    }
  }

  const QString file =
      FileName.isNull() ? ChooseVideoFile(this, Settings ? Settings->OpenVideoFilePath : QString()) : FileName;
  if (file.isEmpty()) return false;  // cancelled: whatever plays goes on
  const QFileInfo info(file);
  if (Settings) Settings->OpenVideoFilePath = info.absolutePath();
  Thumbnails->SetSrcVideoFileName(info.fileName());
  FFPlayer1->SetVideoFilters(QString());
  if (FFPlayer1->Open(info.absoluteFilePath(), PanelVideoPlayer, false)) {
    FVideoFileName = info.absoluteFilePath();
    return true;
  }
  FVideoFileName.clear();
  // The design's text, then which file and why.
  const QString why = VideoOpenFailureLine(file, FFPlayer1->OpenFailure());
  if (TellOnStderr) std::fprintf(stderr, "kinoclip: %s\n", why.toLocal8Bit().constData());
  ErrorBox(this, tr("Error 501, Open Video File Failure!\n") + why, tr("Error"));
  return false;
}

void TFormMain::SetTimeLabelFont(int pointSize, int topMargin) {
  FLongVideo = pointSize < 9;
  const QFont f = TimeLabelFont(FLongVideo);
  // The desktop's font sits in the middle of the bar, whatever its size.
  if (UsesDesktopLook()) topMargin = std::max(0, (44 - QFontMetrics(f).height()) / 2);
  LabelTime->setFont(f);
  LabelTime->setGeometry(0, topMargin, PanelPlayerBtnRight->maximumWidth(), 44 - topMargin);
  LabelFrame->setFont(f);
  LabelFrame->parentWidget()->layout()->setContentsMargins(kFrameLabelLeft, topMargin, 6, 0);
}

void TFormMain::FFPlayer1FileOpen(QObject*, qint64 ADuration, int AFrameWidth, int AFrameHeight, int*, int*) {
  FDuration = ADuration;
  TeTrackBar1->setMaximum(int(std::min<qint64>(ADuration / 10000, INT32_MAX)));
  if (ADuration > 3600000000LL)
    SetTimeLabelFont(8, 15);
  else
    SetTimeLabelFont(9, 14);
  FTotalTime = FormatPlayTime(uint32_t(std::clamp<qint64>(ADuration / 1000, 0, UINT32_MAX)));
  Thumbnails->DeleteAll();
  Thumbnails->SetFrameSizeAndThumbSize(AFrameWidth, AFrameHeight);
}

void TFormMain::FFPlayer1Position(QObject*, qint64 APTS) {
  LabelTime->setText(FormatPlayTime(uint32_t(std::clamp<qint64>(APTS / 1000, 0, UINT32_MAX))) + QStringLiteral(" / ") +
                     FTotalTime);
  if (!FTrackBarMouseDown) TeTrackBar1->setValue(int(std::clamp<qint64>(APTS / 10000, 0, INT32_MAX)));
  UpdateFrameLabel();
  CaptureByFrameStep();
}

void TFormMain::FFPlayer1State(QObject*, TPlayState APlayState) {
  switch (APlayState) {
    case psPlay:
    case psResume:
      BtnPlay->setEnabled(false);
      BtnPause->setEnabled(true);
      BtnStop->setEnabled(true);
      BtnStep->setEnabled(true);
      break;
    case psPause:
    case psStep:
      BtnPlay->setEnabled(true);
      BtnPause->setEnabled(false);
      BtnStop->setEnabled(true);
      BtnStep->setEnabled(true);
      PlayerPausedOrStepped();
      break;
    case psStop:
      BtnPlay->setEnabled(false);
      BtnPause->setEnabled(false);
      BtnStop->setEnabled(false);
      BtnStep->setEnabled(false);
      PlayerStoppedOrEnded();
      TeTrackBar1->setValue(0);
      UpdateFrameLabel();
      PanelVideoPlayer->update();
      break;
    case psEnd:
      PlayerEnded();
      break;
  }
}

void TFormMain::FFPlayer1IndexReady(QObject*, qint64) { UpdateFrameLabel(); }

void TFormMain::UpdateFrameLabel() {
  if (!FFPlayer1->IsOpen()) {
    LabelFrame->clear();
    return;
  }
  const int64_t n = FFPlayer1->CurrentFrameNumber();
  if (CapturingByShots()) return;  // the search's progress stands there
  LabelFrame->setText(n >= 0 ? tr("frame %1").arg(n) : tr("frame ?"));
}

void TFormMain::TeTrackBar1Change() {
  if (FTrackBarMouseDown) FFPlayer1->Seek(int64_t(TeTrackBar1->value()) * 10000, sfExact, false);
}

void TFormMain::BtnPlayClick() { FFPlayer1->TogglePause(); }
void TFormMain::BtnPauseClick() { FFPlayer1->TogglePause(); }
void TFormMain::BtnStopClick() { FFPlayer1->Stop(false); }
void TFormMain::BtnStepClick() { FFPlayer1->StepToNextFrame(); }

// ---- capture ---------------------------------------------------------------------------------

TCapturePlayer* TFormMain::CapturePlayer() { return FPlayerLink.get(); }

void TFormMain::AppendToStrip(const QImage& B) { Thumbnails->AppendItem(B); }

void TFormMain::AppendCapturedFrame(const QImage& B, const TFrameSource& Source) { Thumbnails->AppendItem(B, Source); }

bool TFormMain::IsVideoOfFrameOpen(const TFrameSource& Source) const {
  return Source.IsKnown() && FFPlayer1 && FFPlayer1->IsOpen() && Source.VideoFile == FFPlayer1->FileName();
}

void TFormMain::GoToFrameInVideo(const TFrameSource& Source) {
  if (!IsVideoOfFrameOpen(Source)) return;
  // A running capture would take the frames the seek passes over: it ends first.
  StopCapture();
  FFPlayer1->Pause();
  FFPlayer1->Seek(Source.PTS, sfExact, true);
}

void TFormMain::ShotSearchProgress(double fraction) {
  if (fraction < 0) {
    UpdateFrameLabel();
    return;
  }
  LabelFrame->setText(tr("shots %1 %").arg(int(fraction * 100)));
}

void TFormMain::SetCaptureButtonNormal(bool Value) {
  BtnSingleCapture->setEnabled(Value);
  BtnNext10->setEnabled(Value);
  BtnNext50->setEnabled(Value);
  BtnCustomCapture->setEnabled(Value);
  BtnStopCapture->setEnabled(!Value);
}

void TFormMain::CaptureInfo(const QString& text) { InfoBox(this, text, tr("Information")); }

void TFormMain::BtnCustomCaptureClick() {
  if (!CanCapture()) return;
  FFPlayer1->Pause();
  TFormOptions dlg(this, this);
  dlg.exec();
}

// ---- other commands ---------------------------------------------------------------------------

void TFormMain::BtnSettingsClick() {
  TFormSettings* previous = FormSettings;
  auto* dlg = new TFormSettings(this);
  FormSettings = dlg;
  dlg->exec();
  // The dialog is released when it closes; the reference goes back to the start-up one.
  FormSettings = previous;
  delete dlg;
}

void TFormMain::BtnHelpClick() {
  QString target = OnlineHelpURL;
  if (target.startsWith(QStringLiteral(":/"))) {
    // The help page shipped inside the application: written out for the browser first.
    target = WriteHelpPage(KcpDataFolder());
    if (target.isEmpty()) return;
  }
  ShellOpen(this, target);
}

void TFormMain::BtnAboutClick() {
  TFormAbout about(this);
  about.exec();
}

void TFormMain::BtnEditClick() { EditSelectedFrames(Thumbnails, this); }

QPoint TFormMain::ExportMenuPoint() const {
  return mapToGlobal(QPoint(PanelLeft->width() + BtnExport->x() + BtnOpen->width() + 7,
                            PanelThumbnaiBtn->y() + BtnExport->y() + BtnOpen->height() - 10));
}

QPoint TFormMain::WallpaperMenuPoint() const {
  return mapToGlobal(QPoint(PanelLeft->width() + BtnExport->x() + BtnEdit->width() + 7,
                            PanelThumbnaiBtn->y() + BtnExport->y() + BtnExport->height() / 2));
}

void TFormMain::BtnExportClick() {
  if (PopupMenus) TePopupMenuExport->popup(ExportMenuPoint());
}

void TFormMain::BtnSetWallpaperClick() {
  if (PopupMenus) TePopupMenuWallpaper->popup(WallpaperMenuPoint());
}

// The wallpaper styles: the strip's SetWallpaper with 0 (tile), 1 (center) and 2 (stretch).
void TFormMain::CustomItem1Click() {
  SetWallpaper(Thumbnails, 0);
}

void TFormMain::CustomItem2Click() {
  SetWallpaper(Thumbnails, 1);
}

void TFormMain::CustomItem3Click() {
  SetWallpaper(Thumbnails, 2);
}

// Export Captured Frames: a new frame export dialog, which the global reference points at.
void TFormMain::CustomItem4Click() {
  QPointer<TFormExportFrames> dlg = new TFormExportFrames(Thumbnails->Model(), this);  // released when it closes
  FormExportFrames = dlg;
  dlg->exec();
  delete dlg.data();
}

// Export as Animated GIF.
void TFormMain::CustomItem5Click() {
  if (Thumbnails->ItemsCount() == 0) {
    WarningBox(this, tr("No images found."), tr("Warning"));
    return;
  }
  FFPlayer1->Pause();
  QPointer<TFormSaveGIF> dlg = new TFormSaveGIF(Thumbnails->Model(), this);
  dlg->exec();
  delete dlg.data();
}

// Export as Thumbnail: the contact sheet.
void TFormMain::CustomItem6Click() {
  if (Thumbnails->ItemsCount() == 0) {
    WarningBox(this, tr("No images found."), tr("Warning"));
    return;
  }
  FFPlayer1->Pause();
  QPointer<TFormSaveThumb> dlg = new TFormSaveThumb(Thumbnails, this);
  dlg->exec();
  delete dlg.data();
}

void TFormMain::ThumbnailsItemsChanged(int select, int total) {
  LabelTnsItems->setText(tr("select %1 pictures, total %2 pictures").arg(select).arg(total));
}
