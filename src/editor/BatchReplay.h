#pragma once
// The replay of an editor visit's recorded edits on every frame of the strip, and the
// recording of the two watermark actions into the edit action document.
// Widget-free: the "Save" prompt drives it with its progress bar; tests and benchmarks
// drive it on plain lists of pictures.
#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <vector>

#include "editor/Watermark.h"

struct TCropParam {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The frames the replay works on, by 0-based strip position.
class TFrameAccess {
 public:
  virtual ~TFrameAccess() = default;
  virtual int ItemsCount() const = 0;
  virtual QImage Bitmap(int index) const = 0;
  // The frame's image becomes a copy of img and its tile is repainted.
  virtual void SetBitmap(int index, const QImage& img) = 0;
};

// A plain list of pictures (tests, benchmarks).
class TImageListFrames : public TFrameAccess {
 public:
  std::vector<QImage> Frames;
  int ItemsCount() const override { return int(Frames.size()); }
  QImage Bitmap(int index) const override { return Frames[size_t(index)]; }
  void SetBitmap(int index, const QImage& img) override { Frames[size_t(index)] = img; }
};

// Called as each frame is done: position i of 0 .. maximum (= frame count - 1).
using TReplayProgress = std::function<void(int position, int maximum)>;

// One frame each ---------------------------------------------------------------------
// The same absolute block of every frame; where it reaches outside the frame the work
// bitmap is black. The frame's pixel format is kept (other formats become 32-bit).
QImage BatchCropFrame(const QImage& frame, const TCropParam& r);
// The whole frame stretched to Width x Height, each target pixel one source pixel.
QImage BatchResizeFrame(const QImage& frame, int width, int height);
// The stretched watermark blended in place: (A*w + (255-A)*f) >> 8 per channel.
void BatchImgWMFrame(QImage& frame, const QImage& stretched, int X, int Y, int alpha);

// Every frame, in strip order ----------------------------------------------------------
void DoBatchCrop(TFrameAccess& frames, const TCropParam& value, const TReplayProgress& progress = {});
void DoBatchResize(TFrameAccess& frames, int width, int height, const TReplayProgress& progress = {});
void DoBatchTextWM(TFrameAccess& frames, const TTextWMParams& params, const TReplayProgress& progress = {});
// Throws KcError when the watermark file cannot be read; no frame is changed then.
void DoBatchImgWM(TFrameAccess& frames, int X, int Y, int width, int height, int alpha, const QString& imgWM,
                  const TReplayProgress& progress = {});

// What the replay does with each kind of action.
class TReplayActions {
 public:
  virtual ~TReplayActions() = default;
  virtual void DoBatchCrop(const TCropParam& value) = 0;
  virtual void DoBatchResize(int width, int height) = 0;
  virtual void DoBatchTextWM(const TTextWMParams& params) = 0;
  virtual void DoBatchImgWM(int X, int Y, int width, int height, int alpha, const QString& imgWM) = 0;
};
// Visits the document's elements in order, skips those whose Active is not "yes" and those
// of unknown names, and calls the target for the others. Returns the number of calls.
int VisitActiveActions(const QDomDocument& actionXML, TReplayActions& target);

// The frames as they were before a replay. Holding them costs no copy: the pictures are
// shared until the replay writes new ones.
class TFramesSnapshot {
 public:
  explicit TFramesSnapshot(const TFrameAccess& frames);
  // Puts back every frame whose picture is no longer the one taken; returns how many.
  int Restore(TFrameAccess& frames) const;
  int Count() const { return int(FImages.size()); }

 private:
  std::vector<QImage> FImages;
};

// Runs replay on the frames all or nothing: when it throws (a failure, or KcCancelled from
// its progress), every frame is put back as it was before and the exception goes on.
void ReplayAllOrNothing(TFrameAccess& frames, const std::function<void()>& replay);

// Visits the document's active actions in order and applies each to every frame before
// the next one starts. All or nothing: when an action fails (an unreadable watermark file
// throws KcError) or the progress throws, every frame is as it was before and the
// exception goes on. Returns the number of actions applied.
int ReplayActions(const QDomDocument& actionXML, TFrameAccess& frames, const TReplayProgress& progress = {});

// The edit action document -------------------------------------------------------------
// The colour form: the ARGB value as a signed 32-bit number in decimal.
QString ColorToText(TColor32 c);
// Read as a 64-bit number; the low 32 bits are the colour.
TColor32 TextToColor(const QString& s);
bool TextToBool(const QString& s);

// The attributes of the two watermark elements after Active, in writing order.
using TActionAttributes = QList<QPair<QString, QString>>;
TActionAttributes TextWMAttributes(const TTextWMParams& p);
TActionAttributes ImgWMAttributes(int X, int Y, int width, int height, int alpha, const QString& imgWM);
// Each appends one element, Active = "yes", as the last child of the root.
void RecordTextWM(QDomDocument& actionXML, const TTextWMParams& p);
void RecordImgWM(QDomDocument& actionXML, int X, int Y, int width, int height, int alpha, const QString& imgWM);
// The settings of a TextWM element.
TTextWMParams ReadTextWM(const QDomElement& e);
