#include "controls/VLImgBtn.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>

#include "controls/SkinArt.h"
#include "controls/desktop_look.h"

namespace {

// What assistive technology sees of an image button: a push button with its name, whose
// press action clicks it.
class TVLImgBtnAccessible : public QAccessibleWidget {
 public:
  explicit TVLImgBtnAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name == pressAction()) static_cast<TVLImgBtn*>(widget())->KeyClick();
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    auto* b = static_cast<TVLImgBtn*>(widget());
    if (b->HoldDown()) {
      st.checkable = true;
      st.checked = b->Down();
    }
    return st;
  }
};

QAccessibleInterface* imgBtnAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String("TVLImgBtn") && object && object->isWidgetType())
    return new TVLImgBtnAccessible(static_cast<QWidget*>(object));
  return nullptr;
}

// The focus frame: white under black dots, seen on the dark player bar and on light panels.
void paintFocusFrame(QPainter& p, const QRect& r) {
  const QRectF f = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 1));
  p.drawRect(f);
  p.setPen(QPen(Qt::black, 1, Qt::DotLine));
  p.drawRect(f);
}

}  // namespace

TVLImgBtn::TVLImgBtn(QWidget* parent) : QWidget(parent) {
  static const bool factory = [] {
    QAccessible::installFactory(imgBtnAccessible);
    return true;
  }();
  (void)factory;
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  setGeometry(0, 0, 80, 25);
}

TVLImgBtn::~TVLImgBtn() = default;

int TVLImgBtn::StateIndex() const {
  if (!isEnabled()) return 0;
  if (FDown) return 3;
  if (FMouseIn) return 2;
  return 1;
}

void TVLImgBtn::SetIconName(const QString& name) {
  FIconName = name;
  FIconMade = false;
  updateGeometry();
  update();
}

QIcon TVLImgBtn::Icon() const {
  if (!FIconMade) {
    FIcon = FIconName.isEmpty() ? QIcon() : QIcon::fromTheme(FIconName);
    if (FIcon.isNull())
      FIcon = TSkinArt::GlyphIcon(objectName(), palette().color(QPalette::Active, QPalette::ButtonText),
                                  palette().color(QPalette::Disabled, QPalette::ButtonText));
    FIconMade = true;
  }
  return FIcon;
}

void TVLImgBtn::InitStyleOption(QStyleOptionToolButton* opt) const {
  opt->initFrom(this);
  opt->subControls = QStyle::SC_ToolButton;
  opt->activeSubControls = QStyle::SC_None;
  opt->features = QStyleOptionToolButton::None;
  opt->state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised);
  if (isEnabled() && FMouseIn) opt->state |= QStyle::State_MouseOver;
  if (FDown) opt->state |= FHoldDown && !FPressed ? QStyle::State_On : QStyle::State_Sunken;
  else opt->state |= QStyle::State_Raised;
  if (FDown) opt->activeSubControls = QStyle::SC_ToolButton;
  // The small buttons beside the capture buttons stay flat until the pointer is on them.
  const bool small = height() < 20 || width() < 20;
  if (small) opt->state |= QStyle::State_AutoRaise;
  opt->icon = Icon();
  opt->text = FCaption;
  opt->font = font();
  const bool stacked = height() >= 40 && !FCaption.isEmpty();
  const int side = small ? qMax(8, qMin(width(), height()) - 4) : (FCaption.isEmpty() ? qMin(22, height() - 10) : 16);
  opt->iconSize = QSize(side, side);
  if (opt->icon.isNull())
    opt->toolButtonStyle = Qt::ToolButtonTextOnly;
  else if (FCaption.isEmpty())
    opt->toolButtonStyle = Qt::ToolButtonIconOnly;
  else
    opt->toolButtonStyle = stacked ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon;
  if (opt->icon.isNull() && opt->text.isEmpty()) opt->text = accessibleName();
}

QSize TVLImgBtn::sizeHint() const {
  if (!UsesDesktopLook()) return QWidget::sizeHint();
  QStyleOptionToolButton opt;
  InitStyleOption(&opt);
  // As QToolButton measures itself: the icon and the text, side by side or stacked.
  const QFontMetrics fm(font());
  int w = 0, h = 0;
  if (opt.toolButtonStyle != Qt::ToolButtonTextOnly) {
    w = opt.iconSize.width();
    h = opt.iconSize.height();
  }
  if (opt.toolButtonStyle != Qt::ToolButtonIconOnly) {
    const QSize text = fm.size(Qt::TextShowMnemonic, opt.text);
    if (opt.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
      w = qMax(w, text.width());
      h += 4 + text.height();
    } else if (opt.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
      w += 4 + text.width();
      h = qMax(h, text.height());
    } else {
      w = text.width();
      h = text.height();
    }
  }
  opt.rect.setSize(QSize(w, h));
  return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, QSize(w, h), this);
}

void TVLImgBtn::PaintDesktopLook(QPainter& p) {
  // The parent's colour under the style's button, which may leave its corners free.
  p.fillRect(rect(), palette().color(QPalette::Window));
  QStyleOptionToolButton opt;
  InitStyleOption(&opt);
  style()->drawComplexControl(QStyle::CC_ToolButton, &opt, &p, this);
}

void TVLImgBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (UsesDesktopLook()) {
    PaintDesktopLook(p);
    return;
  }
  const int state = StateIndex();
  const int W = width(), H = height();
  if (!FPic.isNull()) {
    // Rows state x H to state x H + H - 1 of the strip, cut at the button's width.
    const qreal r = FPic.devicePixelRatio();
    if (r != devicePixelRatioF()) p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(0, 0, W, H), FPic, QRectF(0, state * H * r, W * r, H * r));
  } else {
    const QPixmap* pics[4] = {&FPicDisable, &FPicNormal, &FPicMouseOver, &FPicMouseDown};
    // Without a strip the separate picture is drawn over the parent's colour.
    p.fillRect(rect(), palette().color(backgroundRole()));
    if (!pics[state]->isNull()) p.drawPixmap(0, 0, *pics[state]);
  }
  if (hasFocus()) paintFocusFrame(p, rect());
}

void TVLImgBtn::KeyClick() {
  if (!isEnabled()) return;
  if (FHoldDown) {
    FHolding = !FHolding;
    FDown = FHolding;
  }
  repaint();
  emit OnClick(this);
}

namespace {
bool isClickKey(const QKeyEvent* k) {
  const int key = k->key();
  return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
         (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
}  // namespace

bool TVLImgBtn::event(QEvent* e) {
  // The focused button keeps Return and Enter from the window's shortcuts. Space goes to
  // a window shortcut on it where there is one (the main window's play and pause, which
  // must work whichever button has the focus) and clicks the button otherwise.
  if (e->type() == QEvent::ShortcutOverride && isClickKey(static_cast<QKeyEvent*>(e)) &&
      static_cast<QKeyEvent*>(e)->key() != Qt::Key_Space) {
    e->accept();
    return true;
  }
  return QWidget::event(e);
}

void TVLImgBtn::keyPressEvent(QKeyEvent* e) {
  if (isClickKey(e) && !e->isAutoRepeat()) {
    KeyClick();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TVLImgBtn::SetDown(bool v) {
  if (!FHoldDown) return;
  FHolding = v;
  FDown = v;
  update();
}

void TVLImgBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isEnabled()) {
    if (FHoldDown) FHolding = !FHolding;
    FDown = true;
    FPressed = true;
    repaint();
  }
  emit OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TVLImgBtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isEnabled() && FPressed) {
    FPressed = false;
    if (!FHolding) FDown = false;
    repaint();
    emit OnClick(this);
  }
  emit OnMouseUp(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

// No double clicks: the second click of a pair is one more press.
void TVLImgBtn::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TVLImgBtn::MouseEnter() {
  if (!isEnabled()) return;
  emit OnMouseEnter(this);
  FMouseIn = true;
  update();
}

void TVLImgBtn::MouseLeave() {
  if (!isEnabled()) return;
  emit OnMouseLeave(this);
  FMouseIn = false;
  update();
}

void TVLImgBtn::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  MouseEnter();
}

void TVLImgBtn::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  MouseLeave();
}

void TVLImgBtn::setEnabled(bool v) {
  MouseLeave();
  QWidget::setEnabled(v);
  update();
}

void TVLImgBtn::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange || e->type() == QEvent::ThemeChange)
    FIconMade = false;
  // Disabled through a parent: the hover state goes too, as with our own setter.
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    FMouseIn = false;
    FPressed = false;
    update();
  }
}

void TVLImgBtn::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  repaint();
}

void TVLImgBtn::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  repaint();
}
