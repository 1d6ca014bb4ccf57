#pragma once
// Text and image watermarks on frame pictures: the anti-aliased text routine, the text
// layout (nine positions or tiles), and the blend that merges a picture watermark.
// Widget-free: the editor's live preview and the replay on every frame both call these,
// so a frame replayed in place and the editor's preview of it agree pixel for pixel.
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// A 32-bit colour: alpha in the top byte, then red, green and blue.
using TColor32 = uint32_t;

// The nine text positions, in the order the copies are drawn.
enum TTextWMPos : int { PosTL, PosTM, PosTR, PosML, PosMM, PosMR, PosBL, PosBM, PosBR };
constexpr int TextWMPosCount = 9;

// Everything a text watermark is drawn from (and recorded with).
struct TTextWMParams {
  QString Text = QStringLiteral("Sample Text");
  QString FontName;  // empty: the application's default sans-serif font
  bool Bold = false;
  bool Italic = false;
  bool UnderLine = false;
  bool StrikeOut = false;
  int FontSize = 16;                 // points
  TColor32 FontColor = 0xB4FF0000u;  // opacity in the alpha byte
  bool Tile = false;
  std::array<bool, TextWMPosCount> Pos{false, false, false, false, true, false, false, false, false};

  bool operator==(const TTextWMParams&) const = default;
};

// The font a text watermark is drawn with; scale 2 gives the doubled size used for the
// anti-aliasing. Sizes are points at 96 pixels per inch, whatever the screen says.
QFont TextWMFont(const QString& fontName, int fontSize, bool bold, bool italic, bool underLine, bool strikeOut,
                 int scale = 1);
QFont TextWMFont(const TTextWMParams& p, int scale = 1);
// Width and height of a text in a font (advance width and line height).
QSize TextWMExtent(const QFont& font, const QString& text);

// Where the copies of a tw x th text go on a W x H picture: the tiling rule when tile is
// set, otherwise one point per position that is down, in position order.
std::vector<QPoint> TextWMLayout(int W, int H, int tw, int th, bool tile, const std::array<bool, TextWMPosCount>& pos);

// Level-1 anti-aliased text: the text is drawn at twice the font size, the 2 x 2 blocks
// are averaged into a coverage mask, and the mask, coloured with the colour's red, green
// and blue, is blended over the picture with the colour's alpha as opacity.
class TTextWMRenderer {
 public:
  explicit TTextWMRenderer(const TTextWMParams& params);
  // Text size at the font's own size (the layout's tw and th).
  QSize Extent() const { return FExtent; }
  // The coverage mask (8-bit grey, 0 = no ink, 255 = full ink).
  const QImage& Coverage() const { return FMask; }
  // Draws the copies for this picture's own size. 24- and 32-bit pictures keep their
  // format (others become 32-bit); the result per pixel is the same in both.
  void Draw(QImage& picture) const;
  // Draws one copy with its top-left corner at (x, y), clipped to the picture.
  void DrawAt(QImage& picture, int x, int y) const;

 private:
  TTextWMParams FParams;
  QSize FExtent;
  QImage FMask;
};

// One call of the above.
void DrawTextWatermark(QImage& picture, const TTextWMParams& params);

// The 8-bit blend of the editor's merge: p + (w - p) * a / 255, rounded to nearest.
inline uint8_t Blend255(int p, int w, int a) { return uint8_t((w * a + p * (255 - a) + 127) / 255); }

// The editor's merge of a picture watermark: the watermark stretched nearest-neighbour to
// W x H and blended at (X, Y) with master alpha A; parts outside the picture are dropped
// and the picture keeps its size and pixel format (24- and 32-bit stay as they are).
void MergeImageWatermark(QImage& picture, const QImage& watermark, int X, int Y, int W, int H, int A);

// The watermark rectangle in picture coordinates from its rubber band in view coordinates:
// each figure to the nearest integer, a value exactly halfway going to the even one.
struct TWMRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
TWMRect WatermarkRectFromBand(const QRectF& band, int ox, int oy);

// Loads a picture file as an opaque 32-bit bitmap of its own size; a null image when the
// file cannot be read.
QImage LoadWatermarkPicture(const QString& fileName);
