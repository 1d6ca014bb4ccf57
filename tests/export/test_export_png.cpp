// The PNG writer: its deflate stream read back by zlib (through qUncompress), pictures of
// awkward sizes read back by an independent decoder, and exported real footage whose files
// pngcheck passes and Python's PIL reads back pixel for pixel.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "export/frame_export.h"
#include "image/frame_codecs.h"
#include "image/png_writer.h"
#include "support/testenv.h"

namespace {

QByteArray inflateZlib(const std::vector<uint8_t>& z, size_t expected) {
  // qUncompress wants the size in front, four bytes big-endian.
  QByteArray in(4, '\0');
  for (int k = 0; k < 4; ++k) in[k] = char(uint32_t(expected) >> (24 - 8 * k));
  in.append(reinterpret_cast<const char*>(z.data()), qsizetype(z.size()));
  return qUncompress(in);
}

QByteArray rgbOf(const QImage& img) {
  const QImage c = img.convertToFormat(QImage::Format_RGB888);
  QByteArray out;
  for (int y = 0; y < c.height(); ++y) out.append(reinterpret_cast<const char*>(c.constScanLine(y)), c.width() * 3);
  return out;
}

}  // namespace

TEST(PngWriter, DeflateStreamInflatesToTheInput) {
  QRandomGenerator rng(34);
  const auto bytes = [](std::initializer_list<std::pair<int, int>> runs) {  // (value, count) pairs
    QByteArray b;
    for (auto [v, n] : runs) b.append(n, char(v));
    return b;
  };
  QByteArray noise(200000, '\0');  // several blocks of literals
  for (auto& c : noise) c = char(rng.bounded(256));
  QByteArray mixed;  // runs of every length up to 600 between noise, across block ends
  for (int len = 1; len <= 600; ++len) mixed.append(len, char(len & 255)).append(char(rng.bounded(256)));
  // Counts 1, 2, 3, 5, 8, ... (with the end code's 1 in front) give an optimal code
  // 20 bits deep, beyond the 15 that deflate allows, within one block. Spread out so that no
  // two equal bytes meet: all of them stay literals.
  QByteArray skewed;
  {
    QByteArray byCount;  // the most frequent first
    for (int a = 1, b = 2, k = 0; k < 20; ++k) { byCount.prepend(QByteArray(a, char(k))); const int c = a + b; a = b; b = c; }
    skewed.resize(byCount.size());
    qsizetype j = 0;
    for (qsizetype i = 0; i < skewed.size(); i += 2) skewed[i] = byCount[j++];
    for (qsizetype i = 1; i < skewed.size(); i += 2) skewed[i] = byCount[j++];
  }
  const struct {
    const char* What;
    QByteArray Data;
  } cases[] = {
      {"empty", QByteArray()},
      {"one byte", bytes({{7, 1}})},
      {"two equal bytes", bytes({{7, 2}})},
      {"a run of 3 after its byte", bytes({{1, 1}, {9, 4}})},
      {"runs of 258, 259 and 260", bytes({{0, 259}, {1, 260}, {2, 261}})},
      {"a long run", bytes({{0, 1000000}})},
      {"every byte value", [] { QByteArray b; for (int i = 0; i < 256; ++i) b.append(char(i)); return b; }()},
      {"noise", noise},
      {"runs between noise", mixed},
      {"deep code", skewed},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> z =
        png_writer::CompressZlib(reinterpret_cast<const uint8_t*>(c.Data.constData()), size_t(c.Data.size()));
    const QByteArray back = inflateZlib(z, size_t(c.Data.size()));
    EXPECT_EQ(back.size(), c.Data.size()) << c.What;
    EXPECT_TRUE(back == c.Data) << c.What;
  }
  // The long run costs a few bytes, not one per byte.
  const QByteArray run = bytes({{0, 1000000}});
  EXPECT_LT(png_writer::CompressZlib(reinterpret_cast<const uint8_t*>(run.constData()), size_t(run.size())).size(), 20000u);
}

TEST(PngWriter, AwkwardSizesAndFormatsReadBackExactly) {
  const QString dir = NewTestDir();
  QRandomGenerator rng(7);
  struct TCase {
    int W, H;
    QImage::Format Format;
  };
  // Widths whose rows end off the filter's eight-byte steps, single rows and columns, and
  // 32-bit frames (the alpha byte is dropped, the colours stay).
  const TCase cases[] = {{1, 1, QImage::Format_RGB888},  {2, 1, QImage::Format_RGB888}, {1, 40, QImage::Format_RGB888},
                         {5, 3, QImage::Format_RGB888},  {301, 7, QImage::Format_RGB888}, {13, 9, QImage::Format_RGB32},
                         {17, 5, QImage::Format_ARGB32}, {9, 4, QImage::Format_ARGB32_Premultiplied}};
  for (const TCase& c : cases) {
    QImage img(c.W, c.H, QImage::Format_ARGB32);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x)  // flat stretches and noise, so that runs and literals both occur
        img.setPixel(x, y, (x / 3 + y) % 2 ? qRgba(10, 20, 30, 255) : qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256), 255));
    const QImage frame = img.convertToFormat(c.Format);
    const QString file = dir + QStringLiteral("/%1x%2-%3.png").arg(c.W).arg(c.H).arg(int(c.Format));
    WriteFileData(file, EncodePng(frame));
    QByteArray out;
    ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/convert"), {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")}, &out), 0)
        << file.toStdString();
    EXPECT_TRUE(out == rgbOf(frame)) << file.toStdString();
  }
}

TEST(PngWriter, ExportedRealFootageReadsBackPixelForPixel) {
  QString why;
  std::vector<QImage> clip = RealClipFrames(QStringLiteral("box.mp4"), 4, QSize(1920, 1080), &why);
  if (clip.empty()) GTEST_SKIP() << why.toStdString();
  const std::vector<QImage> small = RealClipFrames(QStringLiteral("vtest.avi"), 3, QSize(), &why);
  if (small.empty()) GTEST_SKIP() << why.toStdString();
  clip.insert(clip.end(), small.begin(), small.end());
  clip.push_back(small.front().convertToFormat(QImage::Format_RGB32));  // an edited frame's format

  const QString dir = NewTestDir();
  TFrameExportJob job;
  for (const QImage& f : clip) job.Frames << f;
  job.Folder = dir;
  job.Name = QStringLiteral("f");
  job.Start = 1;
  job.Format = TFrameFileFormat::Png;
  ASSERT_EQ(ExportFrameFiles(job), qsizetype(clip.size()));
  const QStringList names = FrameFileNames(job);

  QByteArray out, err;
  EXPECT_EQ(RunProgram(QStringLiteral("pngcheck"), names, &out, &err), 0) << out.toStdString() << err.toStdString();

  // PIL writes each file's size and raw RGB bytes next to it; they must be the frame's.
  const QString script = QStringLiteral(
      "import sys\n"
      "from PIL import Image\n"
      "for name in sys.argv[1:]:\n"
      "    im = Image.open(name)\n"
      "    im.load()\n"
      "    assert im.mode == 'RGB', im.mode\n"
      "    open(name + '.rgb', 'wb').write(im.tobytes())\n"
      "    open(name + '.size', 'w').write('%d %d' % im.size)\n");
  ASSERT_EQ(RunProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + names, &out, &err), 0)
      << err.toStdString();
  for (int i = 0; i < int(clip.size()); ++i) {
    EXPECT_EQ(ReadWholeFile(names[i] + ".size"), QStringLiteral("%1 %2").arg(clip[i].width()).arg(clip[i].height()).toUtf8()) << i;
    EXPECT_TRUE(ReadWholeFile(names[i] + ".rgb") == rgbOf(clip[i])) << names[i].toStdString();
  }
}
