/*
 * Blends text and picture watermarks straight into a frame's pixels. For text, the renderer's
 * constructor measures the text and builds a coverage mask once; Draw then works out the places
 * for the picture it is given and has DrawAt blend the mask at each one, so one renderer serves
 * pictures of different sizes. Picture watermarks need no mask and are stretched and merged in one
 * pass. Both ways clip to the picture and mix the colour channels with Blend255.
 */
#include "editor/Watermark.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "image/bitmap_ops.h"

namespace {

// The device the text is measured and drawn on: a plain image, so the figures do not
// depend on the screen.
const QImage& MeasureDevice() {
  static const QImage dev(1, 1, QImage::Format_RGB32);
  return dev;
}

// Looked up on the first call and kept for the life of the process, so a system font changed later
// is not noticed.
QString DefaultSansFamily() {
  static const QString family = [] {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    const QString name = f.family();
    return name.isEmpty() ? QStringLiteral("Sans Serif") : name;
  }();
  return family;
}

// Halfway values go to the even neighbour (the default rounding mode).
int RoundEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

QFont TextWMFont(const QString& fontName, int fontSize, bool bold, bool italic, bool underLine, bool strikeOut,
                 int scale) {
  QFont f(fontName.isEmpty() ? DefaultSansFamily() : fontName);
  f.setStyleHint(QFont::SansSerif);
  // Points at 96 pixels per inch, as the text always had on the desktop it was made for.
  const int px = std::max(1, int(std::lround(double(std::max(1, fontSize)) * 96.0 / 72.0)) * std::max(1, scale));
  // Rounding comes before scaling, so the doubled font is exactly twice the plain one: 16 points
  // give 21.33, rounded to 21 pixels, and 42 at scale 2.
  f.setPixelSize(px);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underLine);
  f.setStrikeOut(strikeOut);
  f.setKerning(false);  // the doubled text must not space its letters differently
  return f;
}

QFont TextWMFont(const TTextWMParams& p, int scale) {
  return TextWMFont(p.FontName, p.FontSize, p.Bold, p.Italic, p.UnderLine, p.StrikeOut, scale);
}

QSize TextWMExtent(const QFont& font, const QString& text) {
  if (text.isEmpty()) return QSize(0, 0);
  const QFontMetrics m(font, &MeasureDevice());
  return QSize(m.horizontalAdvance(text), m.height());
}

std::vector<QPoint> TextWMLayout(int W, int H, int tw, int th, bool tile, const std::array<bool, TextWMPosCount>& pos) {
  std::vector<QPoint> out;
  if (tw <= 0 || th <= 0) return out;  // an empty text has nothing to place
  if (tile) {
    // The count ignores the 15-pixel gap, so the copies reach past the far edge: W = 200 and tw =
    // 50 give x = 0, 65, 130, 195 and 260, and DrawAt cuts off what lies outside.
    for (int i = 0; i <= W / tw; ++i)
      for (int j = 0; j <= H / th; ++j) out.emplace_back(i * (tw + 15), j * (th + 15));
    return out;
  }
  // Index k runs row by row: k = 5 is column 2 of row 1, the middle right. With W = 200 and tw =
  // 50 the columns start at 0, 75 and 148; for a text wider than the picture the last two can go
  // negative, which DrawAt clips.
  const int xs[3] = {0, (W - tw) / 2, W - tw - 2};
  const int ys[3] = {0, (H - th) / 2, H - th - 2};
  for (int k = 0; k < TextWMPosCount; ++k)
    if (pos[size_t(k)]) out.emplace_back(xs[k % 3], ys[k / 3]);
  return out;
}

TTextWMRenderer::TTextWMRenderer(const TTextWMParams& params) : FParams(params) {
  // An empty text leaves the mask null and the extent without area, so Draw and DrawAt add no ink.
  if (params.Text.isEmpty()) return;
  FExtent = TextWMExtent(TextWMFont(params), params.Text);
  // The text at twice the size, ink only (no smoothing of its own) ...
  QFont big = TextWMFont(params, 2);
  big.setStyleStrategy(QFont::NoAntialias);
  const QFontMetrics m(big, &MeasureDevice());
  const int w2 = m.horizontalAdvance(params.Text), h2 = m.height();
  if (w2 <= 0 || h2 <= 0) return;
  // Rounded up so that an odd size keeps its last column or row: 85 pixels become 43 blocks, drawn
  // on 86.
  const int mw = (w2 + 1) / 2, mh = (h2 + 1) / 2;
  QImage ink(mw * 2, mh * 2, QImage::Format_RGB32);
  ink.fill(Qt::black);
  {
    QPainter p(&ink);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(0, m.ascent(), params.Text);
  }
  // ... reduced by averaging each 2 x 2 block into the coverage mask.
  FMask = QImage(mw, mh, QImage::Format_Grayscale8);
  for (int y = 0; y < mh; ++y) {
    const QRgb* r0 = reinterpret_cast<const QRgb*>(ink.constScanLine(2 * y));
    const QRgb* r1 = reinterpret_cast<const QRgb*>(ink.constScanLine(2 * y + 1));
    uchar* d = FMask.scanLine(y);
    for (int x = 0; x < mw; ++x) {
      // Ink without smoothing gives five levels: 0 to 4 lit pixels average to 0, 64, 128, 191 and
      // 255. Red alone is enough, since white on black has equal channels.
      const int s = qRed(r0[2 * x]) + qRed(r0[2 * x + 1]) + qRed(r1[2 * x]) + qRed(r1[2 * x + 1]);
      d[x] = uchar((s + 2) / 4);
    }
  }
}

namespace {
// 24-bit pictures are drawn on as they are; other formats than 24/32-bit become 32-bit.
void PrepareForText(QImage& picture) {
  if (!IsDirectPixelFormat(picture.format())) picture = picture.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

void TTextWMRenderer::DrawAt(QImage& picture, int x, int y) const {
  if (FMask.isNull() || picture.isNull()) return;
  PrepareForText(picture);
  const int A = int(FParams.FontColor >> 24);
  if (A == 0) return;
  const int cr = int((FParams.FontColor >> 16) & 0xFF), cg = int((FParams.FontColor >> 8) & 0xFF),
            cb = int(FParams.FontColor & 0xFF);
  const bool p24 = picture.format() == QImage::Format_RGB888;
  // The mask columns that fall inside the picture: x = -5 starts at column 5. A copy wholly
  // outside leaves an empty range and draws nothing.
  const int i0 = std::max(0, -x), i1 = std::min(FMask.width(), picture.width() - x);
  const int j0 = std::max(0, -y), j1 = std::min(FMask.height(), picture.height() - y);
  for (int j = j0; j < j1; ++j) {
    const uchar* m = FMask.constScanLine(j);
    uchar* line = picture.scanLine(y + j);
    for (int i = i0; i < i1; ++i) {
      if (m[i] == 0) continue;
      // Coverage times opacity, rounded: coverage 128 under alpha 180 gives 23167 / 255 = 90.
      const int a = (m[i] * A + 127) / 255;
      if (p24) {
        uchar* q = line + 3 * (x + i);
        q[0] = Blend255(q[0], cr, a);
        q[1] = Blend255(q[1], cg, a);
        q[2] = Blend255(q[2], cb, a);
      } else {
        QRgb& q = reinterpret_cast<QRgb*>(line)[x + i];
        q = qRgba(Blend255(qRed(q), cr, a), Blend255(qGreen(q), cg, a), Blend255(qBlue(q), cb, a), qAlpha(q));
      }
    }
  }
}

void TTextWMRenderer::Draw(QImage& picture) const {
  if (picture.isNull()) return;
  PrepareForText(picture);
  for (const QPoint& pt :
       TextWMLayout(picture.width(), picture.height(), FExtent.width(), FExtent.height(), FParams.Tile, FParams.Pos))
    DrawAt(picture, pt.x(), pt.y());
}

void DrawTextWatermark(QImage& picture, const TTextWMParams& params) { TTextWMRenderer(params).Draw(picture); }

void MergeImageWatermark(QImage& picture, const QImage& watermark, int X, int Y, int W, int H, int A) {
  if (picture.isNull() || watermark.isNull() || W <= 0 || H <= 0) return;
  A = std::clamp(A, 0, 255);
  if (!IsDirectPixelFormat(picture.format())) picture = picture.convertToFormat(QImage::Format_RGB32);
  // The watermark's own alpha is not read below, so A alone sets the opacity.
  const QImage wm = StretchNearest(watermark, W, H).convertToFormat(QImage::Format_RGB32);
  const bool p24 = picture.format() == QImage::Format_RGB888;
  const int i0 = std::max(0, -X), i1 = std::min(W, picture.width() - X);
  const int j0 = std::max(0, -Y), j1 = std::min(H, picture.height() - Y);
  for (int j = j0; j < j1; ++j) {
    const QRgb* s = reinterpret_cast<const QRgb*>(wm.constScanLine(j));
    uchar* dl = picture.scanLine(Y + j);
    for (int i = i0; i < i1; ++i) {
      const QRgb w = s[i];
      if (p24) {
        uchar* q = dl + 3 * (X + i);
        q[0] = Blend255(q[0], qRed(w), A);
        q[1] = Blend255(q[1], qGreen(w), A);
        q[2] = Blend255(q[2], qBlue(w), A);
      } else {
        QRgb& q = reinterpret_cast<QRgb*>(dl)[X + i];
        q = qRgba(Blend255(qRed(q), qRed(w), A), Blend255(qGreen(q), qGreen(w), A), Blend255(qBlue(q), qBlue(w), A),
                  qAlpha(q));
      }
    }
  }
}

// The size is the rounded difference of the unrounded edges, not of rounded corners: a band from
// 10.5 to 30.5 with ox = 4 gives X = 10 - 4 = 6 and Width = 20.
TWMRect WatermarkRectFromBand(const QRectF& band, int ox, int oy) {
  TWMRect r;
  r.X = RoundEven(band.left()) - ox;
  r.Y = RoundEven(band.top()) - oy;
  r.Width = RoundEven(band.right() - band.left());
  r.Height = RoundEven(band.bottom() - band.top());
  return r;
}

QImage LoadWatermarkPicture(const QString& fileName) {
  if (fileName.isEmpty()) return QImage();
  QImageReader reader(fileName);
  const QImage img = reader.read();
  if (img.isNull()) return QImage();
  // An opaque bitmap of the picture's own size with the picture drawn into it.
  QImage out(img.size(), QImage::Format_RGB32);
  // Transparent parts of the picture end up black, and half-transparent ones darkened, because the
  // painter blends over this fill.
  out.fill(Qt::black);
  QPainter p(&out);
  p.drawImage(0, 0, img);
  return out;
}
