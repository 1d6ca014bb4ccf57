#include "player/FrameConvert.h"

#include "player/HdrToSdr.h"

#include <QTransform>
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

void TScaler::Free() {
  if (Sws) AV.sws_freeContext(Sws);
  Sws = nullptr;
  Space = Range = -1;
  Hdr.reset();
}

namespace {
// Memory for a picture: ordinary pages. Huge pages would take a 1080p picture in three
// faults instead of some 1,500, but the system hands them out from its large free blocks,
// which a virtual machine's host has often taken back: measured on such a machine, the
// first write of a 1080p picture cost 3 ms of processor time in ordinary pages and 9 to 19
// ms in huge pages (bench/player, "fresh memory").
uchar* AllocatePixels(size_t size) { return static_cast<uchar*>(std::malloc(size)); }

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// Maps every page of a new buffer for writing (cleared by the system), so that writing the
// picture later faults no more.
void MapForWriting(uchar* data, size_t size) {
  constexpr uintptr_t kPage = 4096;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kPage - 1);
  if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0) return;
  // Older systems: one write per page does the same.
  volatile uchar* p = data;
  for (size_t i = 0; i < size; i += kPage) p[i] = 0;
  if (size) p[size - 1] = 0;
}
}  // namespace

struct TPicturePool::TTag {
  std::shared_ptr<TPicturePool> Pool;
  TBuffer Buffer;
};

std::shared_ptr<TPicturePool> TPicturePool::Create(int maxFree) {
  return std::shared_ptr<TPicturePool>(new TPicturePool(maxFree));
}

TPicturePool::~TPicturePool() {
  {
    std::lock_guard<std::mutex> lk(FMutex);
    FStop = true;
  }
  FPrepare.notify_all();
  if (FPreparer.joinable()) FPreparer.join();
  for (TBuffer& b : FFree) std::free(b.Data);
}

size_t TPicturePool::BufferSize(int width, int height, QImage::Format format, qsizetype* bytesPerLine) {
  const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
  const qsizetype bpl = ((qsizetype(width) * depth + 31) / 32) * 4;  // 32-bit aligned lines
  if (bytesPerLine) *bytesPerLine = bpl;
  return width <= 0 || height <= 0 ? 0 : size_t(bpl) * size_t(height);
}

int TPicturePool::FreeOfSize(size_t size) const {
  int n = 0;
  for (const TBuffer& b : FFree) n += b.Size == size;
  return n;
}

void TPicturePool::KeepReady(int count, const QImage& like) {
  const size_t size = count > 0 ? BufferSize(like.width(), like.height(), like.format(), nullptr) : 0;
  {
    std::lock_guard<std::mutex> lk(FMutex);
    if (size == 0) count = 0;
    if (count == FReadyCount && size == FReadySize) return;
    FReadyCount = count;
    FReadySize = size;
    if (count > 0 && !FPreparer.joinable()) FPreparer = std::thread([this] { PrepareLoop(); });
  }
  FPrepare.notify_all();
}

int TPicturePool::FreeBuffers() {
  std::lock_guard<std::mutex> lk(FMutex);
  return int(FFree.size());
}

void TPicturePool::PrepareLoop() {
  std::unique_lock<std::mutex> lk(FMutex);
  while (!FStop) {
    if (FReadyCount <= 0 || FreeOfSize(FReadySize) >= FReadyCount) {
      FPrepare.wait(lk);
      continue;
    }
    const size_t size = FReadySize;
    lk.unlock();
    uchar* data = AllocatePixels(size);
    if (data) MapForWriting(data, size);
    lk.lock();
    if (!data) {
      FReadyCount = 0;  // out of memory: the decoding thread will say so
      continue;
    }
    if (!FStop && size == FReadySize && FreeOfSize(size) < FReadyCount)
      FFree.push_back(TBuffer{data, size});
    else
      std::free(data);
  }
}

QImage TPicturePool::NewImage(int width, int height, QImage::Format format) {
  qsizetype bpl = 0;
  const size_t size = BufferSize(width, height, format, &bpl);
  if (size == 0) return QImage();
  TBuffer buf{nullptr, size};
  bool prepare = false;
  {
    std::lock_guard<std::mutex> lk(FMutex);
    for (size_t i = 0; i < FFree.size(); ++i)
      if (FFree[i].Size == size) {
        buf = FFree[i];
        FFree.erase(FFree.begin() + qsizetype(i));
        break;
      }
    prepare = FReadyCount > 0 && size == FReadySize;
  }
  if (prepare) FPrepare.notify_all();
  if (!buf.Data) {
    // None prepared: the pages are mapped in one call before the picture is written, which
    // costs less than a fault for each of them in the middle of the conversion.
    buf.Data = AllocatePixels(size);
    if (buf.Data) MapForWriting(buf.Data, size);
  }
  if (!buf.Data) return QImage();
  auto* tag = new TTag{shared_from_this(), buf};
  QImage img(buf.Data, width, height, bpl, format, &TPicturePool::Release, tag);
  if (img.isNull()) {
    delete tag;
    std::free(buf.Data);
  }
  return img;
}

void TPicturePool::Release(void* t) {
  auto* tag = static_cast<TTag*>(t);
  {
    TPicturePool& pool = *tag->Pool;
    std::lock_guard<std::mutex> lk(pool.FMutex);
    if (int(pool.FFree.size()) < std::max(pool.FMaxFree, pool.FReadyCount)) {
      pool.FFree.push_back(tag->Buffer);
      tag->Buffer.Data = nullptr;
    }
  }
  std::free(tag->Buffer.Data);
  delete tag;  // may end the pool: its lock is released by now
}

// The scaler for an SDR frame, set to the frame's matrix and range: as tagged; else the
// matrix that goes with the tagged primaries; else BT.709 from 1280 x 720 up and BT.601
// below. JPEG range when tagged or a JPEG pixel format.
static bool PrepareSdrScaler(const AVFrame* f, TScaler& sc) {
  int space = f->colorspace;
  if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED || space > AVCOL_SPC_BT2020_CL) {
    if (f->color_primaries == AVCOL_PRI_BT709)
      space = AVCOL_SPC_BT709;
    else if (f->color_primaries == AVCOL_PRI_BT470BG || f->color_primaries == AVCOL_PRI_SMPTE170M)
      space = AVCOL_SPC_BT470BG;
    else
      space = (f->width >= 1280 || f->height >= 720) ? AVCOL_SPC_BT709 : AVCOL_SPC_BT470BG;
  }
  const AVPixelFormat fmt = AVPixelFormat(f->format);
  const bool jpegFmt = fmt == AV_PIX_FMT_YUVJ420P || fmt == AV_PIX_FMT_YUVJ422P || fmt == AV_PIX_FMT_YUVJ444P ||
                       fmt == AV_PIX_FMT_YUVJ440P || fmt == AV_PIX_FMT_YUVJ411P;
  const int range = (f->color_range == AVCOL_RANGE_JPEG || jpegFmt) ? 1 : 0;
  SwsContext* sws = AV.sws_getCachedContext(sc.Sws, f->width, f->height, fmt, f->width, f->height,
                                            AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!sws) return false;
  if (sws != sc.Sws || space != sc.Space || range != sc.Range) {
    sc.Sws = sws;
    int swsSpace = SWS_CS_DEFAULT;
    switch (space) {
      case AVCOL_SPC_BT709: swsSpace = SWS_CS_ITU709; break;
      case AVCOL_SPC_FCC: swsSpace = SWS_CS_FCC; break;
      case AVCOL_SPC_SMPTE240M: swsSpace = SWS_CS_SMPTE240M; break;
      case AVCOL_SPC_BT2020_NCL:
      case AVCOL_SPC_BT2020_CL: swsSpace = SWS_CS_BT2020; break;
      default: swsSpace = SWS_CS_ITU601; break;
    }
    const int* coefs = AV.sws_getCoefficients(swsSpace);
    AV.sws_setColorspaceDetails(sc.Sws, coefs, range, AV.sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    sc.Space = space;
    sc.Range = range;
  }
  return true;
}

bool ConvertVideoFrame(const AVFrame* f, int rotation, QImage& out, QSize& display, TScaler& sc,
                       TPicturePool* pool) {
  if (f->width <= 0 || f->height <= 0 || f->format < 0 || !f->data[0]) return false;
  const bool hdr = IsHdrFrame(f);
  if (!hdr && !PrepareSdrScaler(f, sc)) return false;
  QImage img = pool && !rotation ? pool->NewImage(f->width, f->height, QImage::Format_RGB888)
                                  : QImage(f->width, f->height, QImage::Format_RGB888);
  if (img.isNull()) return false;
  uint8_t* dst[4] = {img.bits(), nullptr, nullptr, nullptr};
  int dstStride[4] = {int(img.bytesPerLine()), 0, 0, 0};
  if (hdr) {
    if (!sc.Hdr) sc.Hdr = std::make_shared<THdrToSdr>();
    if (!sc.Hdr->Convert(f, dst[0], dstStride[0])) return false;
  } else if (AV.sws_scale(sc.Sws, f->data, f->linesize, 0, f->height, dst, dstStride) <= 0) {
    return false;
  }
  AVRational sar = f->sample_aspect_ratio;
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
  int dw = f->width, dh = f->height;
  if (sar.num > sar.den)
    dw = int(int64_t(f->width) * sar.num / sar.den);
  else if (sar.num < sar.den)
    dh = int(int64_t(f->height) * sar.den / sar.num);
  if (rotation) {
    img = img.transformed(QTransform().rotate(rotation));
    if (img.format() != QImage::Format_RGB888) img = img.convertToFormat(QImage::Format_RGB888);
    if (rotation == 90 || rotation == 270) std::swap(dw, dh);
  }
  out = std::move(img);
  display = QSize(dw, dh);
  return true;
}


int StreamRotation(const AVStream* vs) {
  const uint8_t* m = AV.av_stream_get_side_data(vs, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (!m) return 0;
  const double a = -AV.av_display_rotation_get(reinterpret_cast<const int32_t*>(m));
  int r = int(std::lround(a / 90.0)) * 90 % 360;
  if (r < 0) r += 360;
  return r;
}
