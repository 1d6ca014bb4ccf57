/*
 * Builds a contact sheet in memory and writes it to a file. ComputeSheetLayout fixes one cell size
 * for the whole grid, ComposeSheet stretches each frame into its cell, and EncodeSheet makes the
 * file data. SaveContactSheet runs them in this order, so sizes refused with KcError stop the work
 * before any image is allocated or file written.
 */
#include "strip/sheet_layout.h"

#include <QFileInfo>
#include <cstring>
#include <vector>

#include "app/kcp_common.h"
#include "export/frame_codecs.h"

namespace {
constexpr qint64 kMaxSheetSide = 65500;  // the largest side a JPEG file can hold
}

// Cells fill row by row, with a margin before each. With 4 columns, cells of 143 x 80 and a margin
// of 5, cell 5 is in column 1, row 1 and starts at 153, 90.
QRect TSheetLayout::Cell(int i) const {
  const int column = i % Columns, row = i / Columns;
  return QRect(column * CellWidth + (column + 1) * Margin, row * CellHeight + (row + 1) * Margin, CellWidth, CellHeight);
}

TSheetLayout ComputeSheetLayout(int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth, int FrameHeight) {
  if (Columns < 1) throw KcError(QStringLiteral("The number of columns must be at least 1."));
  if (Rows < 1) throw KcError(QStringLiteral("The number of rows must be at least 1."));
  if (FrameWidth < 1 || FrameHeight < 1) throw KcError(QStringLiteral("The frames have no size to lay out."));
  TSheetLayout l;
  l.Rows = Rows;
  l.Columns = Columns;
  l.Margin = Margin;
  // 600 pixels with 4 columns and a margin of 5 leave 575, so 143 per cell; the 3 pixels left over
  // stay white at the right. A 1920 x 1080 frame then gets a cell height of 80.
  const qint64 cw = (qint64(ImgWidth) - qint64(Margin) * (qint64(Columns) + 1)) / Columns;
  const qint64 ch = cw > 0 ? qint64(FrameHeight) * cw / FrameWidth : 0;
  if (cw < 1 || ch < 1) {
    // The narrowest sheet whose cells are at least one pixel wide and high.
    const qint64 minCell = (qint64(FrameWidth) + FrameHeight - 1) / FrameHeight;
    // minCell is the frame's width divided by its height, rounded up, which makes the cell at
    // least one pixel high. For 1920 x 1080 it is 2, so 4 columns with a margin of 5 need 33
    // pixels.
    const qint64 need = qint64(Margin) * (qint64(Columns) + 1) + qint64(Columns) * minCell;
    throw KcError(QStringLiteral("The image width is too small for %1 columns; it must be at least %2 pixels.")
                      .arg(Columns)
                      .arg(need));
  }
  const qint64 sh = ch * Rows + qint64(Margin) * (qint64(Rows) + 1);
  // Checked while the height is still a 64-bit value, before the casts to int below.
  if (ImgWidth > kMaxSheetSide || sh > kMaxSheetSide)
    throw KcError(QStringLiteral("The contact sheet of %1 x %2 pixels is too large; each side can have at most %3 pixels.")
                      .arg(ImgWidth)
                      .arg(sh)
                      .arg(kMaxSheetSide));
  l.CellWidth = int(cw);
  l.CellHeight = int(ch);
  l.SheetWidth = ImgWidth;
  l.SheetHeight = int(sh);
  return l;
}

void DrawStretchedNearest(QImage& dst, const QRect& r, const QImage& src0) {
  // Rows are written as three bytes a pixel, so a target in another format is left untouched.
  if (r.width() <= 0 || r.height() <= 0 || src0.isNull() || dst.format() != QImage::Format_RGB888) return;
  const bool s24 = src0.format() == QImage::Format_RGB888;
  const bool s32 = src0.format() == QImage::Format_RGB32 || src0.format() == QImage::Format_ARGB32 ||
                   src0.format() == QImage::Format_ARGB32_Premultiplied;
  const QImage src = (s24 || s32) ? src0 : src0.convertToFormat(QImage::Format_RGB888);
  const bool b24 = src.format() == QImage::Format_RGB888;
  const int sw = src.width(), sh = src.height(), w = r.width(), h = r.height();
  // Only the part inside the target is drawn, but source positions are counted from r's own edges,
  // so clipping does not shift or rescale the picture.
  const QRect vis = r & dst.rect();
  if (vis.isEmpty()) return;
  std::vector<int> xs(size_t(vis.width()));
  // Source columns are worked out once for all rows. Going from 1920 to 143 pixels, offset 71
  // reads column 953 and the last offset, 142, reads 1906; the result stays below sw.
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

QImage ComposeSheet(const TSheetLayout& l, const QList<QImage>& frames, const std::function<void(int)>& progress) {
  QImage sheet(l.SheetWidth, l.SheetHeight, QImage::Format_RGB888);
  if (sheet.isNull())
    throw KcError(QStringLiteral("There is not enough memory for a contact sheet of %1 x %2 pixels.").arg(l.SheetWidth).arg(l.SheetHeight));
  sheet.fill(Qt::white);
  for (int i = 0; i < int(frames.size()); ++i) {
    // Called before each frame is drawn, also for those that fall below the sheet.
    if (progress) progress(i);
    const QRect cell = l.Cell(i);
    if (cell.top() >= l.SheetHeight) continue;  // below the sheet: not shown
    DrawStretchedNearest(sheet, cell, frames[i]);
  }
  return sheet;
}

QString SheetFileName(const QString& chosen, TSheetFormat format) {
  const QString ext = format == TSheetFormat::Jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp");
  // A different extension is kept and the right one added: a.bmp saved as JPEG becomes a.bmp.jpg,
  // while A.JPG stays as it is.
  if (QFileInfo(chosen).suffix().compare(ext, Qt::CaseInsensitive) == 0) return chosen;
  return chosen + QLatin1Char('.') + ext;
}

QByteArray EncodeSheet(const QImage& sheet, TSheetFormat format) {
  return format == TSheetFormat::Jpeg ? EncodeJpeg(sheet, 90) : EncodeBmp24(sheet);
}

void SaveContactSheet(const QList<QImage>& frames, int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth,
                      int FrameHeight, const QString& fileName, TSheetFormat format, const std::function<void(int)>& progress) {
  // Without a given size the first frame sets the cell shape. With no frames either, the layout
  // refuses the size.
  if ((FrameWidth < 1 || FrameHeight < 1) && !frames.isEmpty()) {
    FrameWidth = frames.first().width();
    FrameHeight = frames.first().height();
  }
  const TSheetLayout l = ComputeSheetLayout(Rows, Columns, ImgWidth, Margin, FrameWidth, FrameHeight);
  const QImage sheet = ComposeSheet(l, frames, progress);
  WriteFileData(fileName, EncodeSheet(sheet, format));
}
