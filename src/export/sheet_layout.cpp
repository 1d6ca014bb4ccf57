/*
 * Arranges frames in a grid on one white picture, with optional texts, and saves it as JPEG, BMP
 * or PNG. SaveContactSheet drives the work: ComputeSheetLayout turns the settings into pixel sizes
 * or throws, ComposeSheet stretches the frames into the cells and then draws the texts, and the
 * result is encoded and written. The TSheetLayout carries the geometry between these steps, so
 * drawing does no size checks of its own beyond skipping what lies below the sheet.
 */
#include "export/sheet_layout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <climits>
#include <cstring>
#include <vector>

#include "app/errors.h"
#include "app/play_time.h"
#include "image/frame_codecs.h"

namespace {
constexpr qint64 kMaxSheetSide = 65500;  // the largest side a JPEG file can hold
}

// Frames fill a row from left to right before the next row starts. With 4 columns, a cell width of
// 153 and a margin of 5, frame 5 is in column 1 of row 1 and its left edge is 153 + 2 * 5 = 163.
QRect TSheetLayout::Cell(int i) const {
  const int column = i % Columns, row = i / Columns;
  return QRect(column * CellWidth + (column + 1) * Margin,
               HeaderHeight + row * (CellHeight + LabelHeight) + (row + 1) * Margin, CellWidth, CellHeight);
}

QRect TSheetLayout::LabelRect(int i) const {
  if (LabelHeight <= 0) return QRect();
  const QRect c = Cell(i);
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 to start directly under
  // the cell.
  return QRect(c.left(), c.bottom() + 1, c.width(), LabelHeight);
}

QRect TSheetLayout::HeaderRect() const {
  if (HeaderHeight <= 0) return QRect();
  // With a margin of 5 the line covers rows 5 to 24. HeaderHeight is then 25, and Cell adds one
  // more margin, so the first cells start at row 30.
  return QRect(Margin, Margin, SheetWidth - 2 * Margin, kSheetHeaderHeight);
}

int SheetRowsForFrames(qsizetype n, int columns) {
  if (columns < 1 || n < 1) return 1;
  // The division rounds up: 10 frames in 4 columns give 13 / 4 = 3 rows. The cap keeps the cast to
  // int in range.
  return int(qMin<qsizetype>((n + columns - 1) / columns, INT_MAX));
}

qsizetype SheetFramesLeftOut(qsizetype n, int rows, int columns) {
  // Negative counts become 0, which leaves no room, and the product is formed in qsizetype. On 3
  // rows of 4, 14 frames leave 2 out.
  const qsizetype room = qsizetype(qMax(rows, 0)) * qMax(columns, 0);
  return n > room ? n - room : 0;
}

QString SheetTimeText(qint64 ptsUs) {
  if (ptsUs < 0) return QString();
  // Microseconds are cut down to whole milliseconds, so 62345678 becomes 62345. The cap is applied
  // before the cast, so a huge time stays at the maximum instead of wrapping to a small one.
  return FormatPlayTime(uint32_t(qMin<qint64>(ptsUs / 1000, UINT32_MAX)));
}

QString SheetHeaderText(const QString& fileName, qint64 durationUs, int frameWidth, int frameHeight) {
  QStringList parts;
  if (!fileName.isEmpty()) parts << fileName;
  // A duration of 0 is still shown; a negative one means it is not known.
  if (durationUs >= 0) parts << QCoreApplication::translate("ContactSheet", "Duration %1").arg(SheetTimeText(durationUs));
  if (frameWidth > 0 && frameHeight > 0) parts << QStringLiteral("%1 x %2").arg(frameWidth).arg(frameHeight);
  return parts.join(QStringLiteral("   "));
}

TSheetLayout ComputeSheetLayout(int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth, int FrameHeight,
                                bool Labelled) {
  if (Columns < 1) throw KcError(QCoreApplication::translate("ContactSheet", "The number of columns must be at least 1."));
  if (Rows < 1) throw KcError(QCoreApplication::translate("ContactSheet", "The number of rows must be at least 1."));
  if (FrameWidth < 1 || FrameHeight < 1) throw KcError(QCoreApplication::translate("ContactSheet", "The frames have no size to lay out."));
  TSheetLayout l;
  l.Rows = Rows;
  l.Columns = Columns;
  l.Margin = Margin;
  // Both divisions round down. A width of 640 with 4 columns and a margin of 5 gives (640 - 25) /
  // 4 = 153, and 640 x 480 frames then give a height of 480 * 153 / 640 = 114. Three rows without
  // labels make a sheet 3 * 114 + 4 * 5 = 362 high.
  const qint64 cw = (qint64(ImgWidth) - qint64(Margin) * (qint64(Columns) + 1)) / Columns;
  const qint64 ch = cw > 0 ? qint64(FrameHeight) * cw / FrameWidth : 0;
  if (cw < 1 || ch < 1) {
    // The narrowest sheet whose cells are at least one pixel wide and high.
    const qint64 minCell = (qint64(FrameWidth) + FrameHeight - 1) / FrameHeight;
    // minCell is the frame's width divided by its height, rounded up, because a narrower cell
    // would get a height of 0. For 640 x 480 frames it is 2, so 4 columns with a margin of 5 need
    // 25 + 8 = 33 pixels.
    const qint64 need = qint64(Margin) * (qint64(Columns) + 1) + qint64(Columns) * minCell;
    throw KcError(QCoreApplication::translate("ContactSheet", "The image width is too small for %1 columns; it must be at least %2 pixels.")
                      .arg(Columns)
                      .arg(need));
  }
  // The header line sits in the top margin's place, with a margin of its own below it.
  const qint64 header = Labelled ? kSheetHeaderHeight + qint64(Margin) : 0;
  const int band = Labelled ? kSheetLabelHeight : 0;
  const qint64 sh = header + (ch + band) * Rows + qint64(Margin) * (qint64(Rows) + 1);
  // The height is still a 64-bit value here, so a very large row count is refused before the cast
  // to int below could cut it. The limit applies to BMP and PNG sheets too, as the format is not
  // known here.
  if (ImgWidth > kMaxSheetSide || sh > kMaxSheetSide)
    throw KcError(QCoreApplication::translate("ContactSheet", "The contact sheet of %1 x %2 pixels is too large; each side can have at most %3 pixels.")
                      .arg(ImgWidth)
                      .arg(sh)
                      .arg(kMaxSheetSide));
  l.CellWidth = int(cw);
  l.CellHeight = int(ch);
  l.SheetWidth = ImgWidth;
  l.SheetHeight = int(sh);
  l.HeaderHeight = int(header);
  l.LabelHeight = band;
  return l;
}

void DrawStretchedNearest(QImage& dst, const QRect& r, const QImage& src0) {
  if (r.width() <= 0 || r.height() <= 0 || src0.isNull() || dst.format() != QImage::Format_RGB888) return;
  const bool s24 = src0.format() == QImage::Format_RGB888;
  const bool s32 = src0.format() == QImage::Format_RGB32 || src0.format() == QImage::Format_ARGB32 ||
                   src0.format() == QImage::Format_ARGB32_Premultiplied;
  // The two branches below read either 3-byte pixels or QRgb values, so other formats are
  // converted first. The 32-bit formats are read directly, with their alpha ignored.
  const QImage src = (s24 || s32) ? src0 : src0.convertToFormat(QImage::Format_RGB888);
  const bool b24 = src.format() == QImage::Format_RGB888;
  const int sw = src.width(), sh = src.height(), w = r.width(), h = r.height();
  const QRect vis = r & dst.rect();
  if (vis.isEmpty()) return;
  std::vector<int> xs(size_t(vis.width()));
  // Source positions are counted from the edge of r, not of the visible part, so clipping a cell
  // does not shift or rescale its picture. For 640 source columns in 153, the last offset 152 maps
  // to 635, which stays inside the source.
  for (int x = vis.left(); x <= vis.right(); ++x) xs[size_t(x - vis.left())] = int(qint64(x - r.left()) * sw / w);
  for (int y = vis.top(); y <= vis.bottom(); ++y) {
    const int sy = int(qint64(y - r.top()) * sh / h);
    const uchar* sl = src.constScanLine(sy);
    uchar* d = dst.scanLine(y) + 3 * vis.left();
    if (b24) {
      for (size_t k = 0; k < xs.size(); ++k, d += 3) std::memcpy(d, sl + 3 * xs[k], 3);
    } else {
      const QRgb* s = reinterpret_cast<const QRgb*>(sl);
      for (size_t k = 0; k < xs.size(); ++k, d += 3) {
        const QRgb p = s[xs[k]];
        d[0] = uchar(qRed(p)); d[1] = uchar(qGreen(p)); d[2] = uchar(qBlue(p));
      }
    }
  }
}

namespace {
QFont sheetFont(int pixelSize, bool bold) {
  QFont f(QStringLiteral("sans-serif"));
  f.setStyleHint(QFont::SansSerif);
  // A size in pixels keeps the text in step with the label bands, which are fixed in pixels,
  // whatever the screen resolution is.
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// The header and the time under every cell that is on the sheet.
void drawSheetLabels(QImage& sheet, const TSheetLayout& l, int frameCount, const TSheetLabels& labels) {
  QPainter p(&sheet);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setPen(QColor(48, 48, 48));
  const QFont head = sheetFont(12, true);
  p.setFont(head);
  const QRect hr = l.HeaderRect();
  p.drawText(hr, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(head).elidedText(labels.Header, Qt::ElideRight, hr.width()));
  const QFont small = sheetFont(11, false);
  const QFontMetrics fm(small);
  p.setFont(small);
  // Times may be shorter than the frame list; the frames past its end simply get no text.
  for (int i = 0; i < frameCount && i < labels.Times.size(); ++i) {
    const QRect r = l.LabelRect(i);
    if (r.top() >= l.SheetHeight || labels.Times[i].isEmpty()) continue;
    p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, fm.elidedText(labels.Times[i], Qt::ElideRight, r.width()));
  }
}
}  // namespace

QImage ComposeSheet(const TSheetLayout& l, const QList<QImage>& frames, const std::function<void(int)>& progress,
                    const TSheetLabels& labels) {
  QImage sheet(l.SheetWidth, l.SheetHeight, QImage::Format_RGB888);
  if (sheet.isNull())
    throw KcError(QCoreApplication::translate("ContactSheet", "There is not enough memory for a contact sheet of %1 x %2 pixels.").arg(l.SheetWidth).arg(l.SheetHeight));
  sheet.fill(Qt::white);
  for (int i = 0; i < int(frames.size()); ++i) {
    if (progress) progress(i);
    const QRect cell = l.Cell(i);
    // Cell and the sheet height add up the same terms, so the first frame past the last row has
    // its top exactly at SheetHeight. The check comes after progress, which therefore counts these
    // frames as well.
    if (cell.top() >= l.SheetHeight) continue;  // below the sheet: not shown
    DrawStretchedNearest(sheet, cell, frames[i]);
  }
  // The texts need both the switch and a layout with label bands; a layout computed without labels
  // has no place for them.
  if (labels.On && l.LabelHeight > 0) drawSheetLabels(sheet, l, int(frames.size()), labels);
  return sheet;
}

TSheetFile SheetFileFor(const QString& chosen, TSheetFormat filterFormat) {
  // What follows the last dot counts, and a known extension wins over the filter. The name clip.v2
  // has the unknown suffix v2, so with the JPEG filter it becomes clip.v2.jpg.
  const QString ext = QFileInfo(chosen).suffix().toLower();
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return {chosen, TSheetFormat::Jpeg};
  if (ext == QLatin1String("png")) return {chosen, TSheetFormat::Png};
  if (ext == QLatin1String("bmp")) return {chosen, TSheetFormat::Bmp};
  const char* add = filterFormat == TSheetFormat::Bmp ? ".bmp" : filterFormat == TSheetFormat::Png ? ".png" : ".jpg";
  return {chosen + QLatin1String(add), filterFormat};
}

QByteArray EncodeSheet(const QImage& sheet, TSheetFormat format) {
  switch (format) {
    case TSheetFormat::Bmp: return EncodeBmp24(sheet);
    case TSheetFormat::Png: return EncodePng(sheet);
    case TSheetFormat::Jpeg: break;
  }
  return EncodeJpeg(sheet, 90);
}

void SaveContactSheet(const QList<QImage>& frames, int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth,
                      int FrameHeight, const QString& fileName, TSheetFormat format, const std::function<void(int)>& progress,
                      const TSheetLabels& labels) {
  // With no frames and no frame size both stay below 1 and ComputeSheetLayout throws. With a valid
  // size and no frames, a blank sheet is written.
  if ((FrameWidth < 1 || FrameHeight < 1) && !frames.isEmpty()) {
    FrameWidth = frames.first().width();
    FrameHeight = frames.first().height();
  }
  const TSheetLayout l = ComputeSheetLayout(Rows, Columns, ImgWidth, Margin, FrameWidth, FrameHeight, labels.On);
  const QImage sheet = ComposeSheet(l, frames, progress, labels);
  WriteFileData(fileName, EncodeSheet(sheet, format));
}
