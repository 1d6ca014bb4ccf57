// Numbered frame files: names, the four encoders read back by independent decoders, and
// how a failing frame ends the run.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "app/errors.h"
#include "image/frame_codecs.h"
#include "export/frame_export.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

namespace {

// A frame whose pixels tell their position and the frame number.
QImage makeFrame(int w, int h, int seed, QImage::Format format = QImage::Format_RGB888) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 7 + seed * 40) & 255, (y * 5 + seed) & 255, ((x ^ y) * 3) & 255));
  return format == QImage::Format_RGB888 ? img : img.convertToFormat(format);
}

QList<QImage> frames(int n, int w = 8, int h = 6) {
  QList<QImage> out;
  for (int i = 0; i < n; ++i) out << makeFrame(w, h, i);
  return out;
}

QStringList listDir(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

// Decodes a file with ImageMagick into raw RGB bytes (independent of our code and Qt).
QByteArray decodeRgb(const QString& file, QSize* size = nullptr) {
  QByteArray out;
  EXPECT_EQ(RunProgram(QStringLiteral("/usr/bin/convert"), {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")}, &out), 0) << file.toStdString();
  if (size) {
    QByteArray dim;
    RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), file}, &dim);
    const QList<QByteArray> p = dim.split(' ');
    *size = p.size() == 2 ? QSize(p[0].toInt(), p[1].toInt()) : QSize();
  }
  return out;
}

QByteArray rgbOf(const QImage& img) {
  const QImage c = img.convertToFormat(QImage::Format_RGB888);
  QByteArray out;
  for (int y = 0; y < c.height(); ++y) out.append(reinterpret_cast<const char*>(c.constScanLine(y)), c.width() * 3);
  return out;
}

// The quality factor of a JPEG file from its luminance quantisation table: the table is
// the standard one scaled by the libjpeg rule, so table entry 0 (16 at quality 50) tells it.
struct TJpegFacts {
  bool Baseline = false;
  bool Progressive = false;
  int Components = 0;
  std::vector<int> LumaTable;  // natural (zig-zag) order as stored
};
TJpegFacts jpegFacts(const QByteArray& d) {
  TJpegFacts f;
  for (qsizetype i = 2; i + 4 < d.size();) {
    if (uchar(d[i]) != 0xFF) break;
    const int m = uchar(d[i + 1]);
    const int len = (uchar(d[i + 2]) << 8) | uchar(d[i + 3]);
    if (m == 0xC0) { f.Baseline = true; f.Components = uchar(d[i + 9]); }
    if (m == 0xC2) f.Progressive = true;
    if (m == 0xDB) {
      for (qsizetype p = i + 4; p < i + 2 + len;) {
        const int pq = uchar(d[p]) >> 4, tq = uchar(d[p]) & 15;
        ++p;
        std::vector<int> t;
        for (int k = 0; k < 64; ++k) { t.push_back(pq ? (uchar(d[p]) << 8 | uchar(d[p + 1])) : uchar(d[p])); p += pq ? 2 : 1; }
        if (tq == 0) f.LumaTable = t;
      }
    }
    if (m == 0xDA) break;
    i += 2 + len;
  }
  return f;
}

}  // namespace

TEST(FrameNames, DigitRuleAndStart) {
  struct Case {
    qsizetype n;
    qint64 start;
    qsizetype i;
    const char* expect;
  } cases[] = {
      {5, 1, 0, "movie-001.jpg"},     {5, 1, 4, "movie-005.jpg"},      {999, 1, 998, "movie-999.jpg"},
      {1000, 1, 0, "movie-0001.jpg"}, {1000, 1, 999, "movie-1000.jpg"}, {9999, 1, 0, "movie-0001.jpg"},
      {10000, 1, 0, "movie-00001.jpg"}, {10000, 1, 9999, "movie-10000.jpg"}, {12, 995, 0, "movie-995.jpg"},
      {12, 995, 5, "movie-1000.jpg"}, {12, 995, 11, "movie-1006.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameFileName(QStringLiteral("/out"), QStringLiteral("movie-"), c.start, c.i, c.n, TFrameFileFormat::Jpg),
              QStringLiteral("/out/") + QLatin1String(c.expect))
        << c.n << " " << c.start << " " << c.i;
  EXPECT_EQ(FrameStartNumber(QString()), 0);
  EXPECT_EQ(FrameStartNumber(QStringLiteral("12x")), 0);
  EXPECT_EQ(FrameStartNumber(QStringLiteral("99999999999")), 0);
  EXPECT_EQ(FrameStartNumber(QStringLiteral("0042")), 42);
  // An empty name, and a folder typed with its trailing separator.
  EXPECT_EQ(FrameFileName(QStringLiteral("/out"), QString(), 0, 1, 3, TFrameFileFormat::Png), QStringLiteral("/out/001.png"));
  EXPECT_EQ(FrameFileName(QStringLiteral("/"), QStringLiteral("a"), 0, 0, 3, TFrameFileFormat::Bmp), QStringLiteral("//a000.bmp"));
  EXPECT_EQ(FrameFileName(QStringLiteral("/x/"), QStringLiteral("a"), 7, 0, 3, TFrameFileFormat::Gif), QStringLiteral("/x//a007.gif"));
}

TEST(FrameNames, ByPlayTime) {
  // Frame times in microseconds; -1 is a frame without a source (an inserted picture).
  struct Case {
    qint64 us;
    const char* name;
  } cases[] = {
      {62345000, "movie-00.01.02.345.png"},
      {0, "movie-00.00.00.000.png"},
      {999, "movie-00.00.00.000-2.png"},  // the same millisecond as the frame before
      {3599999999, "movie-00.59.59.999.png"},
      {3600000000, "movie-01.00.00.000.png"},
      {45296789000, "movie-12.34.56.789.png"},
      {360000000000, "movie-100.00.00.000.png"},
      {62345000, "movie-00.01.02.345-2.png"},
      {-1, "movie-008.png"},  // keeps its numbered name
      {62345999, "movie-00.01.02.345-3.png"},
      {-5, "movie-010.png"},
  };
  TFrameExportJob job;
  job.Folder = QStringLiteral("/out");
  job.Name = QStringLiteral("movie-");
  job.Format = TFrameFileFormat::Png;
  for (const Case& c : cases) {
    job.Frames << QImage(2, 2, QImage::Format_RGB888);
    job.PlayTimes << c.us;
  }
  job.NameByPlayTime = true;
  const QStringList names = FrameFileNames(job);
  ASSERT_EQ(names.size(), qsizetype(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(names[qsizetype(i)], QStringLiteral("/out/") + QLatin1String(cases[i].name)) << cases[i].us;
  for (const QString& n : names)
    EXPECT_TRUE(QFileInfo(n).fileName().contains(QRegularExpression(QStringLiteral("^[A-Za-z0-9.-]+$")))) << n.toStdString();

  // Off (the default): the numbered names, whatever the times.
  job.NameByPlayTime = false;
  EXPECT_EQ(FrameFileNames(job).first(), QStringLiteral("/out/movie-000.png"));
  EXPECT_EQ(FrameFileNames(job).last(), QStringLiteral("/out/movie-010.png"));
  EXPECT_FALSE(TFrameExportJob().NameByPlayTime);
}

TEST(FrameNames, ByFrameNumberNeverCollide) {
  // Each frame's number in its video; -1 is an inserted picture, named by its position
  // (start 1 + position) unless a frame took that name.
  struct Case {
    qint64 number;
    const char* name;
  } cases[] = {
      {120, "clip-120.png"},
      {-1, "clip-002.png"},
      {7, "clip-007.png"},
      {120, "clip-120-2.png"},  // the same frame captured twice
      {-1, "clip-005-2.png"},   // position number 5 is frame 5's name
      {5, "clip-005.png"},
      {-1, "clip-007-2.png"},   // and 7 is frame 7's, whose "-2" is free
  };
  TFrameExportJob job;
  job.Folder = QStringLiteral("/out");
  job.Name = QStringLiteral("clip-");
  job.Start = 1;
  job.Format = TFrameFileFormat::Png;
  job.NameByFrameNumber = true;
  for (const Case& c : cases) {
    job.Frames << QImage(2, 2, QImage::Format_RGB888);
    job.FrameNumbers << c.number;
  }
  const QStringList names = FrameFileNames(job);
  ASSERT_EQ(names.size(), qsizetype(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(names[qsizetype(i)], QStringLiteral("/out/") + QLatin1String(cases[i].name)) << i;

  // Numbers pad to the digits of the largest, at least three: a long video's names sort.
  job.Frames = {QImage(2, 2, QImage::Format_RGB888), QImage(2, 2, QImage::Format_RGB888)};
  job.FrameNumbers = {215999, 42};
  EXPECT_EQ(FrameFileNames(job), QStringList({"/out/clip-215999.png", "/out/clip-000042.png"}));
}

TEST(FrameExport, ByPlayTimeWritesEveryFrameUnderItsOwnName) {
  const QString dir = NewTestDir();
  const TFrameExportJob job{frames(3), dir, QStringLiteral("clip-"), 1, TFrameFileFormat::Bmp, 90, true,
                            {4000000, 4000000, 3723004000}, false, {}};
  EXPECT_EQ(ExportFrameFiles(job), 3);
  EXPECT_EQ(listDir(dir), QStringList({"clip-00.00.04.000-2.bmp", "clip-00.00.04.000.bmp", "clip-01.02.03.004.bmp"}));
  EXPECT_EQ(QImage(dir + "/clip-00.00.04.000-2.bmp").convertToFormat(QImage::Format_RGB888), job.Frames[1]);
  EXPECT_EQ(QImage(dir + "/clip-01.02.03.004.bmp").convertToFormat(QImage::Format_RGB888), job.Frames[2]);
}

TEST(FrameExport, FiveFramesNumberedWithProgress) {
  const QString dir = NewTestDir();
  TFrameExportJob job{frames(5), dir, QStringLiteral("movie-"), 1, TFrameFileFormat::Jpg, 90, false, {}, false, {}};
  std::vector<qsizetype> steps;
  EXPECT_EQ(ExportFrameFiles(job, [&](qsizetype i) { steps.push_back(i); }), 5);
  EXPECT_EQ(listDir(dir), QStringList({"movie-001.jpg", "movie-002.jpg", "movie-003.jpg", "movie-004.jpg", "movie-005.jpg"}));
  EXPECT_EQ(steps, (std::vector<qsizetype>{0, 1, 2, 3, 4}));

  // Exporting again replaces the files; an empty start box numbers from 0; an empty name.
  job.Start = FrameStartNumber(QString());
  job.Name.clear();
  job.Format = TFrameFileFormat::Png;
  ExportFrameFiles(job);
  EXPECT_TRUE(QFileInfo::exists(dir + "/000.png"));
  EXPECT_TRUE(QFileInfo::exists(dir + "/004.png"));
  EXPECT_FALSE(QFileInfo::exists(dir + "/005.png"));
}

TEST(FrameExport, ManyFramesUseFourAndFiveDigits) {
  // Tiny frames keep this quick; the names are what is checked, so the flush of each of
  // the 12000 files to the disk is left out.
  TSkippedSync skipped;
  for (int n : {999, 1000}) {
    const QString dir = NewTestDir();
    QList<QImage> list(n, makeFrame(2, 2, 1));
    ExportFrameFiles({list, dir, QStringLiteral("f"), 1, TFrameFileFormat::Bmp, 90, false, {}, false, {}});
    const QStringList files = listDir(dir);
    ASSERT_EQ(files.size(), n);
    EXPECT_EQ(files.first(), n == 999 ? "f001.bmp" : "f0001.bmp");
    EXPECT_EQ(files.last(), n == 999 ? "f999.bmp" : "f1000.bmp");
  }
  const QString dir = NewTestDir();
  QList<QImage> list(10000, makeFrame(1, 1, 1));
  ExportFrameFiles({list, dir, QString(), 1, TFrameFileFormat::Bmp, 90, false, {}, false, {}});
  const QStringList files = listDir(dir);
  ASSERT_EQ(files.size(), 10000);
  EXPECT_EQ(files.first(), "00001.bmp");
  EXPECT_EQ(files.last(), "10000.bmp");
}

TEST(FrameCodecs, JpegQualityFromSliderIsBaselineColour) {
  const QImage f = makeFrame(64, 48, 3);
  // Standard luminance table entries (natural order of the stored zig-zag list begins 16, 11, 12).
  for (int slider : {5, 9, 10}) {
    const QByteArray d = EncodeJpeg(f, slider * 10);
    const TJpegFacts facts = jpegFacts(d);
    EXPECT_TRUE(facts.Baseline);
    EXPECT_FALSE(facts.Progressive);
    EXPECT_EQ(facts.Components, 3);
    ASSERT_EQ(facts.LumaTable.size(), 64u);
    const int q = slider * 10;
    const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    EXPECT_EQ(facts.LumaTable[0], qBound(1, (16 * scale + 50) / 100, 255)) << q;
    EXPECT_EQ(facts.LumaTable[1], qBound(1, (11 * scale + 50) / 100, 255)) << q;
    // ImageMagick estimates the same quality from the tables.
    const QString file = NewTestDir() + "/q.jpg";
    WriteFileData(file, d);
    QByteArray est;
    ASSERT_EQ(RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), file}, &est), 0);
    EXPECT_EQ(est.trimmed().toInt(), q);
  }
  // 24- and 32-bit frames give the same colours (channel order of the 32-bit rows).
  for (QImage::Format fmt : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32}) {
    QImage solid(16, 16, fmt);
    solid.fill(qRgb(200, 40, 90));
    const QString file = NewTestDir() + "/c.jpg";
    WriteFileData(file, EncodeJpeg(solid, 100));
    const QByteArray rgb = decodeRgb(file);
    ASSERT_EQ(rgb.size(), 16 * 16 * 3);
    EXPECT_NEAR(uchar(rgb[0]), 200, 3) << int(fmt);
    EXPECT_NEAR(uchar(rgb[1]), 40, 3) << int(fmt);
    EXPECT_NEAR(uchar(rgb[2]), 90, 3) << int(fmt);
  }
}

TEST(FrameCodecs, BmpPngGifReadBackByIndependentDecoder) {
  const QString dir = NewTestDir();
  for (QImage::Format fmt : {QImage::Format_RGB888, QImage::Format_RGB32}) {
    const QImage f = makeFrame(37, 21, 5, fmt);  // odd width: BMP rows are padded
    const QByteArray bmp = EncodeBmp(f);
    EXPECT_EQ(uchar(bmp[28]), fmt == QImage::Format_RGB888 ? 24 : 32);  // bits per pixel in the header
    for (const auto& [ext, data] : {std::pair{QStringLiteral("bmp"), bmp}, std::pair{QStringLiteral("png"), EncodePng(f)}}) {
      const QString file = dir + QStringLiteral("/f%1.%2").arg(int(fmt)).arg(ext);
      WriteFileData(file, data);
      QSize size;
      const QByteArray rgb = decodeRgb(file, &size);
      EXPECT_EQ(size, QSize(37, 21)) << file.toStdString();
      EXPECT_TRUE(rgb == rgbOf(f)) << file.toStdString();
    }
  }
  const QByteArray png = EncodePng(makeFrame(10, 10, 1));
  EXPECT_EQ(uchar(png[24]), 8);  // bit depth
  EXPECT_EQ(uchar(png[25]), 2);  // true colour
  EXPECT_EQ(EncodeBmp24(makeFrame(5, 5, 1, QImage::Format_ARGB32))[28], 24);
}

TEST(FrameCodecs, GifPaletteHoldsStaticColoursAndNearestEntries) {
  const QString dir = NewTestDir();
  // Few colours: every pixel comes back exactly.
  QImage few(40, 30, QImage::Format_RGB888);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) few.setPixel(x, y, x < 20 ? qRgb(12, 200, 99) : (y < 15 ? qRgb(250, 3, 77) : qRgb(0, 0, 0)));
  WriteFileData(dir + "/few.gif", EncodeGif(few));
  QSize size;
  EXPECT_TRUE(decodeRgb(dir + "/few.gif", &size) == rgbOf(few));
  EXPECT_EQ(size, QSize(40, 30));

  // Many colours: the palette is 256 entries with the 20 static colours, and every pixel
  // is the entry nearest to its original.
  const QImage many = makeFrame(120, 90, 2, QImage::Format_RGB32);
  const QByteArray gif = EncodeGif(many);
  WriteFileData(dir + "/many.gif", gif);
  ASSERT_GE(gif.size(), 13 + 768);
  EXPECT_EQ(gif.left(6), "GIF89a");
  EXPECT_EQ(uchar(gif[10]) & 0x87, 0x87);  // global table of 256 entries
  std::vector<QRgb> pal;
  for (int k = 0; k < 256; ++k) pal.push_back(qRgb(uchar(gif[13 + 3 * k]), uchar(gif[14 + 3 * k]), uchar(gif[15 + 3 * k])));
  for (uint32_t c : StaticSystemColors()) EXPECT_NE(std::find(pal.begin(), pal.end(), QRgb(0xFF000000u | c)), pal.end()) << std::hex << c;
  const QByteArray rgb = decodeRgb(dir + "/many.gif", &size);
  ASSERT_EQ(size, QSize(120, 90));
  std::set<QRgb> used;
  int wrong = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      const char* p = rgb.constData() + 3 * (y * 120 + x);
      const QRgb got = qRgb(uchar(p[0]), uchar(p[1]), uchar(p[2]));
      used.insert(got);
      const QRgb o = many.pixel(x, y);
      auto dist = [&](QRgb c) {
        const int dr = qRed(c) - qRed(o), dg = qGreen(c) - qGreen(o), db = qBlue(c) - qBlue(o);
        return dr * dr + dg * dg + db * db;
      };
      int best = INT32_MAX;
      for (QRgb c : pal) best = std::min(best, dist(c));
      if (dist(got) != best) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(used.size(), 256u);
  EXPECT_GT(used.size(), 100u);  // the computed colours are really used
}

TEST(FrameExport, FailureEndsTheRunAtThatFrame) {
  struct Case {
    const char* what;
    std::function<QString(const QString& dir)> prepare;  // returns the folder to export to
  } cases[] = {
      {"missing folder", [](const QString& dir) { return dir + "/no/such/folder"; }},
      {"folder below a regular file",
       [](const QString& dir) {
         QFile f(dir + "/plain");
         f.open(QIODevice::WriteOnly);
         return dir + "/plain";
       }},
  };
  for (const Case& c : cases) {
    const QString dir = NewTestDir();
    const QString folder = c.prepare(dir);
    try {
      ExportFrameFiles({frames(3), folder, QStringLiteral("m"), 1, TFrameFileFormat::Png, 90, false, {}, false, {}});
      ADD_FAILURE() << c.what << ": no error";
    } catch (const KcError& e) {
      EXPECT_TRUE(e.Text.contains(folder + "/m001.png")) << e.Text.toStdString();
    }
  }

  // A folder in place of the third file's name: the first two stay, the fourth is not written.
  {
    const QString dir = NewTestDir();
    QDir().mkpath(dir + "/m003.jpg");
    std::vector<qsizetype> steps;
    try {
      ExportFrameFiles({frames(5), dir, QStringLiteral("m"), 1, TFrameFileFormat::Jpg, 90, false, {}, false, {}}, [&](qsizetype i) { steps.push_back(i); });
      ADD_FAILURE() << "no error";
    } catch (const KcError& e) {
      EXPECT_TRUE(e.Text.contains("m003.jpg")) << e.Text.toStdString();
    }
    EXPECT_EQ(listDir(dir), QStringList({"m001.jpg", "m002.jpg"}));
    EXPECT_EQ(steps.back(), 2);
  }

  // The flush to the disk fails at the second file: the system's reason is named, the
  // earlier file of that name stays, nothing is left beside the files.
  {
    const QString dir = NewTestDir();
    QFile old(dir + "/m002.bmp");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    int calls = 0;
    const auto writer = [&](const QString& path, const QByteArray& data) {
      if (++calls == 2) {
        TFailingSync failing(EIO);
        return WriteFileData(path, data);
      }
      WriteFileData(path, data);
    };
    try {
      ExportFrameFiles({frames(4, 64, 64), dir, QStringLiteral("m"), 1, TFrameFileFormat::Bmp, 90, false, {}, false, {}}, {}, writer);
      ADD_FAILURE() << "no error";
    } catch (const KcError& e) {
      EXPECT_EQ(e.Text, "Cannot write the file " + dir + "/m002.bmp: Input/output error.");
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"m001.bmp", "m002.bmp"}));
    QFile back(dir + "/m002.bmp");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "old");
  }

  // A codec error: a frame without a picture.
  {
    const QString dir = NewTestDir();
    QList<QImage> list = frames(3);
    list[1] = QImage();
    EXPECT_THROW(ExportFrameFiles({list, dir, QStringLiteral("m"), 1, TFrameFileFormat::Gif, 90, false, {}, false, {}}), KcError);
    EXPECT_EQ(listDir(dir), QStringList({"m001.gif"}));
  }
}

TEST(ExportFrameFiles, FullDiskNamesTheReasonAndKeepsTheEarlierFiles) {
  // A real full disk: room for a few of the files and no more.
  TSmallFileSystem fs(256 * 1024);
  if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
  std::vector<qsizetype> steps;
  qsizetype written = 0;
  try {
    written = ExportFrameFiles({frames(20, 160, 120), fs.Path(), QStringLiteral("m"), 1, TFrameFileFormat::Bmp, 90, false, {}, false, {}},
                               [&](qsizetype i) { steps.push_back(i); });
    ADD_FAILURE() << "no error after " << written << " files";
  } catch (const KcError& e) {
    ASSERT_FALSE(steps.empty());
    const QString failed = fs.Path() + "/m" + FrameNumberText(steps.back() + 1, 20) + ".bmp";
    EXPECT_EQ(e.Text, "Cannot write the file " + failed + ": No space left on device.");
  }
  // The files before the failing one are whole; nothing else is there.
  QStringList expected;
  for (qsizetype i = 0; i < steps.back(); ++i) expected << "m" + FrameNumberText(i + 1, 20) + ".bmp";
  EXPECT_EQ(QDir(fs.Path()).entryList(QDir::Files | QDir::Hidden), expected);
  EXPECT_GE(expected.size(), 2);
  for (const QString& f : expected) EXPECT_EQ(QFileInfo(fs.Path() + "/" + f).size(), 54 + 160 * 120 * 3) << f.toStdString();
}
