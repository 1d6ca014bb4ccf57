/*
 * Shows a picture centred in a widget, with layers painted over it, and lets the mouse drag rubber
 * bands. A left press looks for the topmost band under the mouse and stores its rectangle and the
 * press position; later moves pass the total offset to DragTo, which proposes a rectangle, lets
 * OnResizing correct it, then moves the band and calls OnChange. Layers and mouse positions use
 * view coordinates, so callers need OffsetX and OffsetY to relate them to picture pixels.
 */
#include "editor/ImageView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QPainter>
#include <algorithm>
#include <cmath>

// ---- layers -------------------------------------------------------------------------

void TViewLayer::SetVisible(bool v) {
  if (FVisible == v) return;
  FVisible = v;
  if (FView) FView->update();
}

void TViewLayer::SetLocation(const TFloatRect& r) {
  FLocation = r;
  if (FView) FView->update();
}

void TBitmapLayer::SetBitmap(const QImage& img) {
  Bitmap = img;
  // Separates the pixels from the caller's image, so the layer has its own copy.
  Bitmap.detach();
  if (FView) FView->update();
}

void TBitmapLayer::Paint(QPainter& p) {
  if (Bitmap.isNull() || MasterAlpha <= 0) return;
  const QRectF target(FLocation.Left, FLocation.Top, FLocation.Width(), FLocation.Height());
  if (target.width() <= 0 || target.height() <= 0) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);  // nearest neighbour
  // MasterAlpha runs from 0 to 255 while the painter wants 0 to 1: 128 becomes about 0.5.
  p.setOpacity(std::clamp(MasterAlpha, 0, 255) / 255.0);
  p.drawImage(target, Bitmap, QRectF(Bitmap.rect()));
  p.restore();
}

void TRubberbandLayer::SetLocation(const TFloatRect& r) {
  TViewLayer::SetLocation(r);
  // The child takes the same rectangle, so a picture layer attached to a band follows its moves
  // and resizes.
  if (ChildLayer) ChildLayer->SetLocation(r);
}

TRBDragState TRubberbandLayer::HitTest(double x, double y) const {
  const TFloatRect& r = FLocation;
  // With HandleSize 7 a point up to 4.5 away on each axis still grips the handle.
  const double t = std::max(HandleSize, 3) / 2.0 + 1;  // grip distance around a handle's centre
  const double cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  auto near = [t](double a, double b) { return std::abs(a - b) <= t; };
  using S = TRBDragState;
  // The order decides where grips overlap on a small band: corners first, then side middles, then
  // the inside. Testing the inside earlier would hide the inner half of each handle.
  if (near(x, r.Left) && near(y, r.Top)) return S::TopLeft;
  if (near(x, r.Right) && near(y, r.Top)) return S::TopRight;
  if (near(x, r.Left) && near(y, r.Bottom)) return S::BottomLeft;
  if (near(x, r.Right) && near(y, r.Bottom)) return S::BottomRight;
  if (near(x, cx) && near(y, r.Top)) return S::Top;
  if (near(x, cx) && near(y, r.Bottom)) return S::Bottom;
  if (near(x, r.Left) && near(y, cy)) return S::Left;
  if (near(x, r.Right) && near(y, cy)) return S::Right;
  if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return S::Move;
  return S::None;
}

TFloatRect TRubberbandLayer::ProposedRect(const TFloatRect& s, TRBDragState state, double dx, double dy) const {
  using S = TRBDragState;
  TFloatRect n = s;
  const bool left = state == S::Left || state == S::TopLeft || state == S::BottomLeft;
  const bool right = state == S::Right || state == S::TopRight || state == S::BottomRight;
  const bool top = state == S::Top || state == S::TopLeft || state == S::TopRight;
  const bool bottom = state == S::Bottom || state == S::BottomLeft || state == S::BottomRight;
  if (state == S::Move) {
    n = {s.Left + dx, s.Top + dy, s.Right + dx, s.Bottom + dy};
    return n;
  }
  // The opposite edge stays fixed and the pulled one stops at the minimum size. With Left 10,
  // Right 110, MinWidth 20 and dx 150, the new Left is min(160, 90) = 90.
  if (left) n.Left = std::min(s.Left + dx, s.Right - MinWidth);
  if (right) n.Right = std::max(s.Right + dx, s.Left + MinWidth);
  if (top) n.Top = std::min(s.Top + dy, s.Bottom - MinHeight);
  if (bottom) n.Bottom = std::max(s.Bottom + dy, s.Top + MinHeight);
  return n;
}

void TRubberbandLayer::DragTo(const TFloatRect& start, TRBDragState state, double dx, double dy, Qt::KeyboardModifiers shift) {
  // The proposal is built from the rectangle at the start of the drag, not the current one, so
  // corrections by the handler do not add up from move to move. The handler gets the current
  // rectangle as the old one.
  TFloatRect n = ProposedRect(start, state, dx, dy);
  const TFloatRect old = FLocation;
  if (OnResizing) OnResizing(old, n, state, shift);
  // A move that changes nothing, for instance against a limit, causes no repaint and no OnChange.
  if (n == old) return;
  SetLocation(n);
  if (OnChange) OnChange();
}

void TRubberbandLayer::Paint(QPainter& p) {
  const TFloatRect& r = FLocation;
  const QRectF frame(r.Left, r.Top, r.Width(), r.Height());
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  // A black and white dashed frame, visible on dark and light pictures alike.
  QPen white(Qt::white, 1);
  p.setPen(white);
  p.setBrush(Qt::NoBrush);
  // drawRect with a 1-pixel pen covers one pixel more than the given width and height, so both are
  // reduced by 1 to stay within the band.
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  QPen dash(Qt::black, 1, Qt::CustomDashLine);
  dash.setDashPattern({4, 4});
  p.setPen(dash);
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  // Eight square handles: corners and side middles.
  const double hs = HandleSize, h2 = hs / 2;
  const double cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  // Right and Bottom are exclusive edges, hence the last pixel is at Right - 1 and Bottom - 1.
  const double xs[3] = {r.Left, cx, r.Right - 1};
  const double ys[3] = {r.Top, cy, r.Bottom - 1};
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The centre has no handle; a press there moves the band.
      if (i == 1 && j == 1) continue;
      p.drawRect(QRectF(std::floor(xs[i] - h2), std::floor(ys[j] - h2), hs - 1, hs - 1));
    }
  p.restore();
}

// ---- the view -------------------------------------------------------------------------

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends moves only while a button is down, and the cursor could not change
  // on hovering.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent must cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TImageView::~TImageView() = default;

void TImageView::SetBitmap(const QImage& img) {
  if (img.isNull()) FBitmap = QImage();
  else if (img.format() == QImage::Format_RGB32 || img.format() == QImage::Format_ARGB32) {
    FBitmap = img;
    FBitmap.detach();
  } else {
    // Other formats lose any transparency here, as RGB32 has no alpha channel.
    FBitmap = img.convertToFormat(QImage::Format_RGB32);
  }
  // A picture of the same size skips the layout work. A null picture leaves FContentSize and the
  // minimum size as they were.
  if (!FBitmap.isNull() && FBitmap.size() != FContentSize) {
    FContentSize = FBitmap.size();
    // At least the picture's size; a scroll area around the view takes the new size at
    // once (it grows the view, or gives back the room of a smaller picture).
    setMinimumSize(FContentSize);
    updateGeometry();
    if (QScrollArea* area = enclosingScrollArea()) {
      // Sent rather than posted, so the scroll area handles it before this call returns and
      // width() and the offsets can be relied on afterwards.
      QEvent relayout(QEvent::LayoutRequest);
      QCoreApplication::sendEvent(area, &relayout);
    }
  }
  update();
}

QScrollArea* TImageView::enclosingScrollArea() const {
  QWidget* viewport = parentWidget();
  auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  // The check on viewport() rules out a view placed in some other child of a scroll area.
  return area && area->viewport() == viewport ? area : nullptr;
}

QRect TImageView::VisibleArea() const {
  QScrollArea* area = enclosingScrollArea();
  if (!area || !isVisible()) return rect();
  const QWidget* viewport = area->viewport();
  // The viewport's origin is mapped into view coordinates: scrolled 50 pixels to the right, the
  // area starts at x = 50. Intersecting drops viewport space beyond the view.
  return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
}

int TImageView::OffsetX() const { return (width() - FBitmap.width()) / 2; }
int TImageView::OffsetY() const { return (height() - FBitmap.height()) / 2; }

TBitmapLayer* TImageView::AddBitmapLayer() {
  auto* l = new TBitmapLayer(this);
  // The list takes ownership; the returned pointer is only borrowed and lives as long as the list
  // keeps the layer.
  FLayers.emplace_back(l);
  return l;
}

TRubberbandLayer* TImageView::AddRubberbandLayer() {
  auto* l = new TRubberbandLayer(this);
  FLayers.emplace_back(l);
  return l;
}

void TImageView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Background);
  if (!FBitmap.isNull()) p.drawImage(QPoint(OffsetX(), OffsetY()), FBitmap);
  // Layers added later are painted on top of earlier ones.
  for (const auto& l : FLayers)
    if (l->Visible()) l->Paint(p);
}

TRubberbandLayer* TImageView::rubberbandAt(double x, double y, TRBDragState* state) const {
  // Searched in reverse of the painting order, so the band seen on top gets the mouse. The state
  // is written only on a hit, so callers set it to None beforehand.
  for (auto it = FLayers.rbegin(); it != FLayers.rend(); ++it) {
    auto* rb = dynamic_cast<TRubberbandLayer*>(it->get());
    if (!rb || !rb->Visible() || !rb->MouseEvents) continue;
    const TRBDragState s = rb->HitTest(x, y);
    if (s != TRBDragState::None) {
      if (state) *state = s;
      return rb;
    }
  }
  return nullptr;
}

void TImageView::updateCursor(double x, double y) {
  TRBDragState s = TRBDragState::None;
  rubberbandAt(x, y, &s);
  using S = TRBDragState;
  Qt::CursorShape c = Qt::ArrowCursor;
  switch (s) {
    case S::Move: c = Qt::SizeAllCursor; break;
    case S::Left: case S::Right: c = Qt::SizeHorCursor; break;
    case S::Top: case S::Bottom: c = Qt::SizeVerCursor; break;
    case S::TopLeft: case S::BottomRight: c = Qt::SizeFDiagCursor; break;
    case S::TopRight: case S::BottomLeft: c = Qt::SizeBDiagCursor; break;
    case S::None: break;
  }
  setCursor(c);
}

void TImageView::mousePressEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  if (e->button() == Qt::LeftButton) {
    TRBDragState s = TRBDragState::None;
    if (TRubberbandLayer* rb = rubberbandAt(pos.x(), pos.y(), &s)) {
      FDragLayer = rb;
      FDragState = s;
      FDragStart = rb->Location();
      FDragPress = pos;
      // A press that starts a drag is not passed on to OnMouseDown.
      return;
    }
  }
  if (OnMouseDown) OnMouseDown(e->button(), e->modifiers(), int(pos.x()), int(pos.y()));
}

void TImageView::mouseMoveEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  // Checked before DragTo, because a tool may hide the band or switch off its mouse events in
  // mid-drag.
  if (FDragLayer && !(FDragLayer->Visible() && FDragLayer->MouseEvents)) FDragLayer = nullptr;  // hidden meanwhile
  if (FDragLayer && (e->buttons() & Qt::LeftButton)) {
    // Follow the mouse from where the drag started; the handler may change the result.
    FDragLayer->DragTo(FDragStart, FDragState, pos.x() - FDragPress.x(), pos.y() - FDragPress.y(), e->modifiers());
    return;
  }
  updateCursor(pos.x(), pos.y());
}

void TImageView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && FDragLayer) {
    // Nothing is moved here: the last DragTo has already placed the band.
    FDragLayer = nullptr;
    FDragState = TRBDragState::None;
  }
}
