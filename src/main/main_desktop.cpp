// The main window on the desktop: a video given on the command line or dropped on the
// window opens as if chosen in the open dialog, and the player answers to its keys.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/command_line.h"
#include "desktop/message_box.h"
#include "main/go_to_frame.h"
#include "controls/VLImgBtn.h"
#include "main/unit_main.h"
#include "player/FFPlayer.h"

namespace {

// The one local file a drag carries, or an empty text (several files, a folder, a web
// address, plain text).
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return {};
  const QString path = urls.first().toLocalFile();
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

void TFormMain::SetUpDesktopInput() {
  setAcceptDrops(true);
  // Window-wide keys; a focused text box keeps them (it claims them first), and the
  // strip's own shortcuts use other keys.
  auto add = [this](const QKeySequence& key, void (TFormMain::*slot)()) {
    auto* a = new QAction(this);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    a->setAutoRepeat(true);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  ActPlayPause = add(QKeySequence(Qt::Key_Space), &TFormMain::KeyPlayPause);
  ActPlayPause->setAutoRepeat(false);
  ActStepForward = add(QKeySequence(Qt::Key_Right), &TFormMain::KeyStepForward);
  ActStepBackward = add(QKeySequence(Qt::Key_Left), &TFormMain::KeyStepBackward);
  ActGoToStart = add(QKeySequence(Qt::Key_Home), &TFormMain::KeyGoToStart);
  ActGoToStart->setAutoRepeat(false);
  ActOpen = add(QKeySequence(Qt::CTRL | Qt::Key_O), &TFormMain::BtnOpenClick);
  ActHelp = add(QKeySequence(Qt::Key_F1), &TFormMain::BtnHelpClick);
  ActQuit = add(QKeySequence(Qt::CTRL | Qt::Key_Q), &TFormMain::KeyQuit);
  ActGoToFrame = add(QKeySequence(Qt::CTRL | Qt::Key_G), &TFormMain::KeyGoToFrame);
  ActGoToFrame->setText(tr("Go to Frame…"));
  for (QAction* a : {ActOpen, ActHelp, ActQuit, ActGoToFrame}) a->setAutoRepeat(false);
}

void TFormMain::KeyQuit() { close(); }

void TFormMain::OpenVideoFile(const QString& FileName) {
  if (FileName.isEmpty()) return;
  OpenVideo(FileName);
}

void TFormMain::OpenFileArgument(const QStringList& Arguments) {
  // The file of the command line, read as main() read it (a refused line opens nothing).
  const TCommandLine commandLine = ParseCommandLine(Arguments);
  if (commandLine.Action != TCommandLine::Run || commandLine.File.isEmpty()) return;
  const QString file = commandLine.File;
  // Once the window is up and the event loop runs, as a click on the open button would.
  QPointer<TFormMain> self(this);
  // A file that cannot be opened is named on stderr as well as in the message box.
  QTimer::singleShot(0, this, [self, file] {
    if (self) self->OpenVideo(file, true);
  });
}

void TFormMain::dragEnterEvent(QDragEnterEvent* e) {
  if (!DroppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TFormMain::dragMoveEvent(QDragMoveEvent* e) {
  if (!DroppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* e) {
  const QString file = DroppedFile(e->mimeData());
  if (file.isEmpty()) return;
  e->acceptProposedAction();
  // Opened after the drop has finished, so that the other program is not kept waiting
  // by a message box.
  QPointer<TFormMain> self(this);
  QTimer::singleShot(0, this, [self, file] {
    if (self) self->OpenVideoFile(file);
  });
}

void TFormMain::KeyPlayPause() {
  if (BtnPlay->Enabled())
    BtnPlayClick();
  else if (BtnPause->Enabled())
    BtnPauseClick();
}

void TFormMain::KeyStepForward() {
  if (BtnStep->Enabled()) BtnStepClick();
}

void TFormMain::KeyStepBackward() {
  if (BtnStep->Enabled()) FFPlayer1->StepToPreviousFrame();
}

std::function<QString(QWidget* owner, const QString& proposal)> TFormMain::AskGoToTarget =
    [](QWidget* owner, const QString& proposal) {
      bool ok = false;
      const QString text = QInputDialog::getText(
          owner, tr("Go to Frame"), tr("Frame number or play time (such as 1234 or 01:02.345):"),
          QLineEdit::Normal, proposal, &ok);
      return ok ? text : QString();
    };

void TFormMain::KeyGoToFrame() {
  if (!BtnStop->Enabled() || !FFPlayer1->IsOpen()) return;  // as the player's keys: a video is open
  const QString typed = AskGoToTarget(this, GoToProposal(FFPlayer1->CurrentFrameNumber(), FFPlayer1->CurrentPTS()));
  if (typed.isNull() || !FFPlayer1->IsOpen()) return;
  TGoToVideo video;
  video.DurationUs = FFPlayer1->Duration();
  video.FrameCount = FFPlayer1->FrameCount();
  video.FrameTime = [this](int64_t n) { return FFPlayer1->FrameTime(n); };
  QString error;
  const int64_t t = GoToTime(ParseGoToTarget(typed), video, &error);
  if (t < 0) {
    WarningBox(this, error, tr("Warning"));
    return;
  }
  // A running capture would take the frames the seek passes over: it ends first.
  StopCapture();
  FFPlayer1->Pause();
  FFPlayer1->Seek(t, sfExact, true);
}

void TFormMain::KeyGoToStart() {
  if (BtnStop->Enabled()) FFPlayer1->Seek(0, sfExact, false);
}
