#pragma once
// The animated GIF builder: frames go in one by one, each is reduced to at most 256
// colours with a colour table of its own, and the whole animation is written as one
// GIF89a file; on request it also writes and opens an HTML page showing the result.
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One frame of the animation, already reduced to indexed colour.
struct TGIFFrame {
  int Left = 0, Top = 0;         // where the image lies on the animation's screen
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;   // Width * Height palette indices, top row first (until compressed)
  std::vector<uint8_t> Palette;  // r, g, b per entry; at most 256 entries
  bool Transparent = false;
  int TransIndex = 0;            // index of the lower-left pixel when Transparent, else 0
  uint16_t DelayCs = 0;          // hundredths of a second
  bool KeepPrevious = false;     // disposal "do not dispose" (frame differences); else 0
  QByteArray Compressed;         // the LZW data sub-blocks of the image, each with its length byte
  QString Error;                 // set when the reduction failed
};

// The settings a frame is reduced with, taken when the frame is added.
struct TGIFFrameSettings {
  int Width = 0, Height = 0;
  bool Grayscale = false;
  bool Transparent = false;
  uint32_t Delay = 0;
  float Tolerance = 0;        // see TVLGIF::Tolerance
  float DitherLevel = 1;      // see TVLGIF::DitherLevel
  float FidelityMargin = 0;   // see TVLGIF::FidelityMargin
  int QuantizerSpeed = 8;     // see TVLGIF::QuantizerSpeed
  int MaxColours = 256;       // see TVLGIF::MaxColours
};

// The part of a frame that is written when frames are stored as differences: the
// rectangle that changed, and in it the pixels that keep the picture shown before.
struct TGIFFrameDelta {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Keep;  // Width * Height, 1: not changed (written transparent)
  bool First = false;         // the first frame, written whole
};

// Reduces one Frame image (any of Qt's RGB formats) with the given settings:
// stretched nearest-neighbour to Width x Height when its size differs, then colour
// (adaptive palette, Floyd-Steinberg) or grey (the 256-shade ramp, nearest entry).
// With a delta, only its rectangle is reduced and its kept pixels become transparent.
TGIFFrame ReduceGIFFrame(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameDelta* delta = nullptr);

// Frame differences: the frame reduced as its delta (over the picture before) or whole
// (with the settings of full frames, 'whole'), whichever takes fewer bytes; either way it is
// not disposed of. The first frame is always whole, so that a file with frame differences is
// never larger than the same frames without them. Frames whose changed rectangle is at most
// an eighth of the frame are not tried whole.
TGIFFrame ReduceGIFFrameOrDelta(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameSettings& whole, const TGIFFrameDelta& delta);

// Which pixels of frame (RGBA8888, the animation's size) differ visibly from reference,
// the source colours last written at each pixel; reference takes the changed ones. Pixels
// change in blocks of 4 x 4, when keeping the block's old colours would lose more than
// threshold in the similarity measure (see TVLGIF::ChangeThreshold).
TGIFFrameDelta GIFFrameDelta(const QImage& frame, QImage& reference, float threshold);

// The bytes a reduced frame takes in the GIF stream: graphic control extension, image
// descriptor, local colour table, code size and data sub-blocks with their terminator.
qint64 GIFFrameBytes(const TGIFFrame& f);
// The bytes of the stream around the frames: header, screen descriptor, the looping
// extension for this loop count (when one is written) and the trailer.
qint64 GIFStreamBytes(int32_t loops);

// The mean SSIM of two pictures of the same size over the R, G and B planes, 8 x 8
// windows 4 pixels apart (as ffmpeg's ssim filter measures it).
double GIFPictureSSIM(const QImage& a, const QImage& b);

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
  TVLGIF();   // FormCreate
  ~TVLGIF();  // FormDestroy
  TVLGIF(const TVLGIF&) = delete;
  TVLGIF& operator=(const TVLGIF&) = delete;

  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool value) { FGrayscale = value; }

  int32_t Loops = 0;
  bool Transparent = false;
  uint32_t Delay = 0;
  QString GIFFileName;
  // The same name as the file system's bytes, for a name that is not UTF-8 (which text
  // cannot hold); when empty, GIFFileName is the name.
  QByteArray GIFFileNameBytes;
  QByteArray NativeGIFFileName() const;
  int32_t GIFWidth = 0;
  int32_t GIFHeight = 0;
  // Colour output: 0 keeps the remapped pixels as they are. Above 0, pixels are chosen
  // again so that the LZW encoder matches long strings, as long as each pixel's weighted
  // error stays within this budget: errors weigh more in flat areas and in channels near 0,
  // less in detail, as they do in the structural similarity (SSIM) of the picture. This is
  // where each frame's budget search starts (see FidelityMargin). Either way each palette
  // entry is first moved to the weighted mean of its pixels, which keeps dark channels dark.
  float Tolerance = 0.375f;
  // Colour output, rate control: each frame's budget is chosen starting from Tolerance so
  // that the frame's SSIM stays at most this much below that of the remapped pixels alone
  // at DitherLevel (the largest budget found in a few passes that keeps it). Remapped
  // with diffusion at half strength, frames of video keep an SSIM above Floyd-Steinberg's
  // at full strength, so with this margin a frame ends close to that of Floyd-Steinberg
  // alone.
  float FidelityMargin = 0.017f;
  // Frames after the first are written as differences: only the rectangle that changed,
  // with the pixels that did not change visibly transparent, over the picture before
  // (disposal "do not dispose"). Off: full frames, disposal 0. Not used with Transparent.
  bool FrameDifferences = false;
  // Frame differences: how much structural similarity keeping the picture before may lose
  // in a block of 4 x 4 pixels before the block counts as changed, summed over R, G and B:
  // a shift of the block's mean (weighed as in the luminance term, but never less than a
  // quarter of an error in a flat area) plus the rest of the change against the block's own
  // variance; one pixel losing four times as much changes its block too. Camera noise and
  // the flicker of compressed video stay below it and are kept from the picture before.
  float ChangeThreshold = 0.1f;
  // Frame differences: libimagequant's speed (see QuantizerSpeed); the rectangles are
  // small, so better palettes cost little.
  int DifferencesQuantizerSpeed = 3;
  // Colour output: the strength of the Floyd-Steinberg error diffusion, 0 to 1 (the share
  // of each pixel's error passed on; 0 maps each pixel to its nearest entry). Diffusion at
  // full strength adds noise that costs SSIM (on the fractal 0.978 against 0.988 without
  // any, on a street camera 0.971 against 0.985) and breaks up the runs the LZW encoder
  // needs; half strength keeps most of that while gradients still do not band.
  float DitherLevel = 0.5f;
  // Colour output: libimagequant's speed, 1 (best palettes, slowest) to 10; full frames.
  int QuantizerSpeed = 8;
  // Colour output: the most entries a frame's palette may have (2 to 256).
  int MaxColours = 256;

  // The quality of the colour output, 1 (smallest file) to 100 (closest to the frames):
  // sets Tolerance, FidelityMargin, DitherLevel, QuantizerSpeed and MaxColours (the values
  // above are those of kDefaultQuality). Grey output does not depend on it.
  static constexpr int kDefaultQuality = 75;
  int Quality() const { return FQuality; }
  void SetQuality(int quality);
  // How many frames may be reduced at the same time; 1 reduces each one inside AddFrame.
  // The file is the same either way.
  int Workers = 0;

  // Appends one frame; the caller's bitmap is not changed. Throws KcError when the
  // size is not positive or the frame cannot be reduced.
  void AddFrame(const QImage& Frame);
  // Writes the animation to GIFFileName, replacing an existing file. Without frames it
  // writes nothing and returns false: the caller tells the user (EmptyGIFMessage). Throws
  // KcError when the file cannot be written.
  bool SaveToDisk();
  // Writes the preview page and returns its path, for the caller to open.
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
  // What each frame is reduced with, from the fields above; differences: whether frames
  // are written as differences.
  TGIFFrameSettings FrameSettings(bool differences) const;

  static QString EmptyGIFMessage();

 private:
  // Takes the reduced frames up to and including frame i, in order.
  void CollectUpTo(size_t i);
  void CollectAll();

  bool FGrayscale = false;
  int FQuality = kDefaultQuality;
  int FRepeatCount = -1;                  // NETSCAPE2.0 repeat count of the first frame, -1: none
  std::vector<QFuture<TGIFFrame>> FJobs;  // one per frame added, in order
  std::vector<TGIFFrame> FFrames;         // the reduced frames, taken from FJobs in order
  std::unique_ptr<QThreadPool> FPool;
  qint64 FWrittenSize = -1;
  QImage FReference;  // frame differences: the source colours last written at each pixel
};

// The expected size of the GIF file that TVLGIF writes with the settings of 'like' (its
// fields, not its frames) from these frames: every step-th frame is reduced and
// compressed (with its predecessor as the picture before, for frame differences) and
// their bytes are scaled to all frames. Returns -1 when cancel becomes true.
qint64 EstimateGIFSize(const std::vector<QImage>& frames, const TVLGIF& like, int step = 8, const std::atomic<bool>* cancel = nullptr);
