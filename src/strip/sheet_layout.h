#pragma once
// The contact sheet without its dialog: the cell and sheet arithmetic, composing the
// frames into one picture, the file name rules and writing the file.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

enum class TSheetFormat { Jpeg = 0, Bmp = 1 };

struct TSheetLayout {
  int Rows = 0;
  int Columns = 0;
  int Margin = 0;
  int CellWidth = 0;
  int CellHeight = 0;
  int SheetWidth = 0;
  int SheetHeight = 0;
  // The cell of frame i (0-based, row by row); right and bottom edges excluded. Cells of
  // rows at or past Rows lie below the sheet.
  QRect Cell(int i) const;
};

// cell width = (width - margin * (columns + 1)) div columns;
// cell height = frame height * cell width div frame width;
// sheet = width x (cell height * rows + margin * (rows + 1)).
// Settings that give no picture (no column, no row, cells without width or height, a
// frame size without area) or a sheet too large to write throw KcError with a sentence
// saying what to change.
TSheetLayout ComputeSheetLayout(int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth, int FrameHeight);

// A white 24-bit sheet with frame i stretched nearest-neighbour into Cell(i); progress(i)
// is called before each frame is drawn (frames below the sheet are counted too).
QImage ComposeSheet(const TSheetLayout& layout, const QList<QImage>& frames,
                    const std::function<void(int)>& progress = {});

// Draws src stretched nearest-neighbour into the rectangle r of the 24-bit picture dst;
// parts of r outside dst are dropped.
void DrawStretchedNearest(QImage& dst, const QRect& r, const QImage& src);

// The chosen name with ".jpg" (JPEG) or ".bmp" (BMP) appended unless its extension,
// ignoring case, already is that one.
QString SheetFileName(const QString& chosen, TSheetFormat format);

// JPEG at quality 90, or an uncompressed 24-bit BMP.
QByteArray EncodeSheet(const QImage& sheet, TSheetFormat format);

// Composes and writes the sheet to fileName (already carrying its extension). Throws
// KcError (nothing is written then). The frame size falls back to the first frame's own
// size when the strip has none.
void SaveContactSheet(const QList<QImage>& frames, int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth,
                      int FrameHeight, const QString& fileName, TSheetFormat format,
                      const std::function<void(int)>& progress = {});
