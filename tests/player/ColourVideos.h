#pragma once
// Videos for the colour conversion of the player, made with the ffmpeg command line from its
// colourful test source: HDR (HEVC 10-bit, BT.2020, PQ and HLG) and SDR tagged in ways the
// picture size would not suggest.
#include <QString>
#include <QStringList>
#include <vector>

struct TColourVideo {
  QString Name;      // file name in the colour video folder
  QString Input;     // lavfi input graph
  QString Filter;    // filters before encoding
  QStringList Codec; // codec and tag options
  // ffmpeg's own conversion of a decoded frame of this file to 24-bit RGB, as a filter chain
  // (the tone-mapping chain for HDR, the stream's matrix and range for SDR).
  QString Reference;
  bool Hdr = false;
};

// The colour videos (1280 x 720 HDR; SDR at various sizes).
const std::vector<TColourVideo>& ColourVideos();
// The folder they live in (created when missing).
QString ColourVideoFolder();
// Makes every colour video that is not there yet; false with *error when ffmpeg fails.
bool MakeColourVideos(const QString& folder, QString* error);
// A 1920 x 1080 PQ file (HEVC 10-bit, BT.2020, mastering and content light metadata) for the
// tone-mapping benchmark.
bool MakeHdrBenchVideo(const QString& file, int frames, QString* error);
