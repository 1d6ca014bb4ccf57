#pragma once
// The animated GIF builder: frames go in one by one, each is reduced to at most 256
// colours with a colour table of its own, and the whole animation is written as one
// GIF89a file; on request it also writes and opens an HTML page showing the result.
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "export/GIFFrame.h"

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
  // Frame differences: the longest run of unchanged blocks in a row of blocks that is
  // written when changed blocks lie on both sides of it. Its transparent pixels would cut
  // the LZW encoder's strings (which run along the rows); written, the run costs fewer
  // bytes and raises the SSIM (on camera footage about a tenth smaller at the same SSIM
  // up to quality 90; above it larger, so none from 95 on).
  int GapBlocks = 6;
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
  // Full frames: the rate control's result for the frame added last, for the next one, and
  // the settings it was found with (a change of settings starts afresh).
  std::shared_future<TGIFBudgetHint> FLastBudget;
  TGIFFrameSettings FLastBudgetSettings;
};
