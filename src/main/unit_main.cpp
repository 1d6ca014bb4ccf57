#include "main/unit_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QFileDialog>
#include <QFileInfo>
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
#include "controls/VLImgBtn.h"
#include "desktop/message_box.h"
#include "desktop/shell_open.h"
#include "editor/form_edit_kcp.h"
#include "export/form_export_frames.h"
#include "export/save_gif.h"
#include "main/form_about.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/main_layout.h"
#include "main/main_widgets.h"
#include "main/theme.h"
#include "main/video_files.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "export/save_thumb.h"
#include "strip/thumbnails.h"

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
  QImage CurrentFrameCopy() override { return P->CurrentFrameCopy(); }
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

// A new Settings dialog, which the global reference points at while it is shown; released
// when it closes.
void TFormMain::BtnSettingsClick() {
  auto* dlg = new TFormSettings(this);
  FormSettings = dlg;
  dlg->exec();
  FormSettings = nullptr;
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
  SetWallpaper(Thumbnails->Model(), 0);
}

void TFormMain::CustomItem2Click() {
  SetWallpaper(Thumbnails->Model(), 1);
}

void TFormMain::CustomItem3Click() {
  SetWallpaper(Thumbnails->Model(), 2);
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
  QPointer<TFormSaveThumb> dlg = new TFormSaveThumb(Thumbnails->Model(), this);
  dlg->exec();
  delete dlg.data();
}

void TFormMain::ThumbnailsItemsChanged(int select, int total) {
  LabelTnsItems->setText(tr("select %1 pictures, total %2 pictures").arg(select).arg(total));
}
