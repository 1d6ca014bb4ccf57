/*
 * Turns a single frame into the bytes of a JPEG, BMP, GIF or PNG file in memory, and writes such
 * bytes to disk. The encoders first refuse a frame without a picture, then bring its pixels to a
 * layout they can read, and report their library's failures as KcError. Encoding and writing are
 * separate calls, so a caller that encodes first touches no file when encoding fails. The C
 * libraries need special care here: the order of their calls, who frees their buffers, and how
 * their errors get back.
 */
#include "image/frame_codecs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <libimagequant.h>

#include "app/atomic_file.h"
#include "app/errors.h"
#include "image/png_writer.h"

namespace {

// Frames come as RGB888 or as 32-bit pixels; anything else is brought to one of them.
QImage directFrame(const QImage& frame) {
  // Callers rely on getting either RGB888 or QRgb pixels and test only for RGB888. Premultiplied
  // pixels are converted so that their colours are no longer scaled by alpha.
  switch (frame.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return frame;
    case QImage::Format_ARGB32_Premultiplied:
      return frame.convertToFormat(QImage::Format_ARGB32);
    default:
      return frame.convertToFormat(QImage::Format_RGB888);
  }
}

void requireFrame(const QImage& frame) {
  if (frame.isNull() || frame.width() <= 0 || frame.height() <= 0)
    throw KcError(QCoreApplication::translate("FrameCodecs", "The frame has no picture to write."));
}

// ---- JPEG -------------------------------------------------------------------------

struct TJpegErr {
  // This must stay the first member: libjpeg hands back a pointer to the jpeg_error_mgr, and
  // jpegErrorExit casts it to the whole struct.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, and its default one ends the process. This one
// stores the message and jumps back into jpegCompress, whose frame holds the struct.
void jpegErrorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<TJpegErr*>(c->err);
  (*c->err->format_message)(c, e->Text);
  std::longjmp(e->Jump, 1);
}

// Only plain data lives in this frame, so the jump back out of libjpeg skips no destructor.
bool jpegCompress(const uchar* bits, qsizetype stride, int w, int h, J_COLOR_SPACE space, int comps, int quality,
                  unsigned char** out, unsigned long* outSize, char* errText) {
  jpeg_compress_struct ci;
  TJpegErr err;
  ci.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = jpegErrorExit;
  // The jump target is set before the compressor is created, so an error in the libjpeg calls
  // below lands here. setjmp returns 0 when first called and 1 after the jump.
  if (setjmp(err.Jump)) {
    // err goes away when this function returns, so the text is copied to the caller's buffer,
    // which must hold JMSG_LENGTH_MAX bytes.
    std::strncpy(errText, err.Text, JMSG_LENGTH_MAX);
    jpeg_destroy_compress(&ci);
    return false;
  }
  jpeg_create_compress(&ci);
  // The caller passes a null buffer, so libjpeg allocates one itself and enlarges it as needed. It
  // then belongs to the caller, who releases it with free.
  jpeg_mem_dest(&ci, out, outSize);
  ci.image_width = JDIMENSION(w);
  ci.image_height = JDIMENSION(h);
  ci.input_components = comps;
  ci.in_color_space = space;
  // The defaults depend on in_color_space, which must be set before, and they include a quality,
  // so jpeg_set_quality has to follow.
  jpeg_set_defaults(&ci);
  jpeg_set_quality(&ci, quality, TRUE);
  jpeg_start_compress(&ci, TRUE);
  while (ci.next_scanline < ci.image_height) {
    // Rows are found through the stride because QImage pads them to a multiple of 4 bytes.
    // libjpeg's row type is not const, but the compressor only reads the pixels.
    JSAMPROW row = const_cast<JSAMPROW>(bits + qsizetype(ci.next_scanline) * stride);
    jpeg_write_scanlines(&ci, &row, 1);
  }
  jpeg_finish_compress(&ci);
  jpeg_destroy_compress(&ci);
  return true;
}

// ---- BMP --------------------------------------------------------------------------

void put16(uchar*& p, uint16_t v) { p[0] = uchar(v); p[1] = uchar(v >> 8); p += 2; }
void put32(uchar*& p, uint32_t v) { put16(p, uint16_t(v)); put16(p, uint16_t(v >> 16)); }

QByteArray bmpOf(const QImage& f, int bpp) {
  const int w = f.width(), h = f.height();
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
  // with the low two bits cleared is 16.
  const qsizetype rowBytes = ((qsizetype(w) * bpp / 8) + 3) & ~qsizetype(3);
  const qsizetype imageBytes = rowBytes * h;
  // The file size goes into a 32-bit header field, so the 54 header bytes and the pixels together
  // must fit it.
  if (imageBytes + 54 > qsizetype(0xFFFFFFFFu)) throw KcError(QCoreApplication::translate("FrameCodecs", "The picture is too large for a BMP file."));
  // The zero fill also supplies the padding at the row ends, which the loops below do not write.
  QByteArray out(54 + imageBytes, '\0');
  uchar* p = reinterpret_cast<uchar*>(out.data());
  *p++ = 'B'; *p++ = 'M';
  put32(p, uint32_t(out.size()));
  put32(p, 0);
  put32(p, 54);
  put32(p, 40);            // BITMAPINFOHEADER
  put32(p, uint32_t(w));
  put32(p, uint32_t(h));   // positive: bottom-up rows
  put16(p, 1);
  put16(p, uint16_t(bpp));
  put32(p, 0);             // BI_RGB
  put32(p, uint32_t(imageBytes));
  put32(p, 3780); put32(p, 3780);  // 96 dpi
  put32(p, 0); put32(p, 0);
  for (int y = 0; y < h; ++y) {
    // The top row of the frame goes to the last place in the file, and row h - 1 directly behind
    // the header.
    uchar* d = reinterpret_cast<uchar*>(out.data()) + 54 + rowBytes * (h - 1 - y);
    const uchar* s = f.constScanLine(y);
    if (f.format() == QImage::Format_RGB888) {
      if (bpp == 24) {
        for (int x = 0; x < w; ++x, s += 3, d += 3) { d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; }
      } else {
        for (int x = 0; x < w; ++x, s += 3, d += 4) { d[0] = s[2]; d[1] = s[1]; d[2] = s[0]; d[3] = 0; }
      }
    } else {
      const QRgb* q = reinterpret_cast<const QRgb*>(s);
      if (bpp == 24) {
        for (int x = 0; x < w; ++x, d += 3) { d[0] = uchar(qBlue(q[x])); d[1] = uchar(qGreen(q[x])); d[2] = uchar(qRed(q[x])); }
      } else {
        for (int x = 0; x < w; ++x, d += 4) {
          // The fourth byte is carried over as stored, so alpha reaches the file, although BI_RGB
          // itself gives that byte no meaning.
          d[0] = uchar(qBlue(q[x])); d[1] = uchar(qGreen(q[x])); d[2] = uchar(qRed(q[x])); d[3] = uchar(qAlpha(q[x]));
        }
      }
    }
  }
  return out;
}

// ---- GIF --------------------------------------------------------------------------

int gifWrite(GifFileType* g, const GifByteType* data, int n) {
  // UserData is the QByteArray given to EGifOpen. Returning n tells giflib that everything was
  // written; a smaller count would be taken as a write error.
  static_cast<QByteArray*>(g->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}

QString gifError(int code) {
  // GifErrorString gives null for a code it does not know; the message then shows the bare number.
  const char* t = GifErrorString(code);
  return QCoreApplication::translate("FrameCodecs", "The GIF encoder failed: %1.").arg(t ? QString::fromLatin1(t) : QString::number(code));
}

}  // namespace

QByteArray EncodeJpeg(const QImage& frame0, int quality) {
  requireFrame(frame0);
  const QImage f = directFrame(frame0);
  const bool b24 = f.format() == QImage::Format_RGB888;
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  char err[JMSG_LENGTH_MAX] = {0};
  // On little-endian machines a QRgb lies in memory as blue, green, red and a fourth byte, which
  // is what JCS_EXT_BGRX reads; the fourth byte is ignored.
  const bool ok = jpegCompress(f.constBits(), f.bytesPerLine(), f.width(), f.height(), b24 ? JCS_RGB : JCS_EXT_BGRX,
                               b24 ? 3 : 4, qBound(1, quality, 100), &buf, &size, err);
  QByteArray out;
  if (ok) out = QByteArray(reinterpret_cast<const char*>(buf), qsizetype(size));
  // The bytes are already copied into out, and freeing comes before the throw so that a failed run
  // releases its buffer too.
  std::free(buf);
  if (!ok) throw KcError(QCoreApplication::translate("FrameCodecs", "The JPEG encoder failed: %1.").arg(QString::fromLocal8Bit(err)));
  return out;
}

QByteArray EncodeBmp(const QImage& frame0) {
  requireFrame(frame0);
  const QImage f = directFrame(frame0);
  return bmpOf(f, f.format() == QImage::Format_RGB888 ? 24 : 32);
}

QByteArray EncodeBmp24(const QImage& frame0) {
  requireFrame(frame0);
  return bmpOf(directFrame(frame0), 24);
}

// The order matters: EncodeGif puts the first ten colours at the start of its palette and the last
// ten at the end.
const std::array<uint32_t, 20>& StaticSystemColors() {
  static const std::array<uint32_t, 20> c = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
      0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  return c;
}

QByteArray EncodeGif(const QImage& frame0) {
  requireFrame(frame0);
  // This format has the bytes red, green, blue, 255 in memory order, as the quantiser expects. At
  // 4 bytes per pixel the rows have no padding, so the whole picture can be passed as one block.
  const QImage rgba = frame0.convertToFormat(QImage::Format_RGBX8888);
  const int w = rgba.width(), h = rgba.height();
  // GIF stores width and height in 16 bits.
  if (w > 65535 || h > 65535) throw KcError(QCoreApplication::translate("FrameCodecs", "The picture is too large for a GIF file."));

  // 236 colours from the frame.
  std::vector<uint32_t> palette;  // 0xRRGGBB, 256 entries
  {
    struct TAttrFree { void operator()(liq_attr* a) const { liq_attr_destroy(a); } };
    std::unique_ptr<liq_attr, TAttrFree> attr(liq_attr_create());
    if (!attr) throw KcError(QCoreApplication::translate("FrameCodecs", "The GIF colour quantiser could not start."));
    // The 20 fixed colours take the other places of the 256.
    liq_set_max_colors(attr.get(), 236);
    struct TImageFree { void operator()(liq_image* i) const { liq_image_destroy(i); } };
    // The quantiser keeps a pointer to the pixels instead of copying them, so rgba must outlive
    // img. The final 0 selects the library's default gamma.
    std::unique_ptr<liq_image, TImageFree> img(liq_image_create_rgba(attr.get(), rgba.constBits(), w, h, 0));
    if (!img) throw KcError(QCoreApplication::translate("FrameCodecs", "The GIF colour quantiser refused the picture."));
    liq_result* res = nullptr;
    if (liq_image_quantize(img.get(), attr.get(), &res) != LIQ_OK || !res)
      throw KcError(QCoreApplication::translate("FrameCodecs", "The GIF colour quantiser failed."));
    const liq_palette* pal = liq_get_palette(res);
    const auto& st = StaticSystemColors();
    // Entries 0 to 9 and 246 to 255 are fixed, and the frame's colours start at 10. A frame with
    // 50 colours fills 10 to 59, and zeros fill 60 to 245 so that the last ten still land at 246.
    palette.assign(st.begin(), st.begin() + 10);
    for (unsigned i = 0; i < pal->count && palette.size() < 246; ++i)
      palette.push_back((uint32_t(pal->entries[i].r) << 16) | (uint32_t(pal->entries[i].g) << 8) | pal->entries[i].b);
    liq_result_destroy(res);
    while (palette.size() < 246) palette.push_back(0);  // fewer colours in the frame: unused entries
    palette.insert(palette.end(), st.begin() + 10, st.end());
  }

  // Each pixel to its nearest entry (squared distance in RGB, first entry on a tie).
  std::vector<uint8_t> index(size_t(w) * h);
  {
    std::vector<uint8_t> memo(size_t(1) << 24);
    // Every value in memo is a valid palette index, so a separate bit per colour tells whether it
    // has been worked out. Colour 0x000041 (65) is bit 1 of word 1. A repeated colour thus skips
    // the search through 256 entries.
    std::vector<uint64_t> known((size_t(1) << 24) / 64, 0);
    int pr[256], pg[256], pb[256];
    for (int k = 0; k < 256; ++k) { pr[k] = int(palette[k] >> 16); pg[k] = int((palette[k] >> 8) & 255); pb[k] = int(palette[k] & 255); }
    for (int y = 0; y < h; ++y) {
      const uchar* s = rgba.constScanLine(y);
      uint8_t* d = index.data() + size_t(y) * w;
      for (int x = 0; x < w; ++x, s += 4) {
        const uint32_t c = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        if (known[c >> 6] & (uint64_t(1) << (c & 63))) { d[x] = memo[c]; continue; }
        int best = 0, bestD = INT32_MAX;
        for (int k = 0; k < 256; ++k) {
          const int dr = s[0] - pr[k], dg = s[1] - pg[k], db = s[2] - pb[k];
          const int dd = dr * dr + dg * dg + db * db;
          // Entry 0 is black and comes before the zero filler entries, so black pixels stop there
          // and no pixel is given a filler.
          if (dd < bestD) { bestD = dd; best = k; if (dd == 0) break; }
        }
        memo[c] = uint8_t(best);
        known[c >> 6] |= uint64_t(1) << (c & 63);
        d[x] = uint8_t(best);
      }
    }
  }

  QByteArray out;
  int code = 0;
  GifFileType* g = EGifOpen(&out, gifWrite, &code);
  if (!g) throw KcError(gifError(code));
  // The version is written together with the screen descriptor, so it has to be chosen before that
  // call.
  EGifSetGifVersion(g, true);
  GifColorType colors[256];
  for (int k = 0; k < 256; ++k) {
    colors[k].Red = GifByteType(palette[k] >> 16);
    colors[k].Green = GifByteType(palette[k] >> 8);
    colors[k].Blue = GifByteType(palette[k]);
  }
  ColorMapObject* map = GifMakeMapObject(256, colors);
  // The chain stops at the first failure. The image descriptor gets no colour map of its own, so
  // the pixels use the global one given to the screen descriptor.
  bool ok = map && EGifPutScreenDesc(g, w, h, 8, 0, map) == GIF_OK && EGifPutImageDesc(g, 0, 0, w, h, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < h; ++y) ok = EGifPutLine(g, index.data() + size_t(y) * w, w) == GIF_OK;
  // The error code must be read now, because EGifCloseFile frees g.
  const int failure = ok ? 0 : (map ? g->Error : E_GIF_ERR_NOT_ENOUGH_MEM);
  GifFreeMapObject(map);
  int closeErr = 0;
  // Closing writes the end of the file and releases g, so it also runs after a failure. An earlier
  // error is then the one reported.
  if (EGifCloseFile(g, &closeErr) != GIF_OK && ok) throw KcError(gifError(closeErr));
  if (!ok) throw KcError(gifError(failure));
  return out;
}

QByteArray EncodePng(const QImage& frame0) {
  requireFrame(frame0);
  const QImage f = directFrame(frame0);
  const bool b24 = f.format() == QImage::Format_RGB888;
  const int w = f.width();
  // RGB888 rows are passed on in place without copying; other rows are unpacked into scratch,
  // which must hold 3 * w bytes. The lambda refers to f, which lives until the encoding is done.
  const auto row = [&](int y, uint8_t* scratch) -> const uint8_t* {
    const uchar* s = f.constScanLine(y);
    if (b24) return s;
    // 32-bit pixels: the fourth byte (alpha or padding) is dropped.
    const QRgb* q = reinterpret_cast<const QRgb*>(s);
    for (int x = 0; x < w; ++x) {
      scratch[3 * x] = uint8_t(qRed(q[x]));
      scratch[3 * x + 1] = uint8_t(qGreen(q[x]));
      scratch[3 * x + 2] = uint8_t(qBlue(q[x]));
    }
    return scratch;
  };
  std::vector<uint8_t> png;
  try {
    png = png_writer::EncodeRgb(w, f.height(), row);
  } catch (const std::bad_alloc&) {
    throw KcError(QCoreApplication::translate("FrameCodecs", "There is not enough memory to write the PNG file."));
  }
  return QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
}

void WriteFileData(const QString& path, const QByteArray& data) {
  // Whole or not at all: a file cut off by a full disk never passes for a picture, and
  // a file of the same name from before stays until the new one is complete.
  QString error;
  if (!WriteFileAtomically(path, data, &error)) throw KcError(error);
}
