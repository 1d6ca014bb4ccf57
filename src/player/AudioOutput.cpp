/*
 * Plays the sound of a video: Push queues compressed packets, and the device's callback pulls
 * 16-bit samples through Fill, which has Refill decode and resample them frame by frame. While
 * writing, Fill anchors the clock that ClockAt extrapolates from. FMutex guards the queue, the
 * clock and the minimum time; the decoder, resampler and sample buffer have no lock, so Close
 * stops the device before freeing them.
 */
#include "player/AudioOutput.h"

#include <algorithm>
#include <cstring>

using namespace ffplayer;

// ---- SDL2 ---------------------------------------------------------------------------------

namespace {

// SDL calls back on its own thread whenever it wants samples. It opens the device paused, so
// nothing is asked for before SetPaused(false).
class TSdlAudioDevice : public TAudioDevice {
 public:
  ~TSdlAudioDevice() override { Close(); }
  bool Open(const TAudioFormat& want, TFill fill, TAudioFormat* got) override {
    FFill = std::move(fill);
    SDL_AudioSpec w{}, g{};
    w.freq = want.Freq;
    w.format = AUDIO_S16SYS;
    w.channels = Uint8(want.Channels);
    w.samples = Uint16(want.Samples);
    w.callback = &Callback;
    w.userdata = this;
    FDev = AV.SDL_OpenAudioDevice(nullptr, 0, &w, &g, 0);
    if (!FDev) return false;
    got->Freq = g.freq;
    got->Channels = g.channels;
    got->Samples = g.samples;
    return true;
  }
  void SetPaused(bool paused) override {
    if (FDev) AV.SDL_PauseAudioDevice(FDev, paused ? 1 : 0);
  }
  void Close() override {
    if (FDev) AV.SDL_CloseAudioDevice(FDev);  // waits for a running callback
    FDev = 0;
  }

 private:
  static void Callback(void* userdata, Uint8* stream, int len) { static_cast<TSdlAudioDevice*>(userdata)->FFill(stream, len); }
  SDL_AudioDeviceID FDev = 0;
  TFill FFill;
};

}  // namespace

// SDL's audio part is started once and the outcome remembered: after a failure, later calls return
// null without trying again.
std::unique_ptr<TAudioDevice> NewSdlAudioDevice() {
  static bool tried = false, ok = false;
  if (!tried) {
    tried = true;
    // SDL would take SIGINT and SIGTERM over (turning them into quit events nobody reads)
    // wherever the program has not set its own handlers: the program's signals stay its own.
    if (qEnvironmentVariableIsEmpty("SDL_NO_SIGNAL_HANDLERS")) qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
    ok = AV.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!ok) return nullptr;
  const char* drv = AV.SDL_GetCurrentAudioDriver();
  // The dummy driver plays nothing, so it counts as having no device.
  if (!drv || qstrcmp(drv, "dummy") == 0) return nullptr;
  return std::make_unique<TSdlAudioDevice>();
}

// ---- no device ----------------------------------------------------------------------------

bool TNullAudioDevice::Open(const TAudioFormat& want, TFill fill, TAudioFormat* got) {
  FFill = std::move(fill);
  FPaused = true;
  *got = want;
  return true;
}

// Here the caller drives the callback. While paused it gets len bytes of silence; a zero or
// negative len gives an empty array.
QByteArray TNullAudioDevice::Pull(int len) {
  QByteArray out(std::max(0, len), '\0');
  if (!FPaused && FFill && len > 0) FFill(reinterpret_cast<uint8_t*>(out.data()), len);
  return out;
}

// ---- the sound of the video ----------------------------------------------------------------

bool TAudioOutput::Open(const AVStream* as, std::unique_ptr<TAudioDevice> device) {
  Close();
  if (!as || !device) return false;
  const AVCodec* ac = AV.avcodec_find_decoder(as->codecpar->codec_id);
  if (!ac) return false;
  FCtx = AV.avcodec_alloc_context3(ac);
  if (!FCtx || AV.avcodec_parameters_to_context(FCtx, as->codecpar) < 0 || AV.avcodec_open2(FCtx, ac, nullptr) < 0) {
    if (FCtx) AV.avcodec_free_context(&FCtx);
    return false;
  }
  FTimeBase = as->time_base;
  TAudioFormat want;
  want.Freq = FCtx->sample_rate > 0 ? FCtx->sample_rate : 44100;
  // Mono stays mono; anything wider is asked for as stereo, so six channels become two.
  want.Channels = FCtx->ch_layout.nb_channels >= 2 ? 2 : 1;
  want.Samples = 1024;
  // The callback is handed over before the resampler and frame exist, which relies on the device
  // staying paused until SetPaused(false).
  if (!device->Open(want, [this](uint8_t* s, int n) { Fill(s, n); }, &FFormat) || FFormat.Freq <= 0 ||
      FFormat.Channels <= 0) {
    device->Close();
    AV.avcodec_free_context(&FCtx);
    return false;
  }
  AVChannelLayout outLayout;
  AV.av_channel_layout_default(&outLayout, FFormat.Channels);
  const bool swrOk = AV.swr_alloc_set_opts2(&FSwr, &outLayout, AV_SAMPLE_FMT_S16, FFormat.Freq, &FCtx->ch_layout,
                                            FCtx->sample_fmt, FCtx->sample_rate, 0, nullptr) >= 0 &&
                     AV.swr_init(FSwr) >= 0;
  AV.av_channel_layout_uninit(&outLayout);
  if (!swrOk) {
    device->Close();
    if (FSwr) AV.swr_free(&FSwr);
    AV.avcodec_free_context(&FCtx);
    return false;
  }
  FFrame = AV.av_frame_alloc();
  FSerial = -1;
  FDevice = std::move(device);
  return true;
}

void TAudioOutput::SetPaused(bool paused) {
  if (FDevice) FDevice->SetPaused(paused);
}

void TAudioOutput::Close() {
  if (FDevice) {
    // This has to come first: SDL's close waits for a running callback, so afterwards no Fill can
    // use the objects freed below.
    FDevice->Close();
    FDevice.reset();
  }
  ClearQueue();
  if (!AVLibLoaded()) return;
  if (FSwr) AV.swr_free(&FSwr);
  if (FFrame) AV.av_frame_free(&FFrame);
  if (FCtx) AV.avcodec_free_context(&FCtx);
  FBuf.clear();
  FBufPos = 0;
  FBufPts = 0;
  FSerial = -1;
  std::lock_guard<std::mutex> lk(FMutex);
  FMinPts = FClockPts = INT64_MIN;
}

// Takes over pkt, which is freed after decoding, on clearing, or here when the queue is full and
// it has become the oldest entry. The oldest entry may also be a flush mark, which has no packet
// to free.
void TAudioOutput::Push(AVPacket* pkt, int serial) {
  std::lock_guard<std::mutex> lk(FMutex);
  if (FQueue.size() >= kMaxAudioPackets) {
    if (FQueue.front().Pkt) AV.av_packet_free(&FQueue.front().Pkt);
    FQueue.pop_front();
  }
  FQueue.push_back({pkt, serial});
}

void TAudioOutput::PushFlush(int serial) {
  std::lock_guard<std::mutex> lk(FMutex);
  FQueue.push_back({nullptr, serial, true, false});
}

void TAudioOutput::ClearQueue() {
  std::lock_guard<std::mutex> lk(FMutex);
  if (AVLibLoaded()) FreePacketQueue(FQueue);
}

void TAudioOutput::SetMinPts(int64_t pts) {
  std::lock_guard<std::mutex> lk(FMutex);
  FMinPts = pts;
}

void TAudioOutput::ResetClock() {
  std::lock_guard<std::mutex> lk(FMutex);
  FClockPts = INT64_MIN;
}

bool TAudioOutput::ClockAt(int64_t now, int64_t* pts) const {
  std::lock_guard<std::mutex> lk(FMutex);
  // The clock runs on from its last anchor for under half a second: 100000 us after an anchor at
  // 2000000 it reads 2100000, and from 500000 us on there is no clock.
  if (FClockPts == INT64_MIN || now - FClockTime >= 500000) return false;
  *pts = FClockPts + (now - FClockTime);
  return true;
}

void TAudioOutput::Fill(uint8_t* stream, int len) {
  const int bytesPerSec = FFormat.Freq * FFormat.Channels * 2;
  const int64_t now = NowUs();
  bool anchored = false;
  while (len > 0) {
    if (FBufPos >= FBuf.size()) {
      if (!Refill()) break;
      continue;
    }
    // Done once per call, at the first byte written. For 44100 Hz stereo, 17640 bytes into the
    // buffer is 100000 us past FBufPts, and a device buffer of 1024 samples takes off 23219 us. A
    // call that writes no samples leaves the old anchor to run out.
    if (!anchored) {
      // The sample written first now sounds after what the device still holds.
      const int64_t pts = FBufPts + int64_t(FBufPos) * kUs / bytesPerSec;
      std::lock_guard<std::mutex> lk(FMutex);
      FClockPts = pts - int64_t(FFormat.Samples) * kUs / FFormat.Freq;
      FClockTime = now;
      anchored = true;
    }
    const int n = std::min(len, int(FBuf.size()) - FBufPos);
    memcpy(stream, FBuf.constData() + FBufPos, size_t(n));
    FBufPos += n;
    stream += n;
    len -= n;
  }
  // Nothing more is decoded in time; zero bytes are silence in signed 16-bit samples.
  if (len > 0) memset(stream, 0, size_t(len));
}

// Decodes the next audio frame into FBuf; false when none is ready.
bool TAudioOutput::Refill() {
  // Asks the decoder for a frame before feeding it, since one packet can yield several; a queue
  // entry is taken only when it gives none.
  for (;;) {
    const int r = AV.avcodec_receive_frame(FCtx, FFrame);
    if (r >= 0) {
      const int64_t pts = FFrame->best_effort_timestamp == AV_NOPTS_VALUE
                              ? FBufPts
                              : Rescale(FFrame->best_effort_timestamp, FTimeBase, AVRational{1, int(kUs)}) - FOriginUs;
      // This is an upper bound; swr_convert returns the samples per channel really written, and
      // the buffer is cut to that.
      const int outSamples = AV.swr_get_out_samples(FSwr, FFrame->nb_samples);
      FBuf.resize(std::max(0, outSamples) * FFormat.Channels * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(FBuf.data())};
      const int got = AV.swr_convert(FSwr, out, outSamples, const_cast<const uint8_t**>(FFrame->extended_data),
                                     FFrame->nb_samples);
      const int64_t dur = int64_t(FFrame->nb_samples) * kUs / std::max(1, FCtx->sample_rate);
      AV.av_frame_unref(FFrame);
      if (got <= 0) continue;
      FBuf.resize(got * FFormat.Channels * 2);
      FBufPos = 0;
      FBufPts = pts;
      int64_t minPts;
      {
        std::lock_guard<std::mutex> lk(FMutex);
        minPts = FMinPts;
      }
      if (pts + dur <= minPts) continue;  // before the seek target
      return true;
    }
    TPacket p;
    {
      // Held only to take the entry, so Push need not wait while a packet is decoded.
      std::lock_guard<std::mutex> lk(FMutex);
      if (FQueue.empty()) return false;
      p = FQueue.front();
      FQueue.pop_front();
    }
    // A new serial marks a break in the stream, so what the decoder still holds from before it is
    // dropped.
    if (p.Serial != FSerial) {
      AV.avcodec_flush_buffers(FCtx);
      FSerial = p.Serial;
    }
    // A flush mark stops here: sending the decoder a null packet would tell it the stream has
    // ended.
    if (p.Pkt) {
      AV.avcodec_send_packet(FCtx, p.Pkt);
      AV.av_packet_free(&p.Pkt);
    }
  }
}
