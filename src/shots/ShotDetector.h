#pragma once
// Shot detection: the first frame of every shot of a video, found in one reading of its
// frames at a small size.
//
// Each frame is reduced to a 32 x 18 luma grid and a joint histogram of luma and colour
// (TShotFeatures). A frame starts a new shot when
//   - it differs from the frame before (ShotDistance) by at least the threshold more than
//     the frames around it differ from theirs (the median of the six before and the six
//     after): steady fast motion or a pan raises every difference alike, a cut stands out;
//   - and the change stays: none of the next four frames looks like the frame before it
//     again, and it looks like none of the four frames before that one. A camera flash or a
//     frame or two of something else comes back to the picture it left, and is no cut.
// A gradual change (a dissolve, a fade out and in) starts a shot at its middle: two frames
// some way apart (TShotDetector::kSpans), neither of them flat, differ as a cut does, and
// every frame between them is a blend of the two and of a flat colour (its luma grid a sum
// of theirs and a constant, nearly exactly), the blend moving from the first to the second
// in small steps.
// A pan or motion makes frames that are no such blend; a flash comes back to where it was.
// The decision about a frame waits for the frames after it (kLag of them, longer while a
// gradual change goes on).
#include <QImage>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct AVFrame;
struct SwsContext;

struct TShotFeatures {
  static constexpr int GridW = 32, GridH = 18;  // luma grid
  static constexpr int Bins = 8 * 4 * 4;        // luma x blue-difference x red-difference
  std::array<uint8_t, GridW * GridH> Luma{};
  std::array<float, Bins> Hist{};  // sums to 1
};

// How different two frames look: 0 the same, 1 nothing alike. The mean of the histograms'
// distance (half their absolute differences) and of the luma grids' mean absolute
// difference at the shift of up to two cells that matches them best (a quarter of full
// scale counting as everything).
double ShotDistance(const TShotFeatures& a, const TShotFeatures& b);

// Features of a 64 x 36 picture given as full planes of luma and colour differences
// (rows of 64 bytes each).
TShotFeatures ShotFeaturesOfPlanes(const uint8_t* y, const uint8_t* u, const uint8_t* v);
// Features of a picture of any size (scaled to 64 x 36 first).
TShotFeatures ShotFeaturesOf(const QImage& picture);

// The features of decoded frames. The usual 8-bit planar pictures are averaged straight
// from the decoder's planes, others go through the scaler.
class TFrameFeatures {
 public:
  static constexpr int kW = 64, kH = 36;  // the picture the features are taken from
  TFrameFeatures() = default;
  TFrameFeatures(const TFrameFeatures&) = delete;
  TFrameFeatures& operator=(const TFrameFeatures&) = delete;
  ~TFrameFeatures();
  bool Of(const AVFrame* f, TShotFeatures* out);

 private:
  bool FromPlanes(const AVFrame* f);
  bool Scaled(const AVFrame* f);
  SwsContext* FSws = nullptr;
  std::array<uint8_t, kW * kH> FY{}, FU{}, FV{};
};

// The default threshold: how much more than its neighbours a frame must differ from the
// one before to start a shot.
inline constexpr double kDefaultShotThreshold = 0.09;

class TShotDetector {
 public:
  static constexpr int kWindow = 6;  // frames on either side whose differences are compared
  static constexpr int kReturn = 4;  // frames within which a flash comes back
  // Half the spans of frames looked at for a gradual change: a change of up to twice the
  // largest is seen whole, a longer one in parts.
  static constexpr std::array<int, 4> kSpans = {4, 6, 9, 12};
  static constexpr int kMaxSpan = 12;
  // The longest run of overlapping spans that still counts as one gradual change.
  static constexpr int kLongestChange = 6 * kMaxSpan;
  // How many frames after a frame the decision about it waits for, outside gradual changes.
  static constexpr int kLag = 2 * kMaxSpan + 1;

  explicit TShotDetector(double threshold = kDefaultShotThreshold) : FThreshold(threshold) {}
  // The next frame, in display order (the first pushed is frame 0).
  void Push(const TShotFeatures& f);
  // No more frames come: the last ones are decided.
  void Finish();
  // The frames found to start a shot since the last call, in order; frame 0 is the first.
  std::vector<int64_t> TakeShotStarts();
  // Frames decided so far (every frame before this number): none of them is reported later.
  int64_t Decided() const { return FReleased; }
  // Frames pushed so far.
  int64_t Count() const { return FCount; }

  // The difference of frame i from the frame before (0 for frame 0); frame i must still
  // be kept (within kLag + kWindow of the last pushed).
  double Score(int64_t i) const;

 private:
  struct TEntry {
    TShotFeatures F;
    double Score;  // distance from the frame before
    std::array<float, TShotFeatures::GridW * TShotFeatures::GridH> Centred;  // luma less its mean
  };
  // Overlapping spans that each look like a gradual change.
  struct TChange {
    int64_t First = 0, Last = 0;  // from the first span's start to the last one's end
    // The spans' middles, each weighed by how much its ends differ: the change's middle is
    // their mean (spans inside a long change each find their own centre, around it).
    double Middles = 0, Weights = 0;
  };
  const TEntry& At(int64_t i) const { return FFrames[size_t(i - FFirst)]; }
  bool IsCut(int64_t i) const;
  // Whether frames a..b look like a gradual change; its middle then in *middle.
  bool IsGradual(int64_t a, int64_t b, int64_t* middle) const;
  void LookForGradual();
  void EndChange();
  void Decide(bool all);

  double FThreshold;
  std::deque<TEntry> FFrames;
  int64_t FFirst = 0;  // number of FFrames.front()
  int64_t FCount = 0;
  int64_t FNext = 0;   // next frame to judge for a cut
  int64_t FReleased = 0;  // frames before this are decided and their starts handed out
  std::vector<int64_t> FCuts;     // found, not yet handed out
  std::vector<int64_t> FGradual;  // middles of gradual changes, not yet handed out
  std::vector<int64_t> FRecentCuts;  // cuts within the reach of an open change
  bool FChangeOpen = false;
  TChange FChange;
  std::vector<int64_t> FStarts;
};
// The shots of a video file.
struct TShot {
  int64_t FrameNumber = -1;  // 0-based display number; -1 when the scan did not start at 0
  int64_t PtsUs = 0;         // play time, microseconds (as the player gives it)
  QImage Picture;            // the frame itself, with TShotScan::KeepPictures
};

struct TShotScan {
  QString File;
  double Threshold = kDefaultShotThreshold;
  // Where to begin: the frame shown at this play time (the key frame before it is
  // decoded but not judged). With StartUs 0 the first frame is the first shot's start;
  // otherwise only shots starting after the frame at StartUs count.
  int64_t StartUs = 0;
  int64_t MaxShots = -1;       // stop after this many (-1: no limit)
  bool KeepPictures = false;   // each shot's first frame as a full-size picture
  std::function<void(const TShot&)> OnShot;   // each shot as soon as it is found
  std::function<void(double)> OnProgress;     // 0 to 1, now and then
  const std::atomic<bool>* Cancel = nullptr;  // set: the scan ends early (false, "cancelled")
};

// Reads the video once and finds its shots. The media libraries must be loaded. False
// with *why in a few words when the file cannot be read (or the scan was cancelled); a
// file damaged further on gives the shots up to the damage.
bool ScanShots(const TShotScan& scan, std::vector<TShot>* shots, QString* why);
