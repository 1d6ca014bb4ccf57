#pragma once
// The animated GIF builder: frames go in one by one, each is reduced to at most 256
// colours with a colour table of its own, and the whole animation is written as one
// GIF89a file; on request it also writes and opens an HTML page showing the result.
#include <QByteArray>
#include <QColor>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

// One frame of the animation, already reduced to indexed colour.
struct TGIFFrame {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;   // Width * Height palette indices, top row first (until compressed)
  std::vector<uint8_t> Palette;  // r, g, b per entry; at most 256 entries
  bool Transparent = false;
  int TransIndex = 0;            // index of the lower-left pixel when Transparent, else 0
  uint16_t DelayCs = 0;          // hundredths of a second
  QByteArray Compressed;         // the LZW data sub-blocks of the image, each with its length byte
  QString Error;                 // set when the reduction failed
};

// The settings a frame is reduced with, taken when the frame is added.
struct TGIFFrameSettings {
  int Width = 0, Height = 0;
  bool Grayscale = false;
  bool Transparent = false;
  uint32_t Delay = 0;
  float Tolerance = 0;    // see TVLGIF::Tolerance
  float DitherLevel = 1;  // see TVLGIF::DitherLevel
};

// Reduces one Frame image (any of Qt's RGB formats) with the given settings:
// stretched nearest-neighbour to Width x Height when its size differs, then colour
// (adaptive palette, Floyd-Steinberg) or grey (the 256-shade ramp, nearest entry).
TGIFFrame ReduceGIFFrame(const QImage& frame, const TGIFFrameSettings& s);

// The NETSCAPE2.0 repeat count for a loop count, or -1 when no looping extension is written.
int GIFRepeatCount(int32_t loops);

// The 49 lines of the preview page with every placeholder replaced. The name is given as
// the file system's bytes (or as text, encoded as Qt encodes file names).
QStringList GIFPreviewLines(const QByteArray& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount);
QStringList GIFPreviewLines(const QString& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount);
// "file://" and the absolute path's bytes, percent-encoded (relative paths are taken from
// the working folder).
QString LocalFileUrl(const QByteArray& path);
// The folder the preview page is written to: a folder of the temporary-files folder
// that only this user can write to, created when missing (with trailing "/").
QString GIFPreviewFolder();

class TVLGIF;
// The size text of a GIF image: the bytes SaveToDisk wrote (or would write), as GIFSizeText
// of a byte count gives it.
QString GIFSizeText(TVLGIF& GIF);

class TVLGIF {
 public:
  explicit TVLGIF(QWidget* owner = nullptr);  // FormCreate
  ~TVLGIF();                                   // FormDestroy
  TVLGIF(const TVLGIF&) = delete;
  TVLGIF& operator=(const TVLGIF&) = delete;

  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool value) { FGrayscale = value; }

  int32_t Loops = 0;
  bool Transparent = false;
  QColor TransColor;  // kept for callers; no operation reads it
  uint32_t Delay = 0;
  QString GIFFileName;
  // The same name as the file system's bytes, for a name that is not UTF-8 (which text
  // cannot hold); when empty, GIFFileName is the name.
  QByteArray GIFFileNameBytes;
  QByteArray NativeGIFFileName() const;
  int32_t GIFWidth = 0;
  int32_t GIFHeight = 0;
  // Colour output: 0 keeps the Floyd-Steinberg result as it is. Above 0, pixels are chosen
  // again so that the LZW encoder matches long strings, as long as each pixel's weighted
  // error stays within this budget: errors weigh more in flat areas and in channels near 0,
  // less in detail, as they do in the structural similarity (SSIM) of the picture. The
  // default gives files under 0.6 times the size of ffmpeg's at a higher SSIM on our
  // benchmark. Either way each palette entry is first moved to the weighted mean of its
  // pixels, which keeps dark channels dark.
  float Tolerance = 0.375f;
  // Colour output: the strength of the Floyd-Steinberg error diffusion, 0 to 1 (the share
  // of each pixel's error passed on).
  float DitherLevel = 1.f;
  // How many frames may be reduced at the same time; 1 reduces each one inside AddFrame.
  // The file is the same either way.
  int Workers = 0;

  // Appends one frame; the caller's bitmap is not changed. Throws KcError when the
  // size is not positive or the frame cannot be reduced.
  void AddFrame(const QImage& Frame);
  // Writes the animation to GIFFileName, replacing an existing file. Without frames it
  // shows the error box and writes nothing (returns false). Throws KcError when the
  // file cannot be written.
  bool SaveToDisk();
  // Writes the preview page and opens it; returns the page's path.
  QString MakeGIFPreview();

  int FrameCount() const { return int(FFrames.size()); }
  // The whole GIF stream (waits for frames still being reduced).
  QByteArray Encode();
  // The same stream handed to write piece by piece; throws KcError when giflib fails or
  // write returns false.
  void EncodeTo(const std::function<bool(const char* data, int size)>& write);
  // Bytes of the last file written by SaveToDisk, or of the encoded stream.
  qint64 EncodedSize();
  const TGIFFrame& Frame(int i);

  static QString EmptyGIFMessage();

 private:
  // Takes the reduced frames up to and including frame i, in order.
  void CollectUpTo(size_t i);
  void CollectAll();

  QWidget* FOwner;
  bool FGrayscale = false;
  int FRepeatCount = -1;                  // NETSCAPE2.0 repeat count of the first frame, -1: none
  std::vector<QFuture<TGIFFrame>> FJobs;  // one per frame added, in order
  std::vector<TGIFFrame> FFrames;         // the reduced frames, taken from FJobs in order
  std::unique_ptr<QThreadPool> FPool;
  qint64 FWrittenSize = -1;
};
