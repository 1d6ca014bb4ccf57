/*
 * Paints a panel by composing the parent's background, the picture and the caption in an offscreen
 * pixmap, then copying that to the widget in one step. The setters store a value and mostly
 * repaint at once; a new picture may first resize the panel. Subclasses can hook in through
 * UpdateBackground, CaptionChanged and PictureChanged, which the setters call.
 */
#include "controls/VLImgPanel.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

#include "controls/VLDrawMath.h"
#include "controls/desktop_look.h"

TVLCustomPanel::TVLCustomPanel(QWidget* parent) : QWidget(parent) {
  // The panel covers all of its area itself; nothing is erased before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TVLCustomPanel::~TVLCustomPanel() = default;

void TVLCustomPanel::SetPicture(const QPixmap& p) {
  FPicture = p;
  PictureChanged();
  UpdateBackground();
  repaint();
}

void TVLCustomPanel::SetTransparent(bool v) {
  FTransparent = v;
  repaint();
}

void TVLCustomPanel::SetAutoSize(bool v) {
  FAutoSize = v;
  if (!FPicture.isNull()) ApplyAutoSize();
}

void TVLCustomPanel::SetDrawStyle(TVLDrawStyle v) {
  FDrawStyle = v;
  UpdateBackground();
  repaint();
}

void TVLCustomPanel::SetCaption(const QString& c) {
  if (c == FCaption) return;
  FCaption = c;
  // The hook gets the rectangle of the last painted caption, which is null before the first one.
  CaptionChanged(FLastDrawCaptionRect);
  repaint();
}

void TVLCustomPanel::SetBorderWidth(int w) {
  FBorderWidth = std::max(0, w);
  setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TVLCustomPanel::UpdateBackground() {
  // The offscreen composition fills with the panel colour; nothing else to prepare.
  // With EraseBackground the platform clears before every paint.
  setAttribute(Qt::WA_OpaquePaintEvent, !FEraseBackground);
}

void TVLCustomPanel::CaptionChanged(const QRect&) {}

void TVLCustomPanel::PictureChanged() {
  if (!FPicture.isNull() && FAutoSize) ApplyAutoSize();
  UpdateBackground();
  repaint();
}

void TVLCustomPanel::ApplyAutoSize() {
  // Works in logical pixels: a 400 x 100 picture with ratio 2 counts as 200 x 50. Aligned to the
  // top it sets only the height, aligned to the left only the width, and as client neither, since
  // the layout rules those sides.
  const QSizeF s = FPicture.deviceIndependentSize();
  if (FAlign != alTop && FAlign != alBottom && FAlign != alClient) resize(qRound(s.width()), height());
  if (FAlign != alLeft && FAlign != alRight && FAlign != alClient) resize(width(), qRound(s.height()));
}

QPixmap TVLCustomPanel::DrawnPicture() const {
  if (!FTransparent || FPicture.isNull()) return FPicture;
  // The transparent colour is the picture's bottom-left pixel.
  const QImage img = FPicture.toImage();
  const QColor key = img.pixelColor(0, img.height() - 1);
  QPixmap pm = FPicture;
  // Each pixel of exactly the key colour turns transparent, inside the picture as well as around
  // it. The mask goes on a copy, so FPicture keeps its pixels.
  pm.setMask(FPicture.createMaskFromColor(key, Qt::MaskInColor));
  return pm;
}

void TVLCustomPanel::PaintParent(QPainter& p) {
  QWidget* par = parentWidget();
  // The flag stops recursion should rendering the parent lead back into this panel's painting.
  if (!par || FPainting) return;
  FPainting = true;
  p.save();
  p.translate(-x(), -y());
  p.setClipRect(QRect(0, 0, par->width(), par->height()));
  // The parent's background and its own painting, without its children (this panel).
  par->render(&p, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
  p.restore();
  FPainting = false;
}

void TVLCustomPanel::paintEvent(QPaintEvent*) {
  // The desktop look takes the window colour of the user's palette.
  const QColor fill = UsesDesktopLook() ? palette().color(QPalette::Window) : FColor;
  const qreal dpr = devicePixelRatioF();
  // Sized in device pixels to stay sharp: 100 x 30 at ratio 1.5 makes 150 x 45.
  QPixmap off(QSize(qRound(width() * dpr), qRound(height() * dpr)));
  off.setDevicePixelRatio(dpr);
  off.fill(Qt::transparent);
  {
    // The inner block ends this painter before the pixmap is drawn to the widget.
    QPainter p(&off);
    if (FTransparent) PaintParent(p);
    if (!FPicture.isNull()) {
      const QPixmap pic = DrawnPicture();
      const QSizeF ps = pic.deviceIndependentSize();
      switch (FDrawStyle) {
        case suiStretch:
          p.drawPixmap(QRectF(0, 0, width(), height()), pic, QRectF(pic.rect()));
          break;
        case suiTile: {
          const int w = qRound(ps.width()), h = qRound(ps.height());
          for (const QPoint& o : VLTileOrigins(w, h, width(), height())) p.drawPixmap(o, pic);
          break;
        }
        default:
          p.drawPixmap(QPointF(0, 0), pic);
          break;
      }
    } else if (!FTransparent) {
      p.fillRect(QRect(0, 0, width(), height()), fill);
    }
    if (!FCaption.trimmed().isEmpty()) {
      p.setFont(font());
      p.setPen(palette().color(QPalette::WindowText));
      const QRect r(0, 0, width(), height());
      // Both coordinates must be set; the default -1 selects alignment instead. drawText takes the
      // baseline, so the ascent is added to make y the top of the text.
      if (FCaptionPosX >= 0 && FCaptionPosY >= 0) {
        p.drawText(QPoint(FCaptionPosX, FCaptionPosY + QFontMetrics(font()).ascent()), FCaption);
      } else {
        Qt::Alignment h = FAlignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
        if (!h) h = Qt::AlignHCenter;
        p.drawText(r, int(h | Qt::AlignVCenter | Qt::TextSingleLine), FCaption);
      }
      FLastDrawCaptionRect = r;
    }
  }
  QPainter wp(this);
  // Shows through wherever the composition stayed clear, such as beside a picture smaller than the
  // panel.
  if (!FTransparent && !FEraseBackground) wp.fillRect(rect(), fill);
  wp.drawPixmap(0, 0, off);
}

void TVLCustomPanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  update();
}

void TVLCustomPanel::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  // A release outside the panel does not count as a click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit OnClick();
}
