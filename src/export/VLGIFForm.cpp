#include "export/VLGIFForm.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <gif_lib.h>
#include <omp.h>
#include <libimagequant.h>

#include "app/kcp_common.h"


// ---- reducing one frame ---------------------------------------------------------------

namespace {

// The frame as R, G, B, A bytes, alpha always 255 (a GIF frame of ours is opaque).
QImage opaqueRGBA(const QImage& img) {
  QImage t = img.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < t.height(); ++y) {
    uchar* p = t.scanLine(y);
    for (int x = 0; x < t.width(); ++x) p[4 * x + 3] = 255;
  }
  return t;
}

// The palette as floating-point colours.
class TPaletteF {
 public:
  explicit TPaletteF(const std::vector<uint8_t>& palette) {
    for (size_t i = 0; i < palette.size() / 3 && i < 256; ++i)
      for (size_t c = 0; c < 3; ++c) FPal[i][c] = float(palette[3 * i + c]);
  }
  const float* Color(int i) const { return FPal[i]; }
  static float Dist2(const float* p, float r, float g, float b) {
    const float dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
    return dr * dr + dg * dg + db * db;
  }

 private:
  float FPal[256][3] = {};
};

// The string table of the GIF encoder (greedy LZW, as giflib builds it), followed while
// pixels are chosen, so that the choice can prefer a pixel that continues the string
// being matched.
class TLzwTrace {
 public:
  explicit TLzwTrace(int tableBits) : FFirst(std::max(2, tableBits)) {
    FFirstChild.assign(4096, -1);
    FSibling.assign(4096, -1);
    FPixel.assign(4096, 0);
    Reset();
  }
  // Pixel values that continue the current string, through a callback; none before the first pixel.
  template <class F>
  void ForEachContinuation(F&& f) const {
    if (FCurrent < 0) return;
    for (int c = FFirstChild[size_t(FCurrent)]; c >= 0; c = FSibling[size_t(c)]) f(int(FPixel[size_t(c)]));
  }
  bool Continues(int pixel) const { return Child(pixel) >= 0; }
  void Put(int pixel) {
    if (FCurrent < 0) {
      FCurrent = pixel;
      return;
    }
    const int c = Child(pixel);
    if (c >= 0) {
      FCurrent = c;
      return;
    }
    // The current string is written out; a new string (current + pixel) joins the table,
    // or the table starts again when it is full.
    if (FNext >= 4095) {
      Reset();
    } else {
      FPixel[size_t(FNext)] = uint8_t(pixel);
      FSibling[size_t(FNext)] = FFirstChild[size_t(FCurrent)];
      FFirstChild[size_t(FCurrent)] = FNext;
      ++FNext;
    }
    FCurrent = pixel;
  }

 private:
  int Child(int pixel) const {
    if (FCurrent < 0) return -1;
    for (int c = FFirstChild[size_t(FCurrent)]; c >= 0; c = FSibling[size_t(c)])
      if (FPixel[size_t(c)] == pixel) return c;
    return -1;
  }
  void Reset() {
    std::fill(FFirstChild.begin(), FFirstChild.end(), -1);
    FNext = (1 << FFirst) + 2;
  }
  int FFirst;
  int FNext = 0;
  int FCurrent = -1;
  std::vector<int16_t> FFirstChild, FSibling;
  std::vector<uint8_t> FPixel;
};

// After the error diffusion, with a tolerance above 0: a pixel whose entry does not
// continue the string the GIF encoder is matching takes an entry that does when one lies
// within tolerance (RGB distance) of its colour; the difference is carried on, fading,
// to the next pixels of the row. Longer strings make smaller files.
void favourLzw(const std::vector<uint8_t>& palette, float tolerance, TGIFFrame& f) {
  const TPaletteF nearest(palette);
  int bits = 1;
  while ((1 << bits) < int(palette.size() / 3)) ++bits;
  TLzwTrace lzw(bits);
  const float t2 = tolerance * tolerance;
  for (int y = 0; y < f.Height; ++y) {
    uint8_t* d = f.Pixels.data() + size_t(y) * size_t(f.Width);
    float e[3] = {0, 0, 0};
    for (int x = 0; x < f.Width; ++x) {
      const float* p0 = nearest.Color(d[x]);
      const float r = p0[0] + e[0], g = p0[1] + e[1], b = p0[2] + e[2];
      int k = d[x];
      float best = t2;
      bool found = false;
      lzw.ForEachContinuation([&](int c) {
        const float dc = TPaletteF::Dist2(nearest.Color(c), r, g, b);
        if (dc <= best) {
          best = dc;
          k = c;
          found = true;
        }
      });
      if (!found) k = d[x];
      const float* p = nearest.Color(k);
      e[0] = (r - p[0]) * 0.75f;
      e[1] = (g - p[1]) * 0.75f;
      e[2] = (b - p[2]) * 0.75f;
      d[x] = uint8_t(k);
      lzw.Put(k);
    }
  }
}

void reduceColour(const QImage& rgba, float tolerance, float ditherLevel, TGIFFrame& f) {
  const int w = rgba.width(), h = rgba.height();
  std::vector<void*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<uchar*>(rgba.constScanLine(y));  // liq only reads
  liq_attr* attr = liq_attr_create();
  if (!attr) throw std::bad_alloc();
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, 6);  // on our frames: less time than the default 4, no loss in fidelity
  liq_image* img = liq_image_create_rgba_rows(attr, rows.data(), w, h, 0);
  liq_result* res = nullptr;
  liq_error err = img ? liq_image_quantize(img, attr, &res) : LIQ_OUT_OF_MEMORY;
  if (err == LIQ_OK) {
    liq_set_dithering_level(res, std::clamp(ditherLevel, 0.f, 1.f));  // Floyd-Steinberg error diffusion
    f.Pixels.resize(size_t(w) * size_t(h));
    err = liq_write_remapped_image(res, img, f.Pixels.data(), f.Pixels.size());
  }
  if (err == LIQ_OK) {
    const liq_palette* pal = liq_get_palette(res);  // final after remapping
    f.Palette.resize(size_t(pal->count) * 3);
    for (unsigned i = 0; i < pal->count; ++i) {
      f.Palette[3 * i] = pal->entries[i].r;
      f.Palette[3 * i + 1] = pal->entries[i].g;
      f.Palette[3 * i + 2] = pal->entries[i].b;
    }
  }
  if (res) liq_result_destroy(res);
  if (img) liq_image_destroy(img);
  liq_attr_destroy(attr);
  if (err != LIQ_OK || f.Palette.empty()) {
    f.Error = QStringLiteral("A frame could not be reduced to 256 colours (error %1).").arg(int(err));
    return;
  }
  if (tolerance > 0) favourLzw(f.Palette, tolerance, f);
}

void reduceGrey(const QImage& rgba, TGIFFrame& f) {
  const int w = rgba.width(), h = rgba.height();
  f.Pixels.resize(size_t(w) * size_t(h));
  f.Palette.resize(256 * 3);
  for (int i = 0; i < 256; ++i) f.Palette[3 * i] = f.Palette[3 * i + 1] = f.Palette[3 * i + 2] = uint8_t(i);
  // The nearest shade (i, i, i) to (r, g, b) is the one closest to their mean; a mean
  // never lies halfway between two shades, so rounding it is exact.
  for (int y = 0; y < h; ++y) {
    const uchar* s = rgba.constScanLine(y);
    uint8_t* d = f.Pixels.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) d[x] = uint8_t((s[4 * x] + s[4 * x + 1] + s[4 * x + 2] + 1) / 3);
  }
}

}  // namespace

namespace {

int writeToBytes(GifFileType* gif, const GifByteType* data, int len) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), len);
  return len;
}

void gifCheck(int rc, GifFileType* gif) {
  if (rc != GIF_OK) throw KcError(QStringLiteral("The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(gif->Error))));
}

// A giflib writer into a byte array; closed (and freed) on every path.
struct TGifWriter {
  explicit TGifWriter(QByteArray& out) {
    int err = 0;
    Gif = EGifOpen(&out, writeToBytes, &err);
    if (!Gif) throw KcError(QStringLiteral("The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(err))));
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
      throw KcError(QStringLiteral("The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(err))));
  }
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

// Compresses the frame's pixels with giflib on its own, so frames can be compressed at the
// same time; keeps the data sub-blocks (each with its length byte) for the stream.
void compressFrame(TGIFFrame& f) {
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
  if (out.size() < at + 12 || out[at] != ',') throw KcError(QStringLiteral("The GIF image could not be encoded."));
  const uchar packed = uchar(out[at + 9]);
  at += 10 + ((packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0) + 1;
  const qsizetype begin = at;
  while (at < out.size() && out[at] != 0) at += 1 + uchar(out[at]);
  if (at >= out.size()) throw KcError(QStringLiteral("The GIF image could not be encoded."));
  f.Compressed = out.mid(begin, at - begin);
}

}  // namespace

TGIFFrame ReduceGIFFrame(const QImage& frame, const TGIFFrameSettings& s) {
  TGIFFrame f;
  // libimagequant may spread its work over threads of its own; every frame is reduced on
  // one thread instead, so that the result never depends on how many frames run at once
  // and two frames in work do not compete for the cores with each other's helpers.
  const int ompThreads = omp_get_max_threads();
  omp_set_num_threads(1);
  struct RestoreOmp {
    int n;
    ~RestoreOmp() { omp_set_num_threads(n); }
  } restoreOmp{ompThreads};
  try {
    f.Width = s.Width;
    f.Height = s.Height;
    f.DelayCs = uint16_t(std::min<uint32_t>(s.Delay / 10, 65535));
    const QImage sized = (frame.width() != s.Width || frame.height() != s.Height) ? StretchNearest(frame, s.Width, s.Height) : frame;
    if (sized.isNull()) {
      f.Error = QStringLiteral("A frame could not be prepared for the GIF image.");
      return f;
    }
    const QImage rgba = opaqueRGBA(sized);
    if (s.Grayscale)
      reduceGrey(rgba, f);
    else
      reduceColour(rgba, s.Tolerance, s.DitherLevel, f);
    if (f.Error.isEmpty() && s.Transparent) {
      f.Transparent = true;
      f.TransIndex = f.Pixels[size_t(s.Height - 1) * size_t(s.Width)];  // the lower-left pixel
    }
    if (f.Error.isEmpty()) {
      compressFrame(f);
      std::vector<uint8_t>().swap(f.Pixels);  // only the compressed data is kept
    }
  } catch (const std::bad_alloc&) {
    f.Pixels.clear();
    f.Error = QStringLiteral("There is not enough memory to build the GIF image.");
  } catch (const KcError& e) {
    f.Error = e.Text;
  }
  return f;
}

int GIFRepeatCount(int32_t loops) {
  if (loops == 1) return -1;
  if (loops <= 0) return 0;  // 0: without end (the boxes cannot give a negative number)
  return std::min(loops - 1, 65535);
}

// ---- the builder ------------------------------------------------------------------------

TVLGIF::TVLGIF(QWidget* owner) : FOwner(owner) { Workers = std::max(1, QThread::idealThreadCount()); }

TVLGIF::~TVLGIF() {
  for (auto& j : FJobs) j.waitForFinished();  // workers hold nothing of ours but their results
}

QString TVLGIF::EmptyGIFMessage() {
  return QStringLiteral("Cannot save empty GIF, please contact author (%1)!").arg(SupportEmail());
}

void TVLGIF::AddFrame(const QImage& Frame) {
  if (GIFWidth <= 0 || GIFHeight <= 0 || GIFWidth > 65535 || GIFHeight > 65535)
    throw KcError(QStringLiteral("The GIF width and height must be whole numbers from 1 to 65535."));
  if (Frame.isNull()) throw KcError(QStringLiteral("An empty frame cannot be added to the GIF image."));
  TGIFFrameSettings s{GIFWidth, GIFHeight, FGrayscale, Transparent, Delay, Tolerance, DitherLevel};
  if (FJobs.empty()) FRepeatCount = GIFRepeatCount(Loops);
  FWrittenSize = -1;
  if (Workers <= 1) {
    FJobs.push_back(QtFuture::makeReadyFuture(ReduceGIFFrame(Frame, s)));
    CollectUpTo(FJobs.size() - 1);
    return;
  }
  if (!FPool) {
    FPool = std::make_unique<QThreadPool>();
    FPool->setMaxThreadCount(Workers);
  }
  // The copy shares the caller's pixels until either side writes; the worker only reads.
  FJobs.push_back(QtConcurrent::run(FPool.get(), ReduceGIFFrame, Frame, s));
  // Keep at most Workers frames in work, so that the caller's progress means something
  // and only a few full-colour frames wait in memory.
  if (FJobs.size() - FFrames.size() > size_t(Workers)) CollectUpTo(FJobs.size() - 1 - size_t(Workers));
}

void TVLGIF::CollectUpTo(size_t i) {
  while (FFrames.size() <= i && FFrames.size() < FJobs.size()) {
    QFuture<TGIFFrame>& job = FJobs[FFrames.size()];
    job.waitForFinished();
    FFrames.push_back(job.takeResult());
    job = QFuture<TGIFFrame>();
    if (!FFrames.back().Error.isEmpty()) {
      const QString e = FFrames.back().Error;
      throw KcError(e);
    }
  }
}

void TVLGIF::CollectAll() {
  if (!FJobs.empty()) CollectUpTo(FJobs.size() - 1);
}

const TGIFFrame& TVLGIF::Frame(int i) {
  CollectUpTo(size_t(i));
  return FFrames.at(size_t(i));
}

QByteArray TVLGIF::Encode() {
  CollectAll();
  QByteArray out;
  out.reserve(int(std::min<size_t>(FFrames.size() * size_t(GIFWidth) * size_t(GIFHeight) / 2 + 1024, 512u << 20)));
  TGifWriter writer(out);
  GifFileType* gif = writer.Gif;
  EGifSetGifVersion(gif, true);
  const int sw = FFrames.empty() ? std::max(GIFWidth, 1) : FFrames[0].Width;
  const int sh = FFrames.empty() ? std::max(GIFHeight, 1) : FFrames[0].Height;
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
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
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
    const int rc = EGifPutImageDesc(gif, 0, 0, f.Width, f.Height, false, map);
    GifFreeMapObject(map);  // EGifPutImageDesc keeps its own copy
    gifCheck(rc, gif);
    const auto* data = reinterpret_cast<const GifByteType*>(f.Compressed.constData());
    for (qsizetype at = 0; at < f.Compressed.size(); at += 1 + data[at]) gifCheck(EGifPutCodeNext(gif, data + at), gif);
    gifCheck(EGifPutCodeNext(gif, nullptr), gif);
  }
  writer.Close();
  return out;
}

qint64 TVLGIF::EncodedSize() {
  if (FWrittenSize < 0) FWrittenSize = Encode().size();
  return FWrittenSize;
}

bool TVLGIF::SaveToDisk() {
  if (FJobs.empty()) {
    ErrorBox(FOwner, EmptyGIFMessage(), QStringLiteral("Error"));
    return false;
  }
  const QByteArray bytes = Encode();
  // Written beside the target and renamed over it, so an old file is replaced whole or
  // not at all; where the folder cannot take a new file, the file itself is rewritten.
  QSaveFile file(GIFFileName);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw KcError(QStringLiteral("The GIF file %1 could not be written: %2.").arg(QDir::toNativeSeparators(GIFFileName), file.errorString()));
  FWrittenSize = bytes.size();
  return true;
}

// ---- the preview page -------------------------------------------------------------------

namespace {

const char* const kPreviewTemplate[49] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
    "<meta http-equiv=\"expires\" content=\"0\" />",
    "<meta http-equiv=\"cache-control\" content=\"no-cache\" />",
    "<meta http-equiv=\"pragma\" content=\"no-cache\" />",
    "<title>GIF Image Preview</title>",
    "<style>",
    "body {background-color:#EAF2EE; font-family: Tahoma, Helvetica, sans-serif; font-size: 14px; color: #555555; line-height: 200%;}",
    "table {background-color: #EAF2EE; border: 3px solid #D3E0DC; border-spacing: 2px;}",
    ".title { text-align:right; font-weight: bold; width: 200px; background-color: #D3E0DC; padding-right: 10px;}",
    ".content { text-align: left; background-color: #D3E0DC; padding-left: 10px;}",
    ".style1 {color: #FF0000; font-size: 16px;}",
    "</style>",
    "</head>",
    "<body>",
    "<table width=\"70%\" height=\"{{GIFTableName}}\" align=\"center\">",
    "    <tr><td align=\"center\"><img src=\"file:///{{GIFName}}\"></td></tr>",
    "</table><br />",
    "<table width=\"70%\" align=\"center\">",
    "    <tr>",
    "        <td class=\"title\">File Name:</td>",
    "        <td class=\"content\">{{GIFName}}</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">File Size:</td>",
    "        <td class=\"content\">{{GIFSize}}</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">GIF Width:</td>",
    "        <td class=\"content\">{{GIFWidth}}  pixels</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">GIF Height:</td>",
    "        <td class=\"content\">{{GIFHeight}} Pixels</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">Loop:</td>",
    "        <td class=\"content\">{{GIFLoops}} times  (0 means loop forever)</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">Total Frames:</td>",
    "        <td class=\"content\">{{GIFTotalFrames}}</td>",
    "    </tr>",
    "</table>",
    "",
    "</body>",
    "</html>",
};

}  // namespace

QStringList GIFPreviewLines(const QString& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount) {
  // The picture's source is the file's URL (percent-encoded, one "file://" before the
  // absolute path); the name shown is escaped, so no file name can add markup.
  const QString url = QUrl::fromLocalFile(QFileInfo(gifFileName).absoluteFilePath()).toString(QUrl::FullyEncoded).toHtmlEscaped();
  const QString shown = gifFileName.toHtmlEscaped();
  const struct {
    const char* key;
    QString value;
  } values[] = {
      {"file:///{{GIFName}}", url},
      {"{{GIFTableName}}", QString::number(qint64(height) + 30)},
      {"{{GIFName}}", shown},
      {"{{GIFSize}}", sizeText.toHtmlEscaped()},
      {"{{GIFWidth}}", QString::number(width)},
      {"{{GIFHeight}}", QString::number(height)},
      {"{{GIFLoops}}", QString::number(loops)},
      {"{{GIFTotalFrames}}", QString::number(frameCount)},
  };
  QStringList lines;
  // One pass over each template line: a value put in is never searched again.
  for (const char* t : kPreviewTemplate) {
    const QString tl = QString::fromUtf8(t);
    QString line;
    for (qsizetype i = 0; i < tl.size();) {
      bool hit = false;
      for (const auto& v : values) {
        const QLatin1String key(v.key);
        if (QStringView(tl).mid(i).startsWith(key, Qt::CaseInsensitive)) {
          line += v.value;
          i += key.size();
          hit = true;
          break;
        }
      }
      if (!hit) line += tl[i++];
    }
    lines << line;
  }
  return lines;
}

QString GIFPreviewFolder() {
  const QString base = GetTempFolder();
  const QByteArray dir = QFile::encodeName(base + QStringLiteral("kinoclip-%1").arg(getuid()));
  // Ours only when it is a real folder (not a link), owned by us and closed to others.
  const auto ours = [](const QByteArray& p) {
    struct stat st;
    return lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
  };
  if (mkdir(dir.constData(), 0700) == 0 || (errno == EEXIST && ours(dir))) {
    if (ours(dir)) return QFile::decodeName(dir) + QLatin1Char('/');
  }
  // The usual name is taken by something that is not ours: a new private folder instead.
  QByteArray tmpl = QFile::encodeName(base + QStringLiteral("kinoclip-XXXXXX"));
  if (mkdtemp(tmpl.data())) return QFile::decodeName(tmpl) + QLatin1Char('/');
  throw KcError(QStringLiteral("No private folder for the preview page could be made in %1.").arg(QDir::toNativeSeparators(base)));
}

QString GIFSizeText(TVLGIF& GIF) { return GIFSizeText(GIF.EncodedSize()); }

QString TVLGIF::MakeGIFPreview() {
  const QString page = GIFPreviewFolder() + QStringLiteral("GIF-Preview.html");
  const QStringList lines = GIFPreviewLines(GIFFileName, GIFSizeText(*this), GIFWidth, GIFHeight, Loops, FrameCount());
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
  QSaveFile file(page);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw KcError(QStringLiteral("The preview page %1 could not be written: %2.").arg(QDir::toNativeSeparators(page), file.errorString()));
  ShellOpen(FOwner, page);
  return page;
}
