// The GIF stream of the animation: each frame's data compressed with giflib when the frame
// is reduced, and the stream put together from them, with the looping extension and each
// frame's graphic control extension.
#include "app/errors.h"
#include "export/GIFEncoder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>
#include <functional>
#include <gif_lib.h>

#include "export/VLGIFForm.h"

namespace {

using TGifSink = std::function<bool(const char* data, int size)>;

int writeToSink(GifFileType* gif, const GifByteType* data, int len) {
  return (*static_cast<TGifSink*>(gif->UserData))(reinterpret_cast<const char*>(data), len) ? len : 0;
}

void gifCheck(int rc, GifFileType* gif) {
  if (rc != GIF_OK) throw KcError(QCoreApplication::translate("TVLGIF", "The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(gif->Error))));
}

// A giflib writer into a byte array or any sink; closed (and freed) on every path.
struct TGifWriter {
  explicit TGifWriter(QByteArray& out)
      : TGifWriter(TGifSink([&out](const char* data, int size) {
          out.append(data, size);
          return true;
        })) {}
  explicit TGifWriter(TGifSink sink) : Sink(std::move(sink)) {
    int err = 0;
    Gif = EGifOpen(&Sink, writeToSink, &err);
    if (!Gif) throw KcError(QCoreApplication::translate("TVLGIF", "The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(err))));
  }
  ~TGifWriter() {
    if (Gif) EGifCloseFile(Gif, nullptr);
  }
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;
  // Writes the trailer; throws when giflib fails.
  void Close() {
    int err = 0;
    GifFileType* g = Gif;
    Gif = nullptr;
    if (EGifCloseFile(g, &err) != GIF_OK)
      throw KcError(QCoreApplication::translate("TVLGIF", "The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(err))));
  }
  TGifSink Sink;  // giflib holds its address
  GifFileType* Gif = nullptr;
};

// The local colour table of a frame: the next power of two entries (2 at least), padded with black.
ColorMapObject* makeColorMap(const TGIFFrame& f) {
  const int count = int(f.Palette.size() / 3);
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) throw std::bad_alloc();
  for (int i = 0; i < (1 << bits); ++i) {
    GifColorType c{0, 0, 0};
    if (i < count) c = {f.Palette[3 * size_t(i)], f.Palette[3 * size_t(i) + 1], f.Palette[3 * size_t(i) + 2]};
    map->Colors[i] = c;
  }
  return map;
}

}  // namespace

namespace gif_detail {

// Compresses the frame's pixels with giflib on its own, so frames can be compressed at the
// same time; keeps the data sub-blocks (each with its length byte) for the stream.
void CompressGIFFrame(TGIFFrame& f) {
  QByteArray out;
  TGifWriter writer(out);
  GifFileType* gif = writer.Gif;
  gifCheck(EGifPutScreenDesc(gif, f.Width, f.Height, 8, 0, nullptr), gif);
  ColorMapObject* map = makeColorMap(f);
  const int rc = EGifPutImageDesc(gif, 0, 0, f.Width, f.Height, false, map);
  GifFreeMapObject(map);
  gifCheck(rc, gif);
  for (int y = 0; y < f.Height; ++y)
    gifCheck(EGifPutLine(gif, const_cast<GifPixelType*>(f.Pixels.data() + size_t(y) * size_t(f.Width)), f.Width), gif);
  writer.Close();
  // Header (6) and screen descriptor (7), then the image: ',' and 9 bytes, the colour
  // table, the code size, the sub-blocks up to a zero length, and the trailer.
  qsizetype at = 13;
  if (out.size() < at + 12 || out[at] != ',') throw KcError(QCoreApplication::translate("TVLGIF", "The GIF image could not be encoded."));
  const uchar packed = uchar(out[at + 9]);
  at += 10 + ((packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0) + 1;
  const qsizetype begin = at;
  while (at < out.size() && out[at] != 0) at += 1 + uchar(out[at]);
  if (at >= out.size()) throw KcError(QCoreApplication::translate("TVLGIF", "The GIF image could not be encoded."));
  f.Compressed = out.mid(begin, at - begin);
}

}  // namespace gif_detail

qint64 GIFFrameBytes(const TGIFFrame& f) {
  int bits = 1;
  while ((1 << bits) < int(f.Palette.size() / 3)) ++bits;
  return 8 + 10 + 3 * (qint64(1) << bits) + 1 + f.Compressed.size() + 1;
}

qint64 GIFStreamBytes(int32_t loops) { return 6 + 7 + (GIFRepeatCount(loops) >= 0 ? 19 : 0) + 1; }

int GIFRepeatCount(int32_t loops) {
  if (loops == 1) return -1;
  if (loops <= 0) return 0;  // 0: without end (the boxes cannot give a negative number)
  return std::min(loops - 1, 65535);
}

QByteArray TVLGIF::Encode() {
  CollectAll();
  QByteArray out;
  out.reserve(int(std::min<size_t>(FFrames.size() * size_t(GIFWidth) * size_t(GIFHeight) / 2 + 1024, 512u << 20)));
  EncodeTo([&out](const char* data, int size) {
    out.append(data, size);
    return true;
  });
  return out;
}

void TVLGIF::EncodeTo(const std::function<bool(const char* data, int size)>& write) {
  CollectAll();
  TGifWriter writer(write);
  GifFileType* gif = writer.Gif;
  EGifSetGifVersion(gif, true);
  const int sw = FFrames.empty() ? std::max(GIFWidth, 1) : FFrames[0].Left + FFrames[0].Width;
  const int sh = FFrames.empty() ? std::max(GIFHeight, 1) : FFrames[0].Top + FFrames[0].Height;
  gifCheck(EGifPutScreenDesc(gif, sw, sh, 8, 0, nullptr), gif);
  for (size_t n = 0; n < FFrames.size(); ++n) {
    const TGIFFrame& f = FFrames[n];
    if (n == 0 && FRepeatCount >= 0) {
      static const char app[] = "NETSCAPE2.0";
      const GifByteType sub[3] = {1, GifByteType(FRepeatCount & 0xff), GifByteType((FRepeatCount >> 8) & 0xff)};
      gifCheck(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif);
      gifCheck(EGifPutExtensionBlock(gif, 11, app), gif);
      gifCheck(EGifPutExtensionBlock(gif, 3, sub), gif);
      gifCheck(EGifPutExtensionTrailer(gif), gif);
    }
    GraphicsControlBlock gcb;
    gcb.DisposalMode = f.KeepPrevious ? DISPOSE_DO_NOT : DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = f.DelayCs;
    gcb.TransparentColor = f.Transparent ? f.TransIndex : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t extLen = EGifGCBToExtension(&gcb, ext);
    if (!f.Transparent) ext[3] = 0;  // the index stays 0 without transparency
    gifCheck(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extLen), ext), gif);

    // The image descriptor, the colour table and the code size, then the data compressed
    // when the frame was added.
    ColorMapObject* map = makeColorMap(f);
    const int rc = EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, false, map);
    GifFreeMapObject(map);  // EGifPutImageDesc keeps its own copy
    gifCheck(rc, gif);
    const auto* data = reinterpret_cast<const GifByteType*>(f.Compressed.constData());
    for (qsizetype at = 0; at < f.Compressed.size(); at += 1 + data[at]) gifCheck(EGifPutCodeNext(gif, data + at), gif);
    gifCheck(EGifPutCodeNext(gif, nullptr), gif);
  }
  writer.Close();
}
