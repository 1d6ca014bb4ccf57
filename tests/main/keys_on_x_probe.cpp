// The main window's keyboard as the user meets it on a real X server under a window
// manager: keys and clicks come from the X server itself (xdotool), the open dialog and the
// question before frames are discarded are the real ones.
//
//   kc_keys_on_x_probe OUTPUT_FOLDER FIRST_VIDEO SECOND_VIDEO
//
// Prints one line per check, "CHECK name ok|fail detail", then "PROBE done"; writes the
// question asked before opening another video as OUTPUT_FOLDER/discard-on-open.png.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "app/folders.h"
#include "app/kcp_common.h"
#include "app/keys.h"
#include "app/preferences.h"
#include "controls/VLImgBtn.h"
#include "desktop/message_box.h"
#include "main/theme.h"
#include "main/unit_main.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "startup/KcApplication.h"
#include "strip/thumbnails.h"

namespace {

QString gOut;
int gFailed = 0;

bool WaitUntil(const std::function<bool()>& cond, int limitMs = 30000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > limitMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// ok first, then what is seen at that moment.
void Check(const char* name, bool ok, const std::function<QString()>& detail = {}) {
  if (!ok) ++gFailed;
  std::printf("CHECK %s %s %s\n", name, ok ? "ok" : "fail", detail ? qPrintable(detail()) : "");
  std::fflush(stdout);
}

// Input from the X server: xdotool's keys and clicks go to the window that has the focus,
// as the user's would. Started without waiting, so that a modal loop they open runs.
void X(const QStringList& args) { QProcess::startDetached(QStringLiteral("xdotool"), args); }

QString FocusName() {
  QWidget* f = QApplication::focusWidget();
  return f ? f->objectName() + QLatin1Char('/') + QString::fromLatin1(f->metaObject()->className())
           : QStringLiteral("none");
}

void ShootQuestion(TFormMain* M, QWidget* box) {
  const QString file = gOut + QStringLiteral("/screen.png");
  QFile::remove(file);
  QProcess p;
  p.start(QStringLiteral("import"),
          {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"), file});
  p.waitForFinished(30000);
  // Both windows with their title bars, which openbox draws above them.
  const QRect main(M->mapToGlobal(QPoint(0, 0)), M->size());
  const QRect question(box->mapToGlobal(QPoint(0, 0)), box->size());
  const QRect area = main.united(question).adjusted(-8, -40, 8, 8);
  QImage(file).copy(area).save(gOut + QStringLiteral("/discard-on-open.png"));
  QFile::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: kc_keys_on_x_probe OUTPUT_FOLDER FIRST_VIDEO SECOND_VIDEO\n");
    return 2;
  }
  TKcApplication app(argc, argv);
  gOut = QString::fromLocal8Bit(argv[1]);
  const QString first = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString second = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
  QDir().mkpath(gOut);
  InstallQtMessageBoxes();
  Settings = new TSettings(KcpDataFolder() + QStringLiteral("kcp.dat"), SettingsFileKey());
  Settings->OpenVideoFilePath = QFileInfo(second).absolutePath();
  SetAskBeforeDiscardingFrames(true);
  InstallTheme(app);
  auto* M = new TFormMain;
  FormMain = M;
  M->show();
  Check("window-active",
        WaitUntil([&] { return M->windowHandle() && M->windowHandle()->isExposed() && M->isActiveWindow(); }));

  M->OpenVideoFile(first);
  Check("first-video", M->FFPlayer1->IsOpen() && WaitUntil([&] { return M->FFPlayer1->CurrentPTS() > 0; }));
  M->BtnSingleCaptureClick();
  M->BtnSingleCaptureClick();

  // What answers the modal windows that the keys bring up: the question (pictured, then
  // answered by Escape or its Discard button) and the open dialog (the path typed and
  // Return, as the user would).
  bool discard = false;
  int questions = 0, dialogs = 0;
  QString questionText;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // (a box made on the stack may take the address of the one before: marked, not listed)
    if (!modal || modal->property("answered").toBool() || !modal->windowHandle() || !modal->windowHandle()->isExposed())
      return;
    if (!modal->isActiveWindow()) return;
    modal->setProperty("answered", true);
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      ++questions;
      questionText = box->text() + QStringLiteral(" | ") + (box->checkBox() ? box->checkBox()->text() : QString());
      // For the picture only (no check looks at it): openbox draws the title bars in its
      // own time, which nothing in this program can wait on.
      if (questions == 1) {
        Settle(300);
        ShootQuestion(M, box);
      }
      if (discard)
        box->button(QMessageBox::Discard)->click();
      else
        X({QStringLiteral("key"), QStringLiteral("Escape")});
    } else if (qobject_cast<QFileDialog*>(modal)) {
      ++dialogs;
      // The keys go where the X server has the focus: the dialog's name box, once it has it.
      WaitUntil([&] {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return !edit || edit->hasFocus();
      });
      X({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), second});
      WaitUntil([&] {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return !edit || edit->text().endsWith(QFileInfo(second).fileName());
      });
      X({QStringLiteral("key"), QStringLiteral("Return")});
    }
  });
  answer.start(50);

  // Ctrl+O with frames in the strip: the question before the dialog; Escape keeps all.
  X({QStringLiteral("key"), QStringLiteral("ctrl+o")});
  Check("question-before-dialog",
        WaitUntil([&] { return questions == 1 && !QApplication::activeModalWidget(); }) && dialogs == 0,
        [&] { return questionText; });
  WaitUntil([&] { return !M->FFPlayer1->Paused(); });
  Check("cancel-keeps-everything",
        M->Thumbnails->ItemsCount() == 2 && M->FVideoFileName == first && !M->FFPlayer1->Paused() && dialogs == 0,
        [&] { return QStringLiteral("frames=%1 video=%2").arg(M->Thumbnails->ItemsCount()).arg(M->FVideoFileName); });

  // Ctrl+O, "Discard", the path typed into the real dialog and Return: the second video.
  discard = true;
  X({QStringLiteral("key"), QStringLiteral("ctrl+o")});
  Check("typed-path-opens", WaitUntil([&] { return M->FVideoFileName == second; }) && dialogs == 1 && questions == 2,
        [&] {
          return QStringLiteral("video=%1 dialogs=%2 questions=%3").arg(M->FVideoFileName).arg(dialogs).arg(questions);
        });
  Check("strip-emptied", M->Thumbnails->ItemsCount() == 0);
  WaitUntil([&] { return M->BtnPause->Enabled() && M->isActiveWindow(); });

  // Space now pauses and plays, wherever the dialog left the keyboard.
  const QString focusAfterDialog = FocusName();
  X({QStringLiteral("key"), QStringLiteral("space")});
  Check("space-pauses-after-open", WaitUntil([&] { return M->BtnPlay->Enabled(); }, 10000),
        [&] { return focusAfterDialog; });
  X({QStringLiteral("key"), QStringLiteral("space")});
  Check("space-plays-again", WaitUntil([&] { return M->BtnPause->Enabled(); }, 10000), [&] { return FocusName(); });

  // Tab to an image button: Space still plays and pauses, the button is not clicked.
  for (int i = 0; i < 40 && QApplication::focusWidget() != M->BtnOpen; ++i) {
    const QWidget* before = QApplication::focusWidget();
    X({QStringLiteral("key"), QStringLiteral("Tab")});
    WaitUntil([&] { return QApplication::focusWidget() != before; }, 2000);
  }
  Check("tab-reaches-open", M->BtnOpen->hasFocus(), [&] { return FocusName(); });
  X({QStringLiteral("key"), QStringLiteral("space")});
  Check("space-on-open-button-pauses", WaitUntil([&] { return M->BtnPlay->Enabled(); }, 10000) && dialogs == 1,
        [&] { return QStringLiteral("dialogs=%1").arg(dialogs); });

  // A click on another button leaves the keyboard where it was; one on the picture takes it.
  auto click = [&](QWidget* w) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    X({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
       QStringLiteral("1")});
  };
  const qint64 pts = M->FFPlayer1->CurrentPTS();
  click(M->BtnStep);
  Check("click-steps-keeps-focus",
        WaitUntil([&] { return M->FFPlayer1->CurrentPTS() != pts; }, 10000) && M->BtnOpen->hasFocus(),
        [&] { return FocusName(); });
  click(M->PanelVideoPlayer);
  Check("click-on-picture-takes-focus", WaitUntil([&] { return M->PanelVideoPlayer->hasFocus(); }, 10000),
        [&] { return FocusName(); });
  X({QStringLiteral("key"), QStringLiteral("space")});
  Check("space-after-picture-click-plays", WaitUntil([&] { return M->BtnPause->Enabled(); }, 10000),
        [&] { return FocusName(); });

  answer.stop();
  std::printf("PROBE done failed=%d\n", gFailed);
  std::fflush(stdout);
  M->FFPlayer1->Stop(true);
  delete M;
  delete Settings;
  Settings = nullptr;
  return 0;
}
