#pragma once
// Videos whose frames carry their own index, for the main window's tests.
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>


#include "support/testenv.h"

// Every frame shows its index as a 4 x 4 grid of blocks: block 0 white, block 3 black,
// the other 14 the bits of the index, least significant first.
inline const char* kPattern =
    "geq=lum='st(0,floor(X*4/W)+4*floor(Y*4/H));"
    "if(eq(ld(0),0),255,if(eq(ld(0),3),0,255*mod(floor(N/pow(2,ld(0)-1-gt(ld(0),3))),2)))':cb=128:cr=128";

inline int ReadFrameIndex(const QImage& img) {
  if (img.isNull() || img.width() < 8 || img.height() < 8) return -1;
  auto block = [&](int k) {
    const int x = (k % 4) * img.width() / 4 + img.width() / 8, y = (k / 4) * img.height() / 4 + img.height() / 8;
    return qGray(img.pixel(x, y)) > 128;
  };
  if (!block(0) || block(3)) return -1;
  int index = 0;
  for (int k = 1; k < 16; ++k) {
    if (k == 3) continue;
    if (block(k)) index |= 1 << (k - 1 - (k > 3 ? 1 : 0));
  }
  return index;
}

// A 25 frames per second, 160 x 120 H.264 video of that many seconds with numbered
// frames and up to bframes B-frames in a row; made once with the ffmpeg command line.
inline QString NumberedVideo(const QString& file, int seconds, int bframes) {
  if (QFile::exists(file)) return file;
  QDir().mkpath(QFileInfo(file).absolutePath());
  const QString tmp = file + ".part.mp4";
  QByteArray err;
  const int rc = RunProgram("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       QString("color=c=black:s=160x120:r=25:d=%1").arg(seconds), "-vf",
                                       QString(kPattern) + ",format=yuv420p", "-c:v", "libx264", "-preset", "veryfast",
                                       "-g", "25", "-bf", QString::number(bframes), "-crf", "26", tmp},
                            nullptr, &err);
  if (rc != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << err.constData();
    return {};
  }
  QFile::rename(tmp, file);
  return file;
}

