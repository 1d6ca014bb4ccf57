#pragma once
// Test videos for the player, made with the ffmpeg command line. Every frame carries its
// own index as a 4 x 4 grid of black and white blocks: block 0 (top left) is always white,
// block 3 (top right) always black, and the other 14 blocks are the bits of the index
// (least significant first, row by row). The blocks survive lossy coding and any scaling.
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

struct TTestVideo {
  QString Name;       // file name in the video folder
  QStringList Args;   // ffmpeg arguments after the input (output file appended)
  QString Input;      // lavfi input graph
  int Width = 160, Height = 120;  // picture size as shown (rotation applied)
  bool Broken = false;            // Open must refuse it
};

// The folder the videos live in (created when missing).
QString TestVideoFolder();
// Makes every test video that is not there yet; false with *error when ffmpeg fails.
bool MakeTestVideos(const QString& folder, QString* error);
// The playable videos (the broken ones are in BrokenTestVideos).
QStringList PlayableTestVideos();
QStringList BrokenTestVideos();
// The frame index a picture carries, or -1 when the pattern is not there (markers wrong).
int ReadFrameIndex(const QImage& image);
// Presentation times of every video frame in microseconds from the first one, as ffprobe
// reports them.
std::vector<int64_t> ProbeFrameTimes(const QString& file);
// The 1920 x 1080 H.264 file with a key frame every 250 frames, for the benchmark.
bool MakeBenchVideo(const QString& file, int seconds, QString* error);
// Runs a program with arguments; exit code, output in *out.
int RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr);
