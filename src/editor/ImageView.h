#pragma once
// A layered image view: one picture shown 1:1 and centred, with layers on top of it.
// The view is never smaller than its picture: inside a scroll area, a picture larger than
// the area is scrolled, and every layer keeps its place on the picture.
// Bitmap layers draw their bitmap stretched (nearest neighbour) to their rectangle with a
// master alpha; rubber-band layers are rectangles the user moves by dragging inside and
// resizes by eight handles, and they carry a child layer with them. Layers are drawn in the
// order they were added (the first one lowest). Rectangles are in view coordinates.
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "editor/FloatRect.h"

class QScrollArea;
class TImageView;

class TViewLayer {
 public:
  virtual ~TViewLayer() = default;
  TImageView* View() const { return FView; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  // Whether the layer takes mouse input (only rubber bands use it).
  bool MouseEvents = false;
  const TFloatRect& Location() const { return FLocation; }
  virtual void SetLocation(const TFloatRect& r);

 protected:
  friend class TImageView;
  explicit TViewLayer(TImageView* view) : FView(view) {}
  virtual void Paint(class QPainter& p) = 0;
  TImageView* FView;
  bool FVisible = true;
  TFloatRect FLocation;
};

class TBitmapLayer : public TViewLayer {
 public:
  // The layer's own bitmap, drawn stretched to the layer's rectangle.
  QImage Bitmap;
  int MasterAlpha = 255;  // 0..255
  void SetBitmap(const QImage& img);

 protected:
  friend class TImageView;
  using TViewLayer::TViewLayer;
  void Paint(QPainter& p) override;
};

class TRubberbandLayer : public TViewLayer {
 public:
  // Called before every move or resize by the mouse: Old is the rectangle now, New the one
  // proposed (the handler may change it), with the drag state and the modifier keys.
  using TResizingEvent = std::function<void(const TFloatRect& Old, TFloatRect& New, TRBDragState state, Qt::KeyboardModifiers shift)>;
  TResizingEvent OnResizing;
  // Called after the rectangle was moved or resized by the mouse.
  std::function<void()> OnChange;
  // A layer that follows the rubber band's rectangle (not owned).
  TViewLayer* ChildLayer = nullptr;
  double MinWidth = 10, MinHeight = 10;  // while a handle is dragged
  int HandleSize = 7;                    // side of the square handles in pixels

  void SetLocation(const TFloatRect& r) override;
  // The drag state a press at view point (x, y) would start; None outside.
  TRBDragState HitTest(double x, double y) const;
  // What a drag from Start (rectangle at the press) by (dx, dy) proposes, min size applied.
  TFloatRect ProposedRect(const TFloatRect& start, TRBDragState state, double dx, double dy) const;
  // One mouse step of a drag, as the view does it: raise OnResizing, take the rectangle,
  // move the child, repaint, raise OnChange.
  void DragTo(const TFloatRect& start, TRBDragState state, double dx, double dy, Qt::KeyboardModifiers shift);

 protected:
  friend class TImageView;
  using TViewLayer::TViewLayer;
  void Paint(QPainter& p) override;
};

class TImageView : public QWidget {
  Q_OBJECT
 public:
  explicit TImageView(QWidget* parent = nullptr);
  ~TImageView() override;

  // The picture, 32 bits per pixel; an empty image shows nothing.
  const QImage& Bitmap() const { return FBitmap; }
  QImage& Bitmap() { return FBitmap; }
  void SetBitmap(const QImage& img);  // copies, converted to 32 bits per pixel
  // Offsets of the picture in the view: (view size - picture size) div 2, truncating
  // toward zero, negative when the picture is larger than the view (only when the view's
  // size is fixed from outside).
  int OffsetX() const;
  int OffsetY() const;
  // The size the view needs: the last picture's (kept while the view shows none, as during
  // a resize, so that the layers stay where they are).
  QSize ContentSize() const { return FContentSize; }
  // The part of the view the user sees: inside a scroll area, what its viewport shows;
  // otherwise (or while the view is not shown) the whole view.
  QRect VisibleArea() const;
  QSize minimumSizeHint() const override { return FContentSize; }
  QSize sizeHint() const override { return FContentSize; }

  // New layers on top of the existing ones; the view owns them.
  TBitmapLayer* AddBitmapLayer();
  TRubberbandLayer* AddRubberbandLayer();
  const std::vector<std::unique_ptr<TViewLayer>>& Layers() const { return FLayers; }

  // The background around the picture.
  QColor Background{0x30, 0x30, 0x30};

  // Mouse presses the layers did not take (e.g. the right button for a context menu).
  std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QScrollArea* enclosingScrollArea() const;
  TRubberbandLayer* rubberbandAt(double x, double y, TRBDragState* state) const;
  void updateCursor(double x, double y);

  QImage FBitmap;
  QSize FContentSize{0, 0};
  std::vector<std::unique_ptr<TViewLayer>> FLayers;
  // The drag in progress.
  TRubberbandLayer* FDragLayer = nullptr;
  TRBDragState FDragState = TRBDragState::None;
  TFloatRect FDragStart;
  QPointF FDragPress;
};
