// The text watermark (panel defaults, layout, tiling, anti-aliasing) and the picture
// watermark merge and its record.
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <gtest/gtest.h>

#include <set>

#include "editor/BatchReplay.h"
#include "editor/Watermark.h"
#include "controls/VLImgBtn.h"
#include "editor/watermark_panels.h"
#include "support/testenv.h"
#include "wm_fixture.h"

namespace {

// Follows watermark settings from the panel's widgets through TTextWMParams to the pixels drawn
// and the XML attributes recorded, so preview, drawing and record are held to one set of values.
// The drawing tests keep an untouched base picture, draw on a copy and compare the two, which
// shows where ink landed and that the rest stayed as it was. Text sizes are measured at run time,
// since fonts differ between machines, while TextWMLayout takes the size as an argument and can be
// checked to the exact pixel.
const QRgb kGrey = qRgb(128, 128, 128);

// The frame is declared before the panel because the panel's constructor takes its address; in the
// reverse order of destruction the panel also goes first. The counter is connected in SetUp, so
// only signals sent after construction are counted.
struct TPanelFixture : ::testing::Test {
  QFrame frame;
  TTextWMPanel panel{&frame};
  int previews = 0;
  void SetUp() override {
    QObject::connect(&panel, &TTextWMPanel::PreviewNeeded, [this] { ++previews; });
  }
};

// The recorders add their element under the document's root, so an empty QDomDocument would not
// do: the tests look for the record as a child of documentElement().
QDomDocument NewDoc() {
  QDomDocument d;
  d.appendChild(d.createElement(QStringLiteral("Action")));
  return d;
}

}  // namespace

TEST_F(TPanelFixture, DefaultsDrawSampleTextCentredInRedAt180) {
  panel.FillFonts({QStringLiteral("DejaVu Sans"), QStringLiteral("tahoma")});
  // The match is case-sensitive: "tahoma" is in the list and still leaves the combo box without a
  // selection, which Params() then reports as an empty font name.
  EXPECT_EQ(panel.ComboBoxFonts->currentIndex(), -1) << "only an exact \"Tahoma\" is selected";
  EXPECT_EQ(panel.ComboBoxFontSize->count(), 29);
  EXPECT_EQ(panel.LabelTrans->text(), QStringLiteral("180"));

  const TTextWMParams p = panel.Params();
  EXPECT_EQ(p.Text, QStringLiteral("Sample Text"));
  EXPECT_TRUE(p.FontName.isEmpty());
  EXPECT_EQ(p.FontSize, 16);
  // The slider's opacity is the top byte of the colour: 180 is 0xB4, followed by FF0000 for red.
  EXPECT_EQ(p.FontColor, 0xB4FF0000u);
  EXPECT_FALSE(p.Tile || p.Bold || p.Italic || p.UnderLine || p.StrikeOut);
  for (int k = 0; k < TextWMPosCount; ++k) EXPECT_EQ(p.Pos[size_t(k)], k == PosMM) << k;

  const QImage tmp = Plain(400, 300, kGrey);
  const QImage shown = panel.RenderTextPreview(tmp);
  const QSize ext = TextWMExtent(TextWMFont(p), p.Text);
  // Guards the checks below: with no usable font the extent could be close to nothing and the
  // comparison of boxes would say little.
  ASSERT_GT(ext.width(), 40);
  const QRect ink = ChangedBox(tmp, shown);
  ASSERT_FALSE(ink.isNull());
  // Inside the text's box at ((W - tw) div 2, (H - th) div 2), and centred on the picture.
  const QRect textBox((400 - ext.width()) / 2, (300 - ext.height()) / 2, ext.width() + 1, ext.height() + 1);
  EXPECT_TRUE(textBox.contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  // The picture is 400 x 300, so its centre is (200, 150). The tolerances allow for glyphs that do
  // not fill the measured box evenly.
  EXPECT_NEAR(ink.center().x(), 200, 4);
  EXPECT_NEAR(ink.center().y(), 150, 6);
  // Full ink is red blended at 180 over the grey; nothing is redder, nothing else changes hue.
  const QRgb full = qRgb(Blend255(128, 255, 180), Blend255(128, 0, 180), Blend255(128, 0, 180));
  int fullCount = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) {
      const QRgb c = shown.pixel(x, y);
      EXPECT_GE(qRed(c), 128);
      EXPECT_LE(qRed(c), qRed(full));
      // The base is grey and the ink pure red, so green and blue fall together from 128 to about
      // 38 while red rises to about 218. An edge pixel lies between these ends.
      EXPECT_EQ(qGreen(c), qBlue(c));
      if ((c & 0xFFFFFF) == (full & 0xFFFFFF)) ++fullCount;
    }
  // Without this count, text drawn too faintly would pass the range checks above.
  EXPECT_GT(fullCount, 20);
  EXPECT_TRUE(SamePixels(tmp, Plain(400, 300, kGrey))) << "the preview never writes into the saved picture";

  // A second call must leave only the new names to choose from: index 1 is the first "Tahoma" of
  // this list, and its duplicate does not move the selection.
  panel.FillFonts({QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Tahoma")});
  EXPECT_EQ(panel.ComboBoxFonts->currentIndex(), 1);
  EXPECT_EQ(panel.Params().FontName, QStringLiteral("Tahoma"));
}

TEST_F(TPanelFixture, EveryChangeAsksForAPreviewAndTileReleasesThePositions) {
  panel.EditText->setText(QStringLiteral("abc"));
  panel.ComboBoxFontSize->setCurrentText(QStringLiteral("30"));
  panel.ColorBox->setCurrentText(QStringLiteral("Blue"));
  panel.TrackBarTrans->setValue(99);
  EXPECT_EQ(panel.LabelTrans->text(), QStringLiteral("99"));
  panel.CheckBoxItalic->click();
  LeftClick(panel.BtnTR);
  // One preview for each of the six changes: text, size, colour, opacity, italic and position. A
  // control that signalled twice would make the count too high.
  EXPECT_EQ(previews, 6);
  TTextWMParams p = panel.Params();
  EXPECT_EQ(p.FontSize, 30);
  // 99 is 0x63, in the alpha byte above plain blue.
  EXPECT_EQ(p.FontColor, 0x630000FFu);
  // Positions are independent switches: pressing top right leaves the default middle one down, so
  // both copies would be drawn.
  EXPECT_TRUE(p.Italic && p.Pos[PosTR] && p.Pos[PosMM]);

  panel.CheckBoxTile->click();
  EXPECT_EQ(previews, 7);
  p = panel.Params();
  EXPECT_TRUE(p.Tile);
  // Tiling and positions exclude each other here; ticking Tile lets go of both buttons that were
  // down.
  for (bool b : p.Pos) EXPECT_FALSE(b);
  panel.CheckBoxTile->click();  // unticking presses nothing again: nothing is drawn
  p = panel.Params();
  EXPECT_FALSE(p.Tile);
  const QImage tmp = Plain(200, 100, kGrey);
  // With neither a tile nor a position there is no place to put a copy, so the render equals its
  // input although the text is "abc".
  EXPECT_TRUE(SamePixels(panel.RenderTextPreview(tmp), tmp));
  // ... and OK still records the action, with every position up.
  QDomDocument doc = NewDoc();
  RecordTextWM(doc, p);
  const QDomElement e = doc.documentElement().firstChildElement();
  EXPECT_EQ(e.tagName(), QStringLiteral("TextWM"));
  EXPECT_EQ(e.attribute(QStringLiteral("Active")), QStringLiteral("yes"));
  EXPECT_EQ(e.attribute(QStringLiteral("PosMM")), QStringLiteral("false"));
  EXPECT_EQ(e.attribute(QStringLiteral("Tile")), QStringLiteral("false"));
  // Comparing the whole struct covers the fields that have no attribute check of their own above.
  EXPECT_EQ(ReadTextWM(e), p);
  // The position buttons latch: a click presses one, the next click releases it.
  LeftClick(panel.BtnBL);
  EXPECT_TRUE(panel.Params().Pos[PosBL]);
  LeftClick(panel.BtnBL);
  EXPECT_FALSE(panel.Params().Pos[PosBL]);
}

// Right and bottom positions keep a 2-pixel margin: 640 - 100 - 2 = 538 and 480 - 20 - 2 = 458.
// Left and top have none, and the middle is (640 - 100) div 2 = 270 by (480 - 20) div 2 = 230.
TEST(TextWMLayout, NinePositionsAndTheTilingRule) {
  struct TCase { TTextWMPos pos; int x, y; } cases[] = {
      {PosTL, 0, 0},     {PosTM, 270, 0},     {PosTR, 538, 0},     {PosML, 0, 230},   {PosMM, 270, 230},
      {PosMR, 538, 230}, {PosBL, 0, 458},     {PosBM, 270, 458},   {PosBR, 538, 458},
  };
  for (const TCase& c : cases) {
    std::array<bool, TextWMPosCount> pos{};
    pos[c.pos] = true;
    const auto pts = TextWMLayout(640, 480, 100, 20, false, pos);
    ASSERT_EQ(pts.size(), 1u) << c.pos;
    EXPECT_EQ(pts[0], QPoint(c.x, c.y)) << c.pos;
  }
  // Odd differences truncate: (641 - 100) div 2 = 270.
  std::array<bool, TextWMPosCount> mm{};
  mm[PosMM] = true;
  EXPECT_EQ(TextWMLayout(641, 481, 100, 20, false, mm).at(0), QPoint(270, 230));

  // Tiling: columns 0 .. W div tw at tw + 15 apart, the last one outside the picture.
  const auto tiles = TextWMLayout(640, 40, 100, 20, true, mm);
  // Columns and rows are gathered apart; 7 distinct x, 3 distinct y and 21 points together prove a
  // full grid with no copy laid twice. Rows follow the same rule as columns: 40 div 20 = 2 gives
  // rows 0 to 2 at 20 + 15 = 35 apart. The middle position passed in adds nothing while tiling.
  std::set<int> xs, ys;
  for (const QPoint& p : tiles) { xs.insert(p.x()); ys.insert(p.y()); }
  EXPECT_EQ(xs, (std::set<int>{0, 115, 230, 345, 460, 575, 690}));
  EXPECT_EQ(ys, (std::set<int>{0, 35, 70}));
  EXPECT_EQ(tiles.size(), 21u);
  // The column count divides by the text width, so a width of 0 has to be handled before that
  // division.
  EXPECT_TRUE(TextWMLayout(640, 480, 0, 20, true, mm).empty()) << "an empty text has no copies";
}

TEST(TextWatermark, TiledTextLandsOnItsColumnsAndIsClipped) {
  TTextWMParams p;
  p.Text = QStringLiteral("WWWW");
  p.Tile = true;
  p.FontColor = 0xFF000000u;
  const int tw = TextWMExtent(TextWMFont(p), p.Text).width();
  ASSERT_GT(tw, 10);
  const QImage white = Plain(640, 60, qRgb(255, 255, 255));
  QImage img = white;
  DrawTextWatermark(img, p);  // clipped: the copies past the right edge must not crash
  // Visits the columns that start inside the picture. The strip is cut at the right edge, as
  // QImage::copy would fill the area beyond it: with tw = 60 the step is 75, and the last column
  // starts at 600 and is compared over 40 pixels.
  for (int i = 0; i * (tw + 15) < 640; ++i) {
    const int x0 = i * (tw + 15);
    const QRect col = ChangedBox(white.copy(x0, 0, std::min(tw, 640 - x0), 60), img.copy(x0, 0, std::min(tw, 640 - x0), 60));
    EXPECT_FALSE(col.isNull()) << "column " << i;
  }
  // The 15-pixel gaps hold no ink.
  for (int i = 0; i * (tw + 15) + tw + 15 <= 640; ++i) {
    // The gap runs from tw to tw + 14 after the column's start. The 12 pixels tested leave out 2
    // on the left and 1 on the right, where a glyph may overhang its measured width.
    const int g = i * (tw + 15) + tw + 2;
    EXPECT_TRUE(ChangedBox(white.copy(g, 0, 12, 60), img.copy(g, 0, 12, 60)).isNull()) << "gap " << i;
  }
}

TEST(TextWatermark, LevelOneAntiAliasingAndOneCopyPerPosition) {
  TTextWMParams p;
  p.Text = QStringLiteral("Kinoclip");
  p.FontSize = 20;
  p.Pos.fill(true);
  const TTextWMRenderer r(p);
  // Coverage is the mean of 2 x 2 ink-or-not pixels: five levels only, and the edges use them.
  std::set<int> levels;
  for (int y = 0; y < r.Coverage().height(); ++y)
    for (int x = 0; x < r.Coverage().width(); ++x) levels.insert(r.Coverage().constScanLine(y)[x]);
  // The levels are quarters of 255, rounded: 63.75 gives 64, 127.5 gives 128 and 191.25 gives 191.
  for (int v : levels) EXPECT_TRUE(v == 0 || v == 64 || v == 128 || v == 191 || v == 255) << v;
  EXPECT_TRUE(levels.count(64) && levels.count(128) && levels.count(255));

  // Nine positions on a large picture: ink in every ninth, and no pixel blended twice.
  const QImage base = Plain(900, 600, qRgb(0, 0, 255));
  QImage img = base;
  r.Draw(img);
  const QRgb full = qRgb(Blend255(0, 255, 180), 0, Blend255(255, 0, 180));
  int fullCount = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 900; ++x) {
      const QRgb c = img.pixel(x, y);
      EXPECT_GE(qRed(c), 0);
      // One blend at 180 takes red from 0 to about 180; a second over the same pixel would give
      // about 233, so overlapping ink shows up as a red above the full value.
      if (qRed(c) > qRed(full)) ADD_FAILURE() << "pixel " << x << "," << y << " blended twice";
      if ((c & 0xFFFFFF) == (full & 0xFFFFFF)) ++fullCount;
    }
  EXPECT_GT(fullCount, 0);
  for (int k = 0; k < 9; ++k) {
    // Splits the 900 x 600 picture into nine 300 x 200 cells, row by row, one for each position.
    const QRect cell((k % 3) * 300, (k / 3) * 200, 300, 200);
    EXPECT_FALSE(ChangedBox(base.copy(cell), img.copy(cell)).isNull()) << "position " << k;
  }
  // Top left touches the corner; top right ends 2 pixels inside the right edge.
  const QSize ext = r.Extent();
  std::array<bool, TextWMPosCount> tl{}, tr{};
  tl[PosTL] = true;
  tr[PosTR] = true;
  EXPECT_EQ(TextWMLayout(900, 600, ext.width(), ext.height(), false, tl).at(0), QPoint(0, 0));
  EXPECT_EQ(TextWMLayout(900, 600, ext.width(), ext.height(), false, tr).at(0).x() + ext.width(), 898);
}

TEST(TextWatermark, EmptyTextAndZeroOpacityDrawNothing) {
  const QImage base = GradientPicture(120, 80);
  TTextWMParams p;
  p.Text.clear();
  // Tile stays on for both halves. The first gives the layout a text without width; in the second
  // the copies of "x" have places to go, and only the zero alpha keeps them from showing.
  p.Tile = true;
  QImage a = base;
  DrawTextWatermark(a, p);
  EXPECT_TRUE(SamePixels(a, base));
  p.Text = QStringLiteral("x");
  p.FontColor = 0x00FF0000u;
  DrawTextWatermark(a, p);
  EXPECT_TRUE(SamePixels(a, base));
}

TEST(ImageWatermark, MergeAtOpacity255And0AndOffTheLeftEdge) {
  const QImage wm = GradientPicture(20, 10);
  for (QImage::Format fmt : {QImage::Format_RGB32, QImage::Format_RGB888}) {
    const QImage base = Plain(100, 60, qRgb(10, 200, 30), fmt);
    QImage a = base;
    MergeImageWatermark(a, wm, 30, 20, 40, 20, 255);  // stretched 2 x 2
    EXPECT_EQ(a.format(), fmt) << "the picture keeps its format";
    EXPECT_EQ(ChangedBox(base, a), QRect(30, 20, 40, 20));
    // At twice the size, each source pixel must become a 2 x 2 block with no smoothing: target (3,
    // 1) takes source (1, 0). The mask drops the alpha byte, which carries no meaning here.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(a.pixel(30 + x, 20 + y) & 0xFFFFFF, wm.pixel(x / 2, y / 2) & 0xFFFFFF);
    QImage b = base;
    MergeImageWatermark(b, wm, 30, 20, 40, 20, 0);
    EXPECT_TRUE(SamePixels(b, base));
    QImage c = base;
    MergeImageWatermark(c, Plain(4, 4, qRgb(255, 0, 255)), 5, 5, 4, 4, 128);
    // Pixel (6, 6) lies inside the patch covering 5 to 8, and each channel is blended on its own:
    // red from 10 towards 255, green from 200 towards 0.
    EXPECT_EQ(c.pixel(6, 6) & 0xFFFFFF, qRgb(Blend255(10, 255, 128), Blend255(200, 0, 128), Blend255(30, 255, 128)) & 0xFFFFFF);
  }

  // A rubber band half off the picture's left edge: ox = 50, band from view x 30 to 70.
  const TWMRect r = WatermarkRectFromBand(QRectF(QPointF(30.4, 14.5), QPointF(70.4, 35.5)), 50, 10);
  EXPECT_EQ(r.X, -20);
  EXPECT_EQ(r.Y, 4) << "14.5 goes to the even 14";
  EXPECT_EQ(r.Width, 40);
  // The height is the band's own span, 35.5 - 14.5 = 21. Rounding both edges to even first would
  // give 36 - 14 = 22.
  EXPECT_EQ(r.Height, 21);
  const QImage base = Plain(100, 60, qRgb(0, 0, 0));
  QImage a = base;
  MergeImageWatermark(a, Plain(8, 8, qRgb(255, 255, 255)), r.X, r.Y, r.Width, r.Height, 255);
  EXPECT_EQ(ChangedBox(base, a), QRect(0, 4, 20, 21)) << "only the part over the picture changes";
  EXPECT_EQ(a.size(), base.size());
  QDomDocument doc = NewDoc();
  RecordImgWM(doc, r.X, r.Y, r.Width, r.Height, 255, QStringLiteral("/pics/a&b.png"));
  const QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("ImgWM"));
  // The record holds the unclipped X, not the 0 where visible pixels begin; a clipped value would
  // shift the picture when the action is repeated.
  EXPECT_EQ(e.attribute(QStringLiteral("X")), QStringLiteral("-20"));
  EXPECT_EQ(e.attribute(QStringLiteral("ImgWM")), QStringLiteral("/pics/a&b.png"));
  EXPECT_EQ(e.attribute(QStringLiteral("Active")), QStringLiteral("yes"));
  QDomDocument back;
  // Goes through text on purpose: the ampersand is escaped only when the document is written out,
  // so reading the attribute in memory would not test it.
  ASSERT_TRUE(back.setContent(doc.toString()));
  EXPECT_EQ(back.documentElement().firstChildElement().attribute(QStringLiteral("ImgWM")), QStringLiteral("/pics/a&b.png"));
}

TEST(ImageWatermark, UnreadablePictureGivesNothing) {
  const QString dir = NewTestDir();
  QFile f(dir + QStringLiteral("/broken.png"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  // Closing flushes the bytes, so the loader meets a file with wrong content and not an empty one.
  f.close();
  EXPECT_TRUE(LoadWatermarkPicture(f.fileName()).isNull());
  EXPECT_TRUE(LoadWatermarkPicture(dir + QStringLiteral("/missing.png")).isNull());
  QImage good(7, 5, QImage::Format_ARGB32);
  good.fill(qRgba(255, 0, 0, 255));
  ASSERT_TRUE(good.save(dir + QStringLiteral("/ok.png")));
  const QImage loaded = LoadWatermarkPicture(dir + QStringLiteral("/ok.png"));
  EXPECT_EQ(loaded.size(), QSize(7, 5));
  EXPECT_EQ(loaded.pixel(3, 3), qRgb(255, 0, 0));
}

TEST(ActionRecord, FontColorIsASignedDecimalAndReadsBack) {
  TTextWMParams p;
  p.FontColor = 0xB4FF0000u;
  p.Text = QStringLiteral("<a & \"b\">");
  p.FontName = QStringLiteral("DejaVu Sans");
  QDomDocument doc = NewDoc();
  RecordTextWM(doc, p);
  const QDomElement e = doc.documentElement().firstChildElement();
  // The colour's top bit is set, so as a signed 32-bit number it is 3036610560 - 4294967296 =
  // -1258356736.
  EXPECT_EQ(e.attribute(QStringLiteral("FontColor")), QStringLiteral("-1258356736"));
  QDomDocument back;
  ASSERT_TRUE(back.setContent(doc.toString()));
  const TTextWMParams q = ReadTextWM(back.documentElement().firstChildElement());
  EXPECT_EQ(q.FontColor, 0xB4FF0000u);
  EXPECT_EQ(q, p);
  // Read as a 64-bit number: the unsigned form gives the same colour.
  EXPECT_EQ(TextToColor(QStringLiteral("3036610560")), 0xB4FF0000u);
  // An alpha of 0x7F leaves the sign bit clear, and the number stays positive.
  EXPECT_EQ(ColorToText(0x7F00FF00u), QStringLiteral("2130771712"));
  // The attributes are written in the order of the element's table.
  const TActionAttributes a = TextWMAttributes(p);
  QStringList names;
  for (const auto& kv : a) names << kv.first;
  EXPECT_EQ(names.join(QLatin1Char(',')),
            QStringLiteral("Text,FontName,Bold,Italic,UnderLine,StrikeOut,FontSize,FontColor,Tile,"
                           "PosTL,PosTM,PosTR,PosML,PosMM,PosMR,PosBL,PosBM,PosBR"));
}
