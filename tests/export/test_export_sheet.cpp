// The contact sheet: cell and sheet arithmetic, composition, file names and the writer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "app/errors.h"
#include "export/sheet_layout.h"
#include "support/testenv.h"

namespace {
// A frame of one colour, so each cell can be told by its colour.
QImage solid(int w, int h, QRgb c, QImage::Format f = QImage::Format_RGB888) {
  // The constructor leaves the pixels uninitialised, so the fill is what gives them a defined
  // value.
  QImage img(w, h, f);
  img.fill(c);
  return img;
}
// Red grows by 11 a frame, which keeps the colours distinct for the indexes used here: frame 0 is
// (10, 200, 0), frame 19 is (219, 67, 116). Green stays at 200 or below, so a frame is not
// mistaken for the white sheet background. From index 23 on, red would pass 255 and wrap.
QRgb colourOf(int i) { return qRgb(10 + 11 * i, 200 - 7 * i, (60 * i) & 255); }
QList<QImage> colourFrames(int n, int w = 640, int h = 480) {
  QList<QImage> out;
  for (int i = 0; i < n; ++i) out << solid(w, h, colourOf(i));
  return out;
}
}  // namespace

TEST(SheetLayout, DefaultsFor640x480And1280x720) {
  // The arguments run rows, columns, sheet width, margin, frame width, frame height. Five margins
  // of 5 leave 575 pixels for four cells, so each is 143 wide with 3 left over. The height follows
  // the frame's shape and is cut down: 143 * 480 / 640 = 107.25 gives 107, and the sheet is 4 *
  // 107 + 25 = 453 high.
  const TSheetLayout a = ComputeSheetLayout(4, 4, 600, 5, 640, 480);
  EXPECT_EQ(a.CellWidth, 143);
  EXPECT_EQ(a.CellHeight, 107);
  EXPECT_EQ(QSize(a.SheetWidth, a.SheetHeight), QSize(600, 453));
  // A QRect built from two points includes both corners, so 5 to 147 is 143 pixels. The next cell
  // starts at 147 + 1 + 5 = 153.
  EXPECT_EQ(a.Cell(0), QRect(QPoint(5, 5), QPoint(147, 111)));      // (5, 5)-(148, 112), edges excluded
  EXPECT_EQ(a.Cell(1), QRect(QPoint(153, 5), QPoint(295, 111)));
  EXPECT_EQ(a.Cell(15), QRect(QPoint(449, 341), QPoint(591, 447)));
  // The 3 pixels that the division leaves over go to the right margin, 5 + 3 = 8, instead of
  // widening a cell.
  EXPECT_EQ(a.SheetWidth - (a.Cell(3).right() + 1), 8);   // right margin
  EXPECT_EQ(a.SheetHeight - (a.Cell(15).bottom() + 1), 5);  // bottom margin

  const TSheetLayout b = ComputeSheetLayout(4, 4, 600, 5, 1280, 720);
  // 143 * 720 / 1280 = 80.4, cut down to 80; the sheet is then 4 * 80 + 25 = 345 high.
  EXPECT_EQ(QSize(b.CellWidth, b.CellHeight), QSize(143, 80));
  EXPECT_EQ(QSize(b.SheetWidth, b.SheetHeight), QSize(600, 345));
}

TEST(SheetLayout, SettingsWithoutAPictureAreRefused) {
  struct Case {
    int rows, columns, width;
    const char* says;
  } cases[] = {
      {4, 0, 600, "columns"},
      {0, 4, 600, "rows"},
      {4, 4, 32, "at least 33 pixels"},  // 5 margins of 5 and four cells 2 x 1
      {4, 4, 25, "image width is too small"},
      {4, 4, -3, "image width is too small"},
      {40000, 4, 600, "too large"},  // a sheet taller than a JPEG can be
  };
  // Each refusal must come as a KcError whose text contains the given fragment and ends as a
  // sentence. ADD_FAILURE is reached only when nothing was thrown, and it doesn't stop the loop,
  // so the remaining cases still run.
  for (const Case& c : cases) {
    try {
      ComputeSheetLayout(c.rows, c.columns, c.width, 5, 640, 480);
      ADD_FAILURE() << c.rows << "x" << c.columns << " width " << c.width;
    } catch (const KcError& e) {
      EXPECT_TRUE(e.Text.contains(QLatin1String(c.says))) << e.Text.toStdString();
      EXPECT_TRUE(e.Text.endsWith(QLatin1Char('.'))) << e.Text.toStdString();
    }
  }
  // This is the accepted side of the width limit. At 33 the cells are (33 - 25) / 4 = 2 wide and 2
  // * 480 / 640 = 1.5, so 1 high; at 32 they would be 1 wide and 0 high.
  EXPECT_EQ(ComputeSheetLayout(4, 4, 33, 5, 640, 480).CellHeight, 1);
}

TEST(SheetCompose, TwentyFramesOnFourByFourAndNearestCells) {
  const TSheetLayout l = ComputeSheetLayout(4, 4, 600, 5, 640, 480);
  std::vector<int> steps;
  const QImage sheet = ComposeSheet(l, colourFrames(20), [&](int i) { steps.push_back(i); });
  ASSERT_EQ(sheet.size(), QSize(600, 453));
  EXPECT_EQ(sheet.format(), QImage::Format_RGB888);
  // The step callback runs for all twenty frames, also for the four that have no cell, so its last
  // index is 19 and not 15.
  EXPECT_EQ(steps.size(), 20u);
  EXPECT_EQ(steps.back(), 19);
  for (int i = 0; i < 16; ++i) {
    const QRect c = l.Cell(i);
    // Both corners are inside the cell because QRect's right and bottom are inclusive. One pixel
    // further has to be white, which catches a picture drawn one pixel too large or shifted.
    EXPECT_EQ(sheet.pixel(c.topLeft()), colourOf(i)) << i;
    EXPECT_EQ(sheet.pixel(c.bottomRight()), colourOf(i)) << i;
    EXPECT_EQ(sheet.pixel(c.right() + 1, c.top()), qRgb(255, 255, 255)) << i;
    EXPECT_EQ(sheet.pixel(c.left(), c.bottom() + 1), qRgb(255, 255, 255)) << i;
  }
  // Frames 17 to 20 are nowhere on the sheet.
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      for (int i = 16; i < 20; ++i) ASSERT_NE(sheet.pixel(x, y), colourOf(i));

  // Nearest-neighbour sampling, from 24- and 32-bit frames of any size: a 2 x 2 checker
  // gives four solid quarters, no blended pixel.
  for (QImage::Format f : {QImage::Format_RGB888, QImage::Format_RGB32}) {
    // At 24 bits a row of two pixels takes 6 bytes but QImage pads it to 8, so sampling has to
    // step by the real line length and not by width * 3.
    QImage checker(2, 2, f);
    checker.setPixel(0, 0, qRgb(255, 0, 0)); checker.setPixel(1, 0, qRgb(0, 255, 0));
    checker.setPixel(0, 1, qRgb(0, 0, 255)); checker.setPixel(1, 1, qRgb(0, 0, 0));
    const QImage s = ComposeSheet(l, {checker});
    const QRect c = l.Cell(0);  // 143 x 107: columns 0..71 and rows 0..53 come from the first pixel
    // The source column is x * 2 / 143 cut down: 71 gives 142 / 143 = 0 and 72 gives 144 / 143 =
    // 1. For rows, 53 * 2 / 107 is 0 and 54 * 2 / 107 is 1. The four checks sit right at those
    // borders, where a different rounding would show.
    EXPECT_EQ(s.pixel(c.left() + 71, c.top() + 53), qRgb(255, 0, 0));
    EXPECT_EQ(s.pixel(c.left() + 72, c.top() + 53), qRgb(0, 255, 0));
    EXPECT_EQ(s.pixel(c.left() + 71, c.top() + 54), qRgb(0, 0, 255));
    EXPECT_EQ(s.pixel(c.right(), c.bottom()), qRgb(0, 0, 0));
  }
}

TEST(SheetCompose, ThreeFramesKeepTheFullSheet) {
  const TSheetLayout l = ComputeSheetLayout(4, 4, 600, 5, 1280, 720);
  const QImage sheet = ComposeSheet(l, colourFrames(3, 1280, 720));
  // The height comes from the four rows asked for, not from the single row that three frames fill.
  EXPECT_EQ(sheet.size(), QSize(600, 345));
  int white = 0;
  for (int i = 0; i < 16; ++i) {
    const QRect c = l.Cell(i);
    const bool isWhite = sheet.pixel(c.center()) == qRgb(255, 255, 255);
    white += isWhite;
    // The frame colours are not white, so a white centre means an empty cell; the cells fill from
    // index 0 without gaps.
    EXPECT_EQ(isWhite, i >= 3) << i;
  }
  EXPECT_EQ(white, 13);
}

TEST(SheetLabels, LayoutFiguresTextsAndRows) {
  // Defaults with labels: the cells keep 143 x 107; a 20-pixel header line and its margin
  // come on top, a 15-pixel band under every cell.
  const TSheetLayout l = ComputeSheetLayout(4, 4, 600, 5, 640, 480, true);
  EXPECT_EQ(QSize(l.CellWidth, l.CellHeight), QSize(143, 107));
  EXPECT_EQ(QSize(l.SheetWidth, l.SheetHeight), QSize(600, 538));
  EXPECT_EQ(l.HeaderRect(), QRect(5, 5, 590, 20));
  // The header occupies rows 5 to 24 and another margin of 5 follows, so the first cell starts at
  // 30.
  EXPECT_EQ(l.Cell(0), QRect(5, 30, 143, 107));
  EXPECT_EQ(l.LabelRect(0), QRect(5, 137, 143, 15));
  EXPECT_EQ(l.Cell(1), QRect(153, 30, 143, 107));
  // A row of cells now takes 107 + 15 + 5 = 127 pixels, so the second starts at 30 + 127 = 157 and
  // the fourth at 30 + 3 * 127 = 411.
  EXPECT_EQ(l.Cell(4), QRect(5, 157, 143, 107));
  EXPECT_EQ(l.Cell(15), QRect(449, 411, 143, 107));
  EXPECT_EQ(l.LabelRect(15), QRect(449, 518, 143, 15));
  EXPECT_EQ(l.SheetHeight - (l.LabelRect(15).bottom() + 1), 5);  // bottom margin
  // Without labels nothing moves.
  const TSheetLayout plain = ComputeSheetLayout(4, 4, 600, 5, 640, 480, false);
  EXPECT_EQ(plain.SheetHeight, 453);
  EXPECT_EQ(plain.Cell(15), QRect(449, 341, 143, 107));
  EXPECT_TRUE(plain.LabelRect(0).isNull());
  EXPECT_TRUE(plain.HeaderRect().isNull());

  // Durations are in microseconds: 83456000 is 83.456 seconds. An empty name, a negative duration
  // or a 0 x 0 size drops its part together with the separator, so no stray spaces remain.
  EXPECT_EQ(SheetHeaderText("movie.avi", 83456000, 640, 480), "movie.avi   Duration 01:23.456   640 x 480");
  EXPECT_EQ(SheetHeaderText("movie.avi", -1, 640, 480), "movie.avi   640 x 480");
  // 3723004000 doesn't fit a signed 32-bit integer, so this also needs a 64-bit time. The hours
  // appear here because the time is past one hour.
  EXPECT_EQ(SheetHeaderText("", 3723004000, 0, 0), "Duration 01:02:03.004");
  // Microseconds below a full millisecond are cut off, not rounded: 62.345999 s stays at .345.
  EXPECT_EQ(SheetTimeText(62345999), "01:02.345");
  EXPECT_EQ(SheetTimeText(-1), "");

  // Rows are the frames divided by the columns, rounded up, with at least one: 17 / 4 gives 5 and
  // 0 / 4 gives 1. The last figure assumes a sheet of four rows, so 17 frames on 16 cells leave
  // out 1. Zero columns must not divide by zero: they give one row and no cells, so all 5 frames
  // are left out.
  struct Rows { qsizetype n; int columns, rows, leftOutOf4; } rows[] = {
      {20, 4, 5, 4}, {17, 4, 5, 1}, {16, 4, 4, 0}, {3, 4, 1, 0}, {0, 4, 1, 0}, {5, 0, 1, 5}};
  for (const Rows& r : rows) {
    EXPECT_EQ(SheetRowsForFrames(r.n, r.columns), r.rows) << r.n << "/" << r.columns;
    EXPECT_EQ(SheetFramesLeftOut(r.n, 4, r.columns), r.leftOutOf4) << r.n << "/" << r.columns;
  }
}

TEST(SheetLabels, TimesUnderTheCellsAndTheHeaderOnlyWhenOn) {
  const QList<QImage> frames = colourFrames(3);
  TSheetLabels labels;
  labels.Header = "movie.avi   Duration 01:23.456   640 x 480";
  labels.Times = {"01:02.345", "", "01:02:03.004"};
  // Off: the sheet is the plain one, texts or not.
  const TSheetLayout plain = ComputeSheetLayout(4, 4, 600, 5, 640, 480);
  // The labels carry texts here but On still has its default, so the texts alone must not change a
  // pixel.
  EXPECT_EQ(ComposeSheet(plain, frames, {}, labels), ComposeSheet(plain, frames));

  labels.On = true;
  const TSheetLayout l = ComputeSheetLayout(4, 4, 600, 5, 640, 480, true);
  const QImage sheet = ComposeSheet(l, frames, {}, labels);
  ASSERT_EQ(sheet.size(), QSize(600, 538));
  const QRgb white = qRgb(255, 255, 255);
  // Ink and anti-aliased edges (grey levels between the text colour and white) in a rectangle.
  const auto ink = [&](const QRect& r, int* greys = nullptr) {
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const int v = qGray(sheet.pixel(x, y));
        // Dark pixels count as ink. The grey range from 61 to 239 overlaps it, so one pixel can
        // count in both; the grey count is added to the caller's variable, which therefore has to
        // start at 0.
        dark += v < 128;
        if (greys && v > 60 && v < 240) ++*greys;
      }
    return dark;
  };
  int greys = 0;
  EXPECT_GT(ink(l.HeaderRect()), 50);
  EXPECT_GT(ink(l.LabelRect(0), &greys), 10);
  EXPECT_GT(greys, 0) << "the small font is drawn anti-aliased";
  EXPECT_EQ(ink(l.LabelRect(1)), 0) << "a frame without a time has no label";
  EXPECT_GT(ink(l.LabelRect(2)), ink(l.LabelRect(0))) << "the longer time past the first hour";
  // Cell 3 has neither a frame nor a time, so its band stays empty as well.
  EXPECT_EQ(ink(l.LabelRect(3)), 0);
  for (int i = 0; i < 3; ++i) {
    const QRect c = l.Cell(i);
    // The corners still show the frame's colour, so the label lies below the picture and not over
    // it.
    EXPECT_EQ(sheet.pixel(c.topLeft()), colourOf(i)) << i;
    EXPECT_EQ(sheet.pixel(c.bottomRight()), colourOf(i)) << i;
  }
  // The texts stay in their bands: the margins around them are white.
  for (int x = 0; x < 600; ++x) {
    // These rows are 0 and 4 in the top margin, 29 between header and cells, and 152 and 156, the
    // first and last row of the gap between two rows of cells. They are checked across the full
    // sheet width.
    for (int y : {0, 4, l.Cell(0).top() - 1, l.LabelRect(0).bottom() + 1, l.Cell(4).top() - 1})
      ASSERT_EQ(sheet.pixel(x, y), white) << x << "," << y;
  }
}

TEST(SheetFile, NamesAndFormats) {
  // The name's own extension wins over the filter; without a known one the filter's is added.
  const struct {
    const char* chosen;
    TSheetFormat filter;
    const char* name;
    TSheetFormat format;
  } names[] = {
      {"/d/Sheet.JPG", TSheetFormat::Jpeg, "/d/Sheet.JPG", TSheetFormat::Jpeg},
      {"/d/sheet", TSheetFormat::Bmp, "/d/sheet.bmp", TSheetFormat::Bmp},
      {"/d/sheet", TSheetFormat::Png, "/d/sheet.png", TSheetFormat::Png},
      {"/d/sheet.jpeg", TSheetFormat::Bmp, "/d/sheet.jpeg", TSheetFormat::Jpeg},
      {"/d/sheet.jpg", TSheetFormat::Bmp, "/d/sheet.jpg", TSheetFormat::Jpeg},
      {"/d/sheet.PNG", TSheetFormat::Jpeg, "/d/sheet.PNG", TSheetFormat::Png},
      {"/d/sheet.Bmp", TSheetFormat::Png, "/d/sheet.Bmp", TSheetFormat::Bmp},
      {"/d/sheet.gif", TSheetFormat::Jpeg, "/d/sheet.gif.jpg", TSheetFormat::Jpeg},
      {"/d/sheet.", TSheetFormat::Jpeg, "/d/sheet..jpg", TSheetFormat::Jpeg},
      {"/d.png/sheet", TSheetFormat::Jpeg, "/d.png/sheet.jpg", TSheetFormat::Jpeg},
  };
  // The extension is matched without regard to case and the name keeps its spelling. An unknown
  // ending such as .gif is kept and the filter's is appended, and a dot in a folder name doesn't
  // count as an extension.
  for (const auto& c : names) {
    const TSheetFile f = SheetFileFor(QString::fromLatin1(c.chosen), c.filter);
    EXPECT_EQ(f.FileName, QString::fromLatin1(c.name)) << c.chosen;
    EXPECT_EQ(int(f.Format), int(c.format)) << c.chosen;
  }

  const QString dir = NewTestDir();
  const QList<QImage> frames = colourFrames(5);
  SaveContactSheet(frames, 4, 4, 600, 5, 640, 480, dir + "/Sheet.JPG", TSheetFormat::Jpeg);
  SaveContactSheet(frames, 4, 4, 600, 5, 640, 480, dir + "/sheet.bmp", TSheetFormat::Bmp);
  SaveContactSheet(frames, 4, 4, 600, 5, 640, 480, dir + "/sheet.png", TSheetFormat::Png);
  QByteArray info;
  ASSERT_EQ(RunProgram("identify", {"-format", "%m %w %h|", dir + "/sheet.png"}, &info), 0);
  EXPECT_EQ(info, "PNG 600 453|");
  // QImage's comparison also looks at the pixel format, and the loader may choose another than the
  // sheet's RGB888, so the picture is converted first.
  EXPECT_EQ(QImage(dir + "/sheet.png").convertToFormat(QImage::Format_RGB888),
            ComposeSheet(ComputeSheetLayout(4, 4, 600, 5, 640, 480), frames)) << "PNG keeps every pixel";
  ASSERT_EQ(RunProgram("identify", {"-format", "%m %w %h %Q|", dir + "/Sheet.JPG"}, &info), 0);
  EXPECT_EQ(info, "JPEG 600 453 90|");
  ASSERT_EQ(RunProgram("identify", {"-format", "%m %w %h %z|", dir + "/sheet.bmp"}, &info), 0);
  EXPECT_EQ(info, "BMP3 600 453 8|");  // 8 bits a channel, three channels
  QFile bmp(dir + "/sheet.bmp");
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  // Byte 28 is the low byte of the bits-per-pixel field: 14 bytes of file header, then offset 14
  // in the info header. 24 means that no alpha byte is stored.
  EXPECT_EQ(uchar(bmp.read(30)[28]), 24);

  // A strip without a frame size takes the first frame's; bad settings write nothing.
  SaveContactSheet(frames, 2, 2, 300, 5, 0, 0, dir + "/nosize.bmp", TSheetFormat::Bmp);
  ASSERT_EQ(RunProgram("identify", {"-format", "%w %h", dir + "/nosize.bmp"}, &info), 0);
  EXPECT_EQ(info, "300 227");  // cells 142 x 106
  EXPECT_THROW(SaveContactSheet(frames, 4, 0, 600, 5, 640, 480, dir + "/bad.jpg", TSheetFormat::Jpeg), KcError);
  EXPECT_FALSE(QFileInfo::exists(dir + "/bad.jpg"));
  // A writing failure is reported with the file's name.
  try {
    // The path uses the existing file sheet.bmp as a folder, so opening fails whatever rights the
    // test runs with.
    SaveContactSheet(frames, 4, 4, 600, 5, 640, 480, dir + "/sheet.bmp/x.jpg", TSheetFormat::Jpeg);
    ADD_FAILURE();
  } catch (const KcError& e) {
    EXPECT_TRUE(e.Text.contains("x.jpg")) << e.Text.toStdString();
  }
}
