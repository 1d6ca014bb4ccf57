/*
 * Replays recorded edit actions on a list of frames, and converts the watermark actions to and
 * from XML elements. Control runs from ReplayActions through VisitActiveActions, which turns an
 * active element into a call on a TReplayActions target; that target forwards to the DoBatch
 * functions, which read, change and store one frame after another. ReplayAllOrNothing wraps the
 * run in a snapshot, so an exception from an action or from the progress callback puts the frames
 * back. Recording and ReadTextWM depend on the same attribute names and text forms, so a change on
 * one side needs the same change on the other.
 */
#include "editor/BatchReplay.h"

#include <QCoreApplication>
#include <QDomElement>

#include <algorithm>

#include "app/errors.h"
#include "image/bitmap_ops.h"

namespace {

// The order must match the indexes of TTextWMParams::Pos, because TextWMAttributes writes and
// ReadTextWM reads the flags through this table by index.
const char* const kPosNames[TextWMPosCount] = {"PosTL", "PosTM", "PosTR", "PosML", "PosMM",
                                               "PosMR", "PosBL", "PosBM", "PosBR"};

QString Flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A missing, empty or non-integer attribute reads as 0. For the size of a Crop or Resize this
// makes the batch function return without touching a frame.
int IntAttr(const QDomElement& e, const char* name) { return e.attribute(QString::fromLatin1(name)).trimmed().toInt(); }

void Report(const TReplayProgress& progress, int i, int count) {
  // The maximum is the last index, not the count: 5 frames report (0, 4) up to (4, 4).
  if (progress) progress(i, std::max(0, count - 1));
}

QDomElement Root(QDomDocument& doc) {
  QDomElement root = doc.documentElement();
  if (root.isNull()) {  // a document made without its root still records
    root = doc.createElement(QStringLiteral("Action"));
    doc.appendChild(root);
  }
  return root;
}

}  // namespace

QImage BatchCropFrame(const QImage& frame0, const TCropParam& r) {
  if (r.Width <= 0 || r.Height <= 0) return QImage();
  // The row copy below counts in whole bytes per pixel, so only these 3-byte and 4-byte formats
  // pass unconverted. A null frame stays null through the conversion and ends as an all-black
  // picture of the crop size.
  const QImage frame = (frame0.format() == QImage::Format_RGB888 || frame0.format() == QImage::Format_RGB32 ||
                        frame0.format() == QImage::Format_ARGB32)
                           ? frame0
                           : frame0.convertToFormat(QImage::Format_RGB32);
  const QImage::Format fmt = frame.isNull() ? QImage::Format_RGB32 : frame.format();
  QImage out(r.Width, r.Height, fmt);
  if (fmt == QImage::Format_RGB888) out.fill(0);
  else out.fill(QColor(0, 0, 0));
  if (frame.isNull()) return out;
  const int bpp = fmt == QImage::Format_RGB888 ? 3 : 4;
  // The block is cut to the frame before copying. With X = -10 and Width = 50 on a frame 100 wide,
  // x0 is 0 and x1 is 40, and those 40 pixels land from column 10 of the output; columns 0 to 9
  // stay black.
  const int x0 = std::max(0, r.X), x1 = std::min(frame.width(), r.X + r.Width);
  const int y0 = std::max(0, r.Y), y1 = std::min(frame.height(), r.Y + r.Height);
  // A block wholly beside the frame has no columns to copy. Rows need no such test, since the loop
  // does not run when y0 >= y1.
  if (x0 >= x1) return out;
  for (int y = y0; y < y1; ++y)
    std::copy_n(frame.constScanLine(y) + x0 * bpp, (x1 - x0) * bpp, out.scanLine(y - r.Y) + (x0 - r.X) * bpp);
  return out;
}

QImage BatchResizeFrame(const QImage& frame, int width, int height) {
  return StretchNearest(frame, width, height);
}

void BatchImgWMFrame(QImage& frame, const QImage& stretched, int X, int Y, int alpha) {
  // Alpha comes straight from the document during a replay, so it is limited here: 300 blends as
  // 255.
  BlendBitmap(stretched, frame, X, Y, std::clamp(alpha, 0, 255), 0);
}

void DoBatchCrop(TFrameAccess& frames, const TCropParam& value, const TReplayProgress& progress) {
  if (value.Width <= 0 || value.Height <= 0) return;
  const int n = frames.ItemsCount();
  for (int i = 0; i < n; ++i) {
    const QImage out = BatchCropFrame(frames.Bitmap(i), value);
    // The size is positive at this point, so a null result means the picture could not be
    // allocated. Frames before i are already cropped; putting them back is left to
    // ReplayAllOrNothing.
    if (out.isNull())
      throw KcError(QCoreApplication::translate("BatchReplay", "There is not enough memory to crop the frames to %1 x %2 pixels.").arg(value.Width).arg(value.Height));
    frames.SetBitmap(i, out);
    Report(progress, i, n);
  }
}

void DoBatchResize(TFrameAccess& frames, int width, int height, const TReplayProgress& progress) {
  if (width <= 0 || height <= 0) return;
  const int n = frames.ItemsCount();
  for (int i = 0; i < n; ++i) {
    const QImage in = frames.Bitmap(i);
    const QImage out = BatchResizeFrame(in, width, height);
    // A null frame gives a null result without being an error: it is left as it is and still
    // counts in the progress.
    if (out.isNull() && !in.isNull())
      throw KcError(QCoreApplication::translate("BatchReplay", "There is not enough memory to resize the frames to %1 x %2 pixels.").arg(width).arg(height));
    if (!out.isNull()) frames.SetBitmap(i, out);
    Report(progress, i, n);
  }
}

void DoBatchTextWM(TFrameAccess& frames, const TTextWMParams& params, const TReplayProgress& progress) {
  const TTextWMRenderer text(params);  // the mask is made once; positions follow each frame
  const int n = frames.ItemsCount();
  for (int i = 0; i < n; ++i) {
    QImage work = frames.Bitmap(i);
    text.Draw(work);
    frames.SetBitmap(i, work);
    Report(progress, i, n);
  }
}

void DoBatchImgWM(TFrameAccess& frames, int X, int Y, int width, int height, int alpha, const QString& imgWM,
                  const TReplayProgress& progress) {
  // Loading comes before the size test, so an unreadable file throws even when the size is zero
  // and nothing would be drawn.
  const QImage wm = LoadWatermarkPicture(imgWM);
  if (wm.isNull())
    throw KcError(QCoreApplication::translate("BatchReplay", "The watermark picture \"%1\" cannot be read.").arg(imgWM));
  if (width <= 0 || height <= 0) return;
  // Stretched once for the whole run, as the size does not depend on the frame.
  const QImage work = StretchNearest(wm, width, height);
  const int n = frames.ItemsCount();
  for (int i = 0; i < n; ++i) {
    QImage f = frames.Bitmap(i);
    BatchImgWMFrame(f, work, X, Y, alpha);
    frames.SetBitmap(i, f);
    Report(progress, i, n);
  }
}

int VisitActiveActions(const QDomDocument& actionXML, TReplayActions& target) {
  int applied = 0;
  for (QDomElement e = actionXML.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    // The comparison is exact: "Yes", "true" or a missing attribute skips the element.
    if (e.attribute(QStringLiteral("Active")) != QLatin1String("yes")) continue;
    const QString name = e.tagName();
    if (name == QLatin1String("Crop")) {
      target.DoBatchCrop(TCropParam{IntAttr(e, "X"), IntAttr(e, "Y"), IntAttr(e, "Width"), IntAttr(e, "Height")});
    } else if (name == QLatin1String("Resize")) {
      target.DoBatchResize(IntAttr(e, "Width"), IntAttr(e, "Height"));
    } else if (name == QLatin1String("TextWM")) {
      target.DoBatchTextWM(ReadTextWM(e));
    } else if (name == QLatin1String("ImgWM")) {
      target.DoBatchImgWM(IntAttr(e, "X"), IntAttr(e, "Y"), IntAttr(e, "Width"), IntAttr(e, "Height"),
                          IntAttr(e, "Alpha"), e.attribute(QStringLiteral("ImgWM")));
    } else {
      continue;
    }
    // Counts the calls made, not the frames changed: a Crop of zero width is counted although
    // DoBatchCrop returns at once.
    ++applied;
  }
  return applied;
}

TFramesSnapshot::TFramesSnapshot(const TFrameAccess& frames) {
  const int n = frames.ItemsCount();
  FImages.reserve(size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) FImages.push_back(frames.Bitmap(i));
}

int TFramesSnapshot::Restore(TFrameAccess& frames) const {
  int restored = 0;
  // The smaller of the two counts bounds the loop, so neither list is read past its end if they
  // differ.
  const int n = std::min(frames.ItemsCount(), Count());
  for (int i = 0; i < n; ++i) {
    const QImage& was = FImages[size_t(i)];
    // The same shared picture is untouched; anything else goes back.
    if (frames.Bitmap(i).cacheKey() == was.cacheKey()) continue;
    frames.SetBitmap(i, was);
    ++restored;
  }
  return restored;
}

void ReplayAllOrNothing(TFrameAccess& frames, const std::function<void()>& replay) {
  const TFramesSnapshot before(frames);
  try {
    replay();
  } catch (...) {
    before.Restore(frames);
    // Rethrowing keeps the exception's own type, so a caller can still tell a cancel from a
    // KcError.
    throw;
  }
}

int ReplayActions(const QDomDocument& actionXML, TFrameAccess& frames, const TReplayProgress& progress) {
  // Binds the frames and the progress callback to the visitor's calls. It holds references only,
  // so it must not outlive this function's arguments. The leading :: is required, because the
  // member functions hide the free functions of the same names.
  struct TOnFrames : TReplayActions {
    TFrameAccess& F;
    const TReplayProgress& P;
    TOnFrames(TFrameAccess& f, const TReplayProgress& p) : F(f), P(p) {}
    void DoBatchCrop(const TCropParam& v) override { ::DoBatchCrop(F, v, P); }
    void DoBatchResize(int w, int h) override { ::DoBatchResize(F, w, h, P); }
    void DoBatchTextWM(const TTextWMParams& p) override { ::DoBatchTextWM(F, p, P); }
    void DoBatchImgWM(int X, int Y, int w, int h, int a, const QString& f) override {
      ::DoBatchImgWM(F, X, Y, w, h, a, f, P);
    }
  } target(frames, progress);
  int applied = 0;
  ReplayAllOrNothing(frames, [&] { applied = VisitActiveActions(actionXML, target); });
  return applied;
}

// Opaque red 0xFFFF0000 is written as "-65536", since the top bit becomes the sign.
QString ColorToText(TColor32 c) { return QString::number(int32_t(c)); }

// The mask accepts signed and unsigned forms alike: "-65536" and "4294901760" both give
// 0xFFFF0000. Text that is not a number gives 0.
TColor32 TextToColor(const QString& s) { return TColor32(uint64_t(s.trimmed().toLongLong()) & 0xFFFFFFFFu); }

bool TextToBool(const QString& s) {
  const QString t = s.trimmed().toLower();
  // Anything outside these four forms, including a missing attribute, is false. Flag writes only
  // "true" and "false"; the others are accepted on reading.
  return t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("-1") || t == QLatin1String("1");
}

TActionAttributes TextWMAttributes(const TTextWMParams& p) {
  TActionAttributes a{{QStringLiteral("Text"), p.Text},
                      {QStringLiteral("FontName"), p.FontName},
                      {QStringLiteral("Bold"), Flag(p.Bold)},
                      {QStringLiteral("Italic"), Flag(p.Italic)},
                      {QStringLiteral("UnderLine"), Flag(p.UnderLine)},
                      {QStringLiteral("StrikeOut"), Flag(p.StrikeOut)},
                      {QStringLiteral("FontSize"), QString::number(p.FontSize)},
                      {QStringLiteral("FontColor"), ColorToText(p.FontColor)},
                      {QStringLiteral("Tile"), Flag(p.Tile)}};
  for (int k = 0; k < TextWMPosCount; ++k) a.append({QString::fromLatin1(kPosNames[k]), Flag(p.Pos[size_t(k)])});
  return a;
}

TActionAttributes ImgWMAttributes(int X, int Y, int width, int height, int alpha, const QString& imgWM) {
  return {{QStringLiteral("X"), QString::number(X)},          {QStringLiteral("Y"), QString::number(Y)},
          {QStringLiteral("Width"), QString::number(width)},  {QStringLiteral("Height"), QString::number(height)},
          {QStringLiteral("Alpha"), QString::number(alpha)},  {QStringLiteral("ImgWM"), imgWM}};
}

namespace {
void AppendElement(QDomDocument& doc, const QString& name, const TActionAttributes& attrs) {
  QDomElement e = doc.createElement(name);
  e.setAttribute(QStringLiteral("Active"), QStringLiteral("yes"));
  for (const auto& a : attrs) e.setAttribute(a.first, a.second);
  // Root is asked for at the moment of appending, so the first record into an empty document also
  // creates its Action element.
  Root(doc).appendChild(e);
}
}  // namespace

void RecordTextWM(QDomDocument& actionXML, const TTextWMParams& p) {
  AppendElement(actionXML, QStringLiteral("TextWM"), TextWMAttributes(p));
}

void RecordImgWM(QDomDocument& actionXML, int X, int Y, int width, int height, int alpha, const QString& imgWM) {
  AppendElement(actionXML, QStringLiteral("ImgWM"), ImgWMAttributes(X, Y, width, height, alpha, imgWM));
}

// The inverse of TextWMAttributes. Missing attributes do not keep the defaults of TTextWMParams:
// they become empty text, false or 0.
TTextWMParams ReadTextWM(const QDomElement& e) {
  TTextWMParams p;
  p.Text = e.attribute(QStringLiteral("Text"));
  p.FontName = e.attribute(QStringLiteral("FontName"));
  p.Bold = TextToBool(e.attribute(QStringLiteral("Bold")));
  p.Italic = TextToBool(e.attribute(QStringLiteral("Italic")));
  p.UnderLine = TextToBool(e.attribute(QStringLiteral("UnderLine")));
  p.StrikeOut = TextToBool(e.attribute(QStringLiteral("StrikeOut")));
  p.FontSize = IntAttr(e, "FontSize");
  p.FontColor = TextToColor(e.attribute(QStringLiteral("FontColor")));
  p.Tile = TextToBool(e.attribute(QStringLiteral("Tile")));
  for (int k = 0; k < TextWMPosCount; ++k) p.Pos[size_t(k)] = TextToBool(e.attribute(QString::fromLatin1(kPosNames[k])));
  return p;
}
