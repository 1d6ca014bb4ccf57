#pragma once
// What every test binary shares: a private home folder and the record of message boxes.
#include <QImage>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "desktop/message_box.h"

struct TRecordedBox {
  TMsgKind Kind;
  QString Text;
  QString Caption;
};

// The temporary folder that HOME and the XDG folders point into for this test run.
QString TestHome();
// This process's environment for a program of ours started with home as its HOME (and the
// XDG data and config folders below it), on the offscreen platform without audio output.
QProcessEnvironment HomeEnvironment(const QString& home);
// A fresh empty folder below TestHome().
QString NewTestDir(const QString& prefix = QStringLiteral("t"));
// Message boxes shown since the last ClearBoxes().
std::vector<TRecordedBox>& RecordedBoxes();
void ClearBoxes();
// Runs a program with arguments (no shell); returns its exit code, output in *out.
int RunProgram(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr);
// While it lives, the documents and web addresses the code under test opens are only
// recorded in Opened; the desktop's own ways come back when it goes.
struct TShellOpenRecorder {
  TShellOpenRecorder();
  ~TShellOpenRecorder();
  QStringList Opened;
};
// Runs the event loop until cond holds; false after a generous limit (a hang, not a timing).
bool WaitFor(const std::function<bool()>& cond, int limitMs = 60000);
// The folder of real clips from Debian's opencv-doc package (Megamind.avi, box.mp4, ...),
// fetched once into the build folder by tests/fixtures/real-clips.sh; empty with *why set
// when it cannot be had (no package source reachable).
QString RealClipsFolder(QString* why = nullptr);
// The first count frames of a real clip of that folder (e.g. "vtest.avi"), decoded by the
// ffmpeg command as 24-bit pictures, scaled to size when it is valid; empty with *why set
// when the clips or the frames cannot be had.
std::vector<QImage> RealClipFrames(const QString& clip, int count, QSize size = QSize(), QString* why = nullptr);
// A file's whole content; empty when it cannot be read.
QByteArray ReadWholeFile(const QString& path);
// Writes data as the file's whole content; a failure fails the running test.
void WriteWholeFile(const QString& path, const QByteArray& data);
// Extracts the carried media libraries into a fresh folder and loads them, once per
// process; false with *error when they cannot be loaded.
bool LoadMediaLibrariesForTests(QString* error);
