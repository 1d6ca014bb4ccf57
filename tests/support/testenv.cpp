#include "support/testenv.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/media_libraries.h"
#include "desktop/AVLib.h"
#include "desktop/shell_open.h"

namespace {
std::vector<TRecordedBox> gBoxes;
}

QString gTestHome;  // set by the test main

QString TestHome() { return gTestHome; }

QProcessEnvironment HomeEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  // The application's texts in English, the language the tests read, whatever the
  // machine's; a test of another language sets LC_ALL itself.
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  env.remove(QStringLiteral("LANGUAGE"));
  return env;
}

QString NewTestDir(const QString& prefix) {
  static int counter = 0;
  const QString p = gTestHome + QStringLiteral("/%1-%2").arg(prefix).arg(++counter);
  QDir().mkpath(p);
  return p;
}

std::vector<TRecordedBox>& RecordedBoxes() { return gBoxes; }
void ClearBoxes() { gBoxes.clear(); }

int RunProgram(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(30000)) return -1;
  p.closeWriteChannel();
  if (!p.waitForFinished(600000)) {  // a hang is a failure, not an exit status of 0
    p.kill();
    p.waitForFinished();
    return -1;
  }
  if (out) *out = p.readAllStandardOutput();
  if (err) *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TShellOpenRecorder::TShellOpenRecorder() {
  TShellOpenSteps steps;
  steps.Desktop = [this](const QString& target) {
    Opened << target;
    return true;
  };
  SetShellOpenSteps(steps);
}

TShellOpenRecorder::~TShellOpenRecorder() { SetShellOpenSteps(DefaultShellOpenSteps()); }

bool WaitFor(const std::function<bool()>& cond, int limitMs) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

QString RealClipsFolder(QString* why) {
  static QString folder;
  static QString failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    QByteArray out, err;
    const int rc = RunProgram(QStringLiteral(KC_SOURCE_DIR "/tests/fixtures/real-clips.sh"),
                              {QStringLiteral(KC_BINARY_DIR "/real-clips")}, &out, &err);
    const QStringList lines = QString::fromLocal8Bit(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (rc == 0 && !lines.isEmpty() && QFileInfo(lines.last().trimmed()).isDir())
      folder = lines.last().trimmed();
    else
      failure = QStringLiteral("The real clips could not be fetched: %1").arg(QString::fromLocal8Bit(err).trimmed());
  }
  if (why) *why = failure;
  return folder;
}

std::vector<QImage> RealClipFrames(const QString& clip, int count, QSize size, QString* why) {
  QString reason;
  const QString folder = RealClipsFolder(&reason);
  std::vector<QImage> frames;
  if (!folder.isEmpty()) {
    const QString dir = NewTestDir(QStringLiteral("clip"));
    QStringList args = {"-v", "error", "-y", "-i", folder + QLatin1Char('/') + clip, "-an", "-frames:v", QString::number(count)};
    if (size.isValid()) args << "-vf" << QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
    args << "-pix_fmt" << "rgb24" << dir + QStringLiteral("/%04d.png");
    QByteArray err;
    if (RunProgram(QStringLiteral("ffmpeg"), args, nullptr, &err) != 0) reason = QString::fromLocal8Bit(err).trimmed();
    for (int i = 1; i <= count && reason.isEmpty(); ++i) {
      const QImage img(dir + QStringLiteral("/%1.png").arg(i, 4, 10, QLatin1Char('0')));
      if (img.isNull()) reason = QStringLiteral("%1 has fewer than %2 frames").arg(clip).arg(count);
      else frames.push_back(img.convertToFormat(QImage::Format_RGB888));
    }
  }
  if (!reason.isEmpty()) frames.clear();
  if (why) *why = reason;
  return frames;
}

QByteArray ReadWholeFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteWholeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
    ADD_FAILURE() << "cannot write " << path.toStdString() << ": " << f.errorString().toStdString();
}

bool LoadMediaLibrariesForTests(QString* error) {
  if (AVLibLoaded()) return true;
  const QString dir = NewTestDir(QStringLiteral("vlib")) + "/";
  ExtractDllLibTo(dir);
  return LoadAVLib(dir, error);
}
