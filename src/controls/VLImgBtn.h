#pragma once
// The picture button: draws one of four pictures (disabled, normal, hovered, pressed),
// either cut from one state strip (Pic, the four images stacked vertically, each as large
// as the button) or from four separate pictures; acts as a push or a latching button.
// It takes the keyboard focus by Tab only (a click leaves the focus where it was), shows
// it with a dotted frame over its picture, and Return or Enter then click it; so does
// Space, unless the window has a shortcut on Space, which then wins. Give every button an
// accessible name and a tool tip: the picture is all a sighted user sees of it.
//
// In the desktop look (UsesDesktopLook) the pictures are not drawn: the user's style draws
// the button as a tool button, with the icon theme's icon and the caption.
#include <QIcon>
#include <QPixmap>
#include <QWidget>

class TVLImgBtn : public QWidget {
  Q_OBJECT
 public:
  explicit TVLImgBtn(QWidget* parent = nullptr);
  ~TVLImgBtn() override;

  // The state strip. A pixmap with a device pixel ratio of 2 (see TSkinArt) is cut in
  // logical pixels. Setters copy the picture and do not repaint.
  void SetPic(const QPixmap& p) { FPic = p; }
  void SetPicDisable(const QPixmap& p) { FPicDisable = p; }
  void SetPicNormal(const QPixmap& p) { FPicNormal = p; }
  void SetPicMouseOver(const QPixmap& p) { FPicMouseOver = p; }
  void SetPicMouseDown(const QPixmap& p) { FPicMouseDown = p; }

  // Drawn in the desktop look only (beside or under the icon); the pictures carry their own.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& c) { FCaption = c; updateGeometry(); update(); }

  // The icon theme's name of the button's icon in the desktop look ("media-playback-start").
  // Where the theme has none, the button's own symbol (TSkinArt::Glyph of its object name)
  // in the palette's button text colour stands in.
  QString IconName() const { return FIconName; }
  void SetIconName(const QString& name);
  // What the desktop look draws as the icon; null when there is neither.
  QIcon Icon() const;
  // In the desktop look, the size the style needs for the icon and the caption; otherwise
  // QWidget's.
  QSize sizeHint() const override;

  bool HoldDown() const { return FHoldDown; }
  void SetHoldDown(bool v) { FHoldDown = v; }
  bool Down() const { return FDown; }
  // Acts only on latching buttons: latch and Down take the value, then a repaint.
  void SetDown(bool v);
  bool Holding() const { return FHolding; }

  // Delivers a mouse-leave first (clearing the hover state and firing OnMouseLeave while
  // still enabled), then applies the value and repaints. Hides QWidget::setEnabled.
  void setEnabled(bool v);
  bool Enabled() const { return isEnabled(); }

  // Which picture Paint uses now: 0 disabled, 1 normal, 2 hovered, 3 pressed.
  int StateIndex() const;

  // A click from the keyboard (Space, Return or Enter while the button has the focus) or
  // from assistive technology: a latching button changes its latch, then OnClick fires.
  // Nothing while disabled.
  void KeyClick();

 signals:
  void OnClick(TVLImgBtn* sender);
  void OnMouseEnter(TVLImgBtn* sender);
  void OnMouseLeave(TVLImgBtn* sender);
  void OnMouseDown(TVLImgBtn* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseUp(TVLImgBtn* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void MouseEnter();
  void MouseLeave();
  void PaintDesktopLook(class QPainter& p);
  void InitStyleOption(class QStyleOptionToolButton* opt) const;

  bool FMouseIn = false;
  bool FHolding = false;
  bool FDown = false;
  bool FHoldDown = false;
  bool FPressed = false;  // a left press on the button waits for its release
  QPixmap FPic, FPicDisable, FPicNormal, FPicMouseOver, FPicMouseDown;
  QString FCaption;
  QString FIconName;
  mutable QIcon FIcon;  // made on first use; the palette or the style changing remakes it
  mutable bool FIconMade = false;
};
