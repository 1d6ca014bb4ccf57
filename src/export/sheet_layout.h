#pragma once
// The contact sheet without its dialog: the cell and sheet arithmetic, composing the
// frames into one picture, the file name rules and writing the file.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

enum class TSheetFormat { Jpeg = 0, Bmp = 1, Png = 2 };

// The texts of a sheet labelled with play times; with On false the sheet has no texts and
// is laid out exactly as without labels.
struct TSheetLabels {
  bool On = false;
  QString Header;     // the line above the cells: file name, duration, frame size
  QStringList Times;  // per frame, the text under its cell (empty: none)
};

// Heights of the header line and of the text band under each cell of a labelled sheet.
constexpr int kSheetHeaderHeight = 20;
constexpr int kSheetLabelHeight = 15;

struct TSheetLayout {
  int Rows = 0;
  int Columns = 0;
  int Margin = 0;
  int CellWidth = 0;
  int CellHeight = 0;
  int SheetWidth = 0;
  int SheetHeight = 0;
  int HeaderHeight = 0;  // labelled sheets: the header line and the margin below it
  int LabelHeight = 0;   // labelled sheets: the text band under every cell
  // The cell of frame i (0-based, row by row); right and bottom edges excluded. Cells of
  // rows at or past Rows lie below the sheet.
  QRect Cell(int i) const;
  // The text band under the cell of frame i (empty without labels).
  QRect LabelRect(int i) const;
  // The header line (empty without labels).
  QRect HeaderRect() const;
};

// cell width = (width - margin * (columns + 1)) div columns;
// cell height = frame height * cell width div frame width;
// sheet = width x (cell height * rows + margin * (rows + 1)).
// Labelled: a header line of kSheetHeaderHeight (and one more margin) above the cells and
// a band of kSheetLabelHeight under every cell add to the height; the cells keep their size.
// Settings that give no picture (no column, no row, cells without width or height, a
// frame size without area) or a sheet too large to write throw KcError with a sentence
// saying what to change.
TSheetLayout ComputeSheetLayout(int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth, int FrameHeight,
                                bool Labelled = false);

// The rows that hold frameCount frames in columns columns (at least 1).
int SheetRowsForFrames(qsizetype frameCount, int columns);
// The frames that do not fit on a sheet of rows x columns (0 when all fit).
qsizetype SheetFramesLeftOut(qsizetype frameCount, int rows, int columns);
// The header line: "movie.avi   Duration 01:23.456   640 x 480"; parts not known are left out.
QString SheetHeaderText(const QString& fileName, qint64 durationUs, int frameWidth, int frameHeight);
// The text under a cell: the play time of ptsUs (01:02.345), empty for a negative time.
QString SheetTimeText(qint64 ptsUs);

// A white 24-bit sheet with frame i stretched nearest-neighbour into Cell(i); progress(i)
// is called before each frame is drawn (frames below the sheet are counted too).
// With labels on (and a layout computed for them) the header and each frame's time are
// drawn in a small anti-aliased sans-serif font, dark grey on the white.
QImage ComposeSheet(const TSheetLayout& layout, const QList<QImage>& frames,
                    const std::function<void(int)>& progress = {}, const TSheetLabels& labels = TSheetLabels());

// Draws src stretched nearest-neighbour into the rectangle r of the 24-bit picture dst;
// parts of r outside dst are dropped.
void DrawStretchedNearest(QImage& dst, const QRect& r, const QImage& src);

// The file a contact sheet is written to, and its format.
struct TSheetFile {
  QString FileName;
  TSheetFormat Format = TSheetFormat::Jpeg;
};
// The format the chosen name asks for by its extension, ignoring case (".jpg" or ".jpeg"
// JPEG, ".png" PNG, ".bmp" BMP), with the name unchanged; a name without one of these
// extensions takes the format of the save dialog's filter and its extension (".jpg",
// ".bmp" or ".png") appended.
TSheetFile SheetFileFor(const QString& chosen, TSheetFormat filterFormat);

// JPEG at quality 90, an uncompressed 24-bit BMP, or a 24-bit PNG.
QByteArray EncodeSheet(const QImage& sheet, TSheetFormat format);

// Composes and writes the sheet to fileName (already carrying its extension). Throws
// KcError (nothing is written then). The frame size falls back to the first frame's own
// size when the strip has none.
void SaveContactSheet(const QList<QImage>& frames, int Rows, int Columns, int ImgWidth, int Margin, int FrameWidth,
                      int FrameHeight, const QString& fileName, TSheetFormat format,
                      const std::function<void(int)>& progress = {}, const TSheetLabels& labels = TSheetLabels());
