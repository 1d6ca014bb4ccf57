#pragma once
// The video decoder of the player: the codec, the optional filter graph and the conversion
// of each frame to a full-size 24-bit picture; it also gives every decoded frame its final
// time (the frame's own, or with derived times the packets' in decode order).
//
// Threads and who owns what:
//   UI thread     - Open and every field under "fixed for a session", before the threads
//                   start (Open, the first picture) and after they are joined (Close).
//   video thread  - everything else while the session's threads run: the codec context's
//                   decoding state, the filter graph, the scaler and the frame times.
// Convert is const and takes a scaler of the caller's own, so that the UI thread can
// convert frames kept for stepping backward with its own scaler while the video thread
// decodes.
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

#include "player/FrameConvert.h"
#include "player/PlayerTypes.h"

// An H.264 packet (NAL units each after a length of lengthSize bytes, or after start codes
// with lengthSize 0) that holds only a picture no other picture refers to: slices of a
// non-IDR picture with nal_ref_idc 0, besides nothing but SEI, access unit delimiters and
// filler. Leaving such a picture out changes no other picture (a parameter set or any other
// unit in the packet keeps it in).
bool H264PictureIsDisposable(const uint8_t* data, int size, int lengthSize);

class TVideoDecoder {
 public:
  TVideoDecoder() = default;
  TVideoDecoder(const TVideoDecoder&) = delete;
  TVideoDecoder& operator=(const TVideoDecoder&) = delete;
  ~TVideoDecoder() { Close(); }

  // ---- Fixed for a session ----
  AVCodecContext* Ctx = nullptr;
  AVRational TimeBase{1, 1};
  int64_t OriginTs = 0;  // stream time of position 0 (TimeBase units)
  double FrameRate = 0;  // nominal frames per second, 0 when unknown
  int Rotation = 0;      // clockwise degrees applied to every picture
  bool CanSkipNonRef = false;
  // H.264 in progressive (or unmarked) video: the size of the length before each NAL unit
  // of a packet (1 to 4), 0 where start codes part them; -1: other video.
  int H264LengthSize = -1;
  // The container gives some pictures no time, or gives decode times as presentation times
  // (packed B-frames in AVI, some cameras' MP4): pictures take the packets' times in the
  // order the decoder hands them out, as a full decode numbers them. Set with the first
  // picture.
  bool DerivedTimes = false;
  bool PackedBFrames = false;
  QString Filters;  // filter-graph description; empty: none

  // ---- Video thread ----
  bool FrameHadTime = true;  // the last decoded frame came with a time of its own

  // Opens a decoder for the stream; false with *why when it cannot.
  bool Open(const AVStream* vs, QString* why);
  // Frees the codec, the graph and the scaler.
  void Close();
  bool HasFilters() const { return !Filters.trimmed().isEmpty(); }
  // The packet holds a picture that no other picture refers to (H264PictureIsDisposable).
  bool Disposable(const AVPacket* p) const {
    return H264LengthSize >= 0 && H264PictureIsDisposable(p->data, p->size, H264LengthSize);
  }

  // A decoded frame's time (after FixFrameTime) in microseconds from the first frame.
  int64_t TimeUs(const AVFrame* f) const { return PacketUs(f->pts); }
  // A time in stream units as microseconds from the first frame.
  int64_t PacketUs(int64_t ts) const { return ffplayer::Rescale(ts - OriginTs, TimeBase, AVRational{1, int(ffplayer::kUs)}); }

  // A packet goes to the decoder: with derived times, its time waits for a picture.
  void NotePacketTime(const AVPacket* p);
  // The decoder was flushed: no time waits, no frame came before.
  void ResetFrameTimes();
  // Gives a decoded frame its final time (f->pts, stream units), so that every later look
  // at it agrees.
  void FixFrameTime(AVFrame* f);
  // The filter graph is made anew for the next frame (after a flush).
  void ResetGraph();

  // Filters and converts a decoded frame; appends the resulting pictures to out.
  bool MakePictures(AVFrame* f, std::vector<ffplayer::TPicture>& out);
  // Pictures are written into memory of the decoder's picture pool (any thread).
  bool Convert(const AVFrame* f, QImage& out, QSize& display, TScaler& sc) const {
    return ConvertVideoFrame(f, Rotation, out, display, sc, FPool.get());
  }
  // A copy of a picture in memory of the pool (any thread); a null one when out of memory.
  QImage CopyPicture(const QImage& picture) const;
  // Has the pool prepare memory for count more pictures like this one ahead (0: no more).
  void KeepPicturesReady(int count, const QImage& like) {
    if (FPool) FPool->KeepReady(count, like);
  }

 private:
  bool EnsureGraph(const AVFrame* f);

  AVFilterGraph* FGraph = nullptr;
  AVFilterContext* FSrc = nullptr;
  AVFilterContext* FSink = nullptr;
  int FGraphW = 0, FGraphH = 0, FGraphFmt = -1;
  TScaler FScaler;
  // Made by Open; the pictures it lends out may outlive the decoder.
  std::shared_ptr<TPicturePool> FPool;
  int64_t FLastFrameTs = AV_NOPTS_VALUE;  // the last decoded frame's time (stream units)
  // Derived times: the times of the packets given to the decoder since it was last flushed,
  // smallest first (a heap); each picture the decoder hands out takes the smallest.
  std::vector<int64_t> FPendingTimes;
};
