// Image button, picture panel, line panel and the painted pictures.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/SkinArt.h"
#include "controls/VLDrawMath.h"
#include "controls/VLImgBtn.h"
#include "controls/VLImgPanel.h"
#include "controls/VLLinePanel.h"

namespace {

const QRgb kRows[4] = {qRgb(90, 90, 90), qRgb(0, 0, 200), qRgb(0, 200, 0), qRgb(200, 0, 0)};

// A W x 4H strip whose four state images are solid colours, painted at ratio dpr.
QPixmap Strip(int W, int H, qreal dpr = 1.0) {
  QImage img(qRound(W * dpr), qRound(4 * H * dpr), QImage::Format_RGB888);
  for (int s = 0; s < 4; ++s)
    for (int y = qRound(s * H * dpr); y < qRound((s + 1) * H * dpr); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, kRows[s]);
  QPixmap pm = QPixmap::fromImage(img);
  pm.setDevicePixelRatio(dpr);
  return pm;
}

QImage Shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton b, QPointF at = QPointF(3, 3)) {
  QMouseEvent e(type, at, w->mapToGlobal(at), b, type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, b);
  Mouse(w, QEvent::MouseButtonRelease, b);
}
void Enter(QWidget* w) {
  QEnterEvent e(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
  QApplication::sendEvent(w, &e);
}
void Leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

struct TBtn {
  TVLImgBtn B;
  int Clicks = 0, Enters = 0, Leaves = 0;
  explicit TBtn(bool latching = false) {
    B.resize(36, 29);
    B.SetHoldDown(latching);
    QObject::connect(&B, &TVLImgBtn::OnClick, [this](TVLImgBtn*) { ++Clicks; });
    QObject::connect(&B, &TVLImgBtn::OnMouseEnter, [this](TVLImgBtn*) { ++Enters; });
    QObject::connect(&B, &TVLImgBtn::OnMouseLeave, [this](TVLImgBtn*) { ++Leaves; });
  }
};

}  // namespace

// Which rows of the strip each state shows, at ratio 1 and 2.
TEST(ImageButton, StripRowsPerState) {
  struct Case {
    const char* name;
    bool enabled, latching, down, hover;
    int row;
  } cases[] = {
      {"normal", true, false, false, false, 1},   {"hovered", true, false, false, true, 2},
      {"pressed", true, true, true, false, 3},    {"disabled", false, false, false, false, 0},
      {"disabled and down", false, true, true, true, 0},
      {"latched under the pointer", true, true, true, true, 3},
  };
  for (qreal dpr : {1.0, 2.0})
    for (const Case& c : cases) {
      TBtn t(c.latching);
      t.B.SetPic(Strip(36, 29, dpr));
      if (c.hover) Enter(&t.B);
      if (c.down) t.B.SetDown(true);
      if (!c.enabled) t.B.setEnabled(false);
      const QImage img = Shot(&t.B);
      ASSERT_EQ(img.size(), QSize(36, 29));
      EXPECT_EQ(img.pixel(0, 0), kRows[c.row]) << c.name << " @" << dpr;
      EXPECT_EQ(img.pixel(35, 28), kRows[c.row]) << c.name << " @" << dpr;  // rows c.row*29 .. +28 exactly
    }
}

TEST(ImageButton, WideStripIsCutAtTheButtonsWidth) {
  TBtn t;
  t.B.resize(36, 29);
  QPixmap wide = Strip(37, 29);
  t.B.SetPic(wide);
  EXPECT_EQ(Shot(&t.B).pixel(35, 10), kRows[1]);
}

TEST(ImageButton, PushAndLatchRules) {
  {  // push button: pressed while held, one click per release
    TBtn t;
    t.B.SetDown(true);  // does nothing on a push button
    EXPECT_FALSE(t.B.Down());
    Mouse(&t.B, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(t.B.Down());
    EXPECT_EQ(t.B.StateIndex(), 3);
    Mouse(&t.B, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(200, 200));  // released outside
    EXPECT_FALSE(t.B.Down());
    EXPECT_EQ(t.Clicks, 1);
    Click(&t.B, Qt::RightButton);  // other buttons: no click, no change
    EXPECT_EQ(t.Clicks, 1);
    EXPECT_EQ(t.B.StateIndex(), 1);
  }
  {  // latching: the first click leaves it down, the second releases it on the way up
    TBtn t(true);
    bool downAtClick[2] = {};
    QObject::connect(&t.B, &TVLImgBtn::OnClick, [&](TVLImgBtn* b) { downAtClick[t.Clicks - 1] = b->Down(); });
    Click(&t.B);
    EXPECT_TRUE(t.B.Down());
    Mouse(&t.B, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(t.B.Down());  // still pressed while held
    EXPECT_EQ(t.B.StateIndex(), 3);
    Mouse(&t.B, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(t.B.Down());
    EXPECT_EQ(t.Clicks, 2);
    EXPECT_TRUE(downAtClick[0]);
    EXPECT_FALSE(downAtClick[1]);
    t.B.SetDown(true);
    EXPECT_TRUE(t.B.Down());
    EXPECT_TRUE(t.B.Holding());
    t.B.SetDown(false);
    EXPECT_FALSE(t.B.Down());
  }
  {  // a double click counts as two clicks and leaves a latching button as it was
    TBtn t(true);
    Mouse(&t.B, QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(&t.B, QEvent::MouseButtonRelease, Qt::LeftButton);
    Mouse(&t.B, QEvent::MouseButtonDblClick, Qt::LeftButton);
    Mouse(&t.B, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(t.Clicks, 2);
    EXPECT_FALSE(t.B.Down());
  }
  {  // disabled: presses do nothing
    TBtn t;
    t.B.setEnabled(false);
    Click(&t.B);
    EXPECT_EQ(t.Clicks, 0);
  }
}

TEST(ImageButton, HoverAndEnabling) {
  TBtn t;
  t.B.SetPic(Strip(36, 29));
  Enter(&t.B);
  EXPECT_EQ(t.Enters, 1);
  EXPECT_EQ(t.B.StateIndex(), 2);
  t.B.setEnabled(false);  // a hovered button that is disabled reports the leave
  EXPECT_EQ(t.Leaves, 1);
  Enter(&t.B);  // while disabled entering changes nothing
  Leave(&t.B);
  EXPECT_EQ(t.Enters, 1);
  EXPECT_EQ(t.Leaves, 1);
  t.B.setEnabled(true);
  EXPECT_EQ(t.Enters, 1);
  EXPECT_EQ(Shot(&t.B).pixel(5, 5), kRows[1]);  // normal until the pointer comes back
  Enter(&t.B);
  Leave(&t.B);
  EXPECT_EQ(t.Enters, 2);
  EXPECT_EQ(t.B.StateIndex(), 1);
}

TEST(ImageButton, SeparatePicturesWithoutStrip) {
  QWidget parent;
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(1, 2, 3));
  parent.setPalette(pal);
  TVLImgBtn b(&parent);
  b.resize(20, 20);
  QPixmap normal(20, 20);
  normal.fill(QColor(0, 0, 200));
  b.SetPicNormal(normal);
  EXPECT_EQ(Shot(&b).pixel(10, 10), qRgb(0, 0, 200));
  Enter(&b);
  EXPECT_EQ(Shot(&b).pixel(10, 10), qRgb(1, 2, 3));  // no hover picture: the background shows
}

TEST(ImagePanel, TileOriginsAndPixels) {
  const QList<QPoint> o = VLTileOrigins(19, 44, 388, 44);
  QList<int> xs;
  for (const QPoint& p : o)
    if (!xs.contains(p.x())) xs.append(p.x());
  EXPECT_EQ(xs.size(), 22);
  EXPECT_EQ(xs.first(), 0);
  EXPECT_EQ(xs.last(), 399);
  EXPECT_EQ(o.size(), 44);  // two rows each: y = 0 and 44
  EXPECT_TRUE(o.contains(QPoint(399, 44)));
  EXPECT_TRUE(VLTileOrigins(0, 44, 388, 44).isEmpty());

  // Column 0 of the picture red, the rest blue: red every 19 pixels across the panel.
  QImage pic(19, 44, QImage::Format_RGB32);
  pic.fill(qRgb(0, 0, 255));
  for (int y = 0; y < 44; ++y) pic.setPixel(0, y, qRgb(255, 0, 0));
  TVLImgPanel p;
  p.resize(388, 44);
  p.SetDrawStyle(suiTile);
  p.SetPicture(QPixmap::fromImage(pic));
  const QImage img = Shot(&p);
  int red = 0;
  for (int x = 0; x < 388; ++x) red += img.pixel(x, 20) == qRgb(255, 0, 0);
  EXPECT_EQ(red, 21);  // x = 0, 19, ... 380; the 22nd column (399) lies past the edge
  EXPECT_EQ(img.pixel(387, 43), qRgb(0, 0, 255));
}

TEST(ImagePanel, NormalColourTransparencyCaptionAutoSize) {
  QImage big(100, 100, QImage::Format_RGB32);
  big.fill(qRgb(0, 200, 0));
  big.setPixel(0, 0, qRgb(255, 0, 0));
  TVLImgPanel p;
  p.resize(40, 30);
  p.SetPicture(QPixmap::fromImage(big));
  EXPECT_EQ(Shot(&p).pixel(0, 0), qRgb(255, 0, 0));  // top-left part only
  EXPECT_EQ(Shot(&p).pixel(39, 29), qRgb(0, 200, 0));

  TVLImgPanel plain;
  plain.resize(20, 20);
  plain.SetColor(QColor(10, 20, 30));
  EXPECT_EQ(Shot(&plain).pixel(10, 10), qRgb(10, 20, 30));

  // Transparent without a picture: the parent's painting shows.
  QWidget parent;
  parent.resize(100, 100);
  parent.setAutoFillBackground(true);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(200, 0, 200));
  parent.setPalette(pal);
  TVLImgPanel child(&parent);
  child.setGeometry(10, 10, 30, 30);
  child.SetColor(QColor(10, 20, 30));
  child.SetTransparent(true);
  parent.show();
  QApplication::processEvents();
  EXPECT_EQ(Shot(&child).pixel(15, 15), qRgb(200, 0, 200));

  // Blank captions are not drawn; a letter with blanks around it is.
  TVLImgPanel cap;
  cap.resize(80, 20);
  cap.SetColor(Qt::white);
  cap.SetCaption("   ");
  Shot(&cap);
  EXPECT_TRUE(cap.LastDrawCaptionRect().isNull());
  cap.SetCaption("  W  ");
  const QImage ci = Shot(&cap);
  EXPECT_EQ(cap.LastDrawCaptionRect(), QRect(0, 0, 80, 20));
  int dark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 80; ++x) dark += qGray(ci.pixel(x, y)) < 128;
  EXPECT_GT(dark, 0);

  // AutoSize on a left-aligned panel takes the width only.
  TVLImgPanel as;
  as.resize(10, 10);
  as.SetAlign(TVLCustomPanel::alLeft);
  as.SetPicture(QPixmap::fromImage(big.copy(0, 0, 60, 70)));
  as.SetAutoSize(true);
  EXPECT_EQ(as.size(), QSize(60, 10));
  TVLImgPanel an;
  an.SetAutoSize(true);
  an.SetPicture(QPixmap::fromImage(big.copy(0, 0, 60, 70)));
  EXPECT_EQ(an.size(), QSize(60, 70));
}

TEST(LinePanel, RingsOnRenderedPixels) {
  const QRgb grey = qRgb(152, 151, 146), black = qRgb(0, 0, 0), fill = qRgb(240, 240, 240);
  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
  struct Case {
    int width;
    QRgb c1, c2, c3;
    QRgb at[5];  // pixels (0,0), (1,1), (2,2), (3,3), and the far corner (39,29)
  } cases[] = {
      {0, grey, black, black, {fill, fill, fill, fill, fill}},
      {1, grey, red, red, {grey, fill, fill, fill, grey}},  // BorderColor2 shows nothing at 1
      {2, grey, black, black, {grey, black, fill, fill, grey}},
      {3, red, green, blue, {red, green, blue, fill, red}},
      {5, red, green, blue, {red, green, blue, fill, red}},  // only three rings
  };
  for (const Case& c : cases) {
    TVLLinePanel p;
    p.resize(40, 30);
    p.SetBorderWidth(c.width);
    p.SetBorderColor1(QColor(c.c1));
    p.SetBorderColor2(QColor(c.c2));
    p.SetBorderColor3(QColor(c.c3));
    const QImage img = Shot(&p);
    const QPoint pts[5] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {39, 29}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(img.pixel(pts[i]), c.at[i]) << "width " << c.width << " point " << i;
    EXPECT_EQ(img.pixel(20, 15), fill);
    if (c.width >= 2) {
      EXPECT_EQ(img.pixel(38, 28), QRgb(c.c2));
    }
  }
  TVLLinePanel fresh;  // a new panel has black in all three colours
  EXPECT_EQ(fresh.BorderColor1(), QColor(0, 0, 0));
  EXPECT_EQ(fresh.BorderWidth(), 0);
}

TEST(SkinArt, EveryPictureAtItsSizeWithDistinctStates) {
  const QStringList names = TSkinArt::Names();
  struct Want {
    const char* name;
    QSize size;
  } wants[] = {{"BtnSettings", {16, 64}},       {"BtnMM", {18, 72}},        {"BtnPlay", {36, 116}},
               {"BtnEdit", {66, 168}},          {"BtnSingleCapture", {149, 128}}, {"BtnNext50", {232, 128}},
               {"PlayerBarTile", {19, 44}},     {"AboutPicture", {394, 160}}};
  for (const Want& w : wants) {
    EXPECT_TRUE(names.contains(w.name)) << w.name;
    EXPECT_EQ(TSkinArt::LogicalSize(w.name), w.size) << w.name;
  }
  EXPECT_TRUE(TSkinArt::Image("NoSuchPicture").isNull());
  for (const QString& n : names) {
    const QImage a = TSkinArt::Image(n, 2.0);
    const QSize ls = TSkinArt::LogicalSize(n);
    ASSERT_EQ(a.size(), ls * 2) << n.toStdString();
    EXPECT_EQ(a.format(), QImage::Format_RGB888);
    EXPECT_EQ(a.devicePixelRatio(), 2.0);
    EXPECT_EQ(a, TSkinArt::Image(n, 2.0)) << n.toStdString();  // reproducible
    EXPECT_EQ(TSkinArt::Image(n, 1.0).size(), ls);
    if (!n.startsWith("Btn")) continue;
    // The four states differ from each other everywhere they are compared.
    const int h = a.height() / 4;
    QImage st[4];
    for (int s = 0; s < 4; ++s) st[s] = a.copy(0, s * h, a.width(), h);
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j) {
        int diff = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < a.width(); ++x) diff += st[i].pixel(x, y) != st[j].pixel(x, y);
        EXPECT_GT(diff, a.width() * h / 4) << n.toStdString() << " states " << i << "," << j;
      }
  }
  // The position buttons show their dot in different places.
  EXPECT_NE(TSkinArt::Image("BtnTL"), TSkinArt::Image("BtnBR"));
  EXPECT_EQ(TSkinArt::Picture("BtnPlay", 2.0).devicePixelRatio(), 2.0);
  EXPECT_EQ(TSkinArt::Picture("BtnPlay").devicePixelRatio(), TSkinArt::ScreenRatio());
}

// The keyboard: Space, Return and Enter click the focused button; a dotted frame shows the
// focus; assistive technology sees a button whose press action clicks it.
TEST(ImageButton, KeyboardFocusMarkAndAccessibleButton) {
  QWidget window;
  TBtn push, latch(true);
  for (TBtn* t : {&push, &latch}) {
    t->B.setParent(&window);
    t->B.SetPic(Strip(36, 29));
  }
  latch.B.move(40, 0);
  window.show();
  QApplication::setActiveWindow(&window);
  auto key = [](QWidget* w, int k, bool autoRepeat = false) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &e);
  };
  key(&push.B, Qt::Key_Space);
  key(&push.B, Qt::Key_Return);
  key(&push.B, Qt::Key_Enter);
  key(&push.B, Qt::Key_Space, true);  // a held key clicks once
  key(&push.B, Qt::Key_A);
  EXPECT_EQ(push.Clicks, 3);
  EXPECT_FALSE(push.B.Down());
  key(&latch.B, Qt::Key_Space);
  EXPECT_TRUE(latch.B.Down());
  key(&latch.B, Qt::Key_Space);
  EXPECT_FALSE(latch.B.Down());
  EXPECT_EQ(latch.Clicks, 2);
  push.B.setEnabled(false);
  key(&push.B, Qt::Key_Space);
  EXPECT_EQ(push.Clicks, 3);
  push.B.setEnabled(true);

  // The focused button keeps Return and Enter from the window's shortcuts; Space goes to
  // a window shortcut on it (the main window's play and pause), and clicks the button
  // (above) where there is none.
  for (const auto& [k, kept] : {std::pair{Qt::Key_Return, true}, {Qt::Key_Enter, true}, {Qt::Key_Space, false}}) {
    QKeyEvent over(QEvent::ShortcutOverride, k, Qt::NoModifier);
    over.ignore();
    QApplication::sendEvent(&push.B, &over);
    EXPECT_EQ(over.isAccepted(), kept) << k;
  }

  EXPECT_EQ(push.B.focusPolicy(), Qt::TabFocus);
  const QImage before = Shot(&push.B);
  push.B.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(push.B.hasFocus());
  const QImage focused = Shot(&push.B);
  EXPECT_NE(before, focused);
  // The frame runs round the edge; the middle keeps the picture.
  EXPECT_EQ(focused.pixel(18, 14), before.pixel(18, 14));
  int marked = 0;
  for (int x = 0; x < 36; ++x) marked += focused.pixel(x, 0) != before.pixel(x, 0);
  EXPECT_GT(marked, 10);

  push.B.setAccessibleName("Play");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&push.B);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), "Play");
  ASSERT_NE(a->actionInterface(), nullptr);
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(push.Clicks, 4);
  QAccessibleInterface* l = QAccessible::queryAccessibleInterface(&latch.B);
  EXPECT_TRUE(l->state().checkable);
  EXPECT_FALSE(l->state().checked);
}
