// The frame editor window driven headless: sizing, navigation, crop and resize with their
// rubber bands, undo and redo with the action document, keys, menus, slides and closing.
#include <gtest/gtest.h>

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << "\"" << s.toStdString() << "\""; }
QT_END_NAMESPACE

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QToolButton>

#include "editor/EditorGeometry.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_wm.h"
#include "editor/watermark_panels.h"
#include "image/bitmap_ops.h"
#include "support/testenv.h"

namespace {

// Every pixel differs from its neighbours, so a shifted or stretched copy shows.
QImage pattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x & 255, y & 255, (x * 7 + y * 13) & 255));
  return img;
}

// The editor on a list of frames in place of a strip.
class TTestEditor : public TFormEditKCP {
 public:
  std::vector<QImage> Frames;
  int Writes = 0;
  std::function<void()> Prompt;  // in place of the "Save" prompt, when set
  void ShowSavePrompt() override {
    if (Prompt) Prompt();
    else TFormEditKCP::ShowSavePrompt();
  }
  int FrameCount() const override { return int(Frames.size()); }
  QImage FrameImage(int n) const override { return Frames[size_t(n - 1)].convertToFormat(QImage::Format_RGB32); }
  void SetFrameImage(int n, const QImage& p) override {
    Frames[size_t(n - 1)] = p;
    ++Writes;
  }
  // Opens on frame index of frames of the given picture size, the view view large.
  void Open(int count, int index, QSize picture, QSize view = {700, 500}) {
    for (int i = 0; i < count; ++i) Frames.push_back(pattern(picture.width() + i, picture.height() + i));
    FormInit(Frames[size_t(index - 1)], index, nullptr, {2560, 1440});
    Image1->setFixedSize(view);
    FormShow();
  }
  QString Doc() const { return ActionXML.ToText(); }
};

void key(QWidget* w, int k) {
  QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

void mouse(QWidget* w, QEvent::Type t, QPointF at, Qt::MouseButton b, Qt::MouseButtons bs,
           Qt::KeyboardModifiers m = Qt::NoModifier) {
  QMouseEvent e(t, at, w->mapToGlobal(at), b, bs, m);
  QApplication::sendEvent(w, &e);
}

// Drags on the view from a to b with the left button.
void drag(TImageView* v, QPointF a, QPointF b, Qt::KeyboardModifiers m = Qt::NoModifier) {
  mouse(v, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, m);
  mouse(v, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, m);
  mouse(v, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, m);
  mouse(v, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, m);
}

QImage rgb32(const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); }

}  // namespace

TEST(FormEditKCP, WindowSizeFromFrameAndDesktop) {
  TFormEditKCP small;
  small.FormInit(pattern(100, 100), 1, nullptr, {2560, 1440});
  EXPECT_EQ(small.size(), QSize(650, 480));
  TFormEditKCP big;
  big.FormInit(pattern(1920, 1080), 1, nullptr, {1920, 1080});
  EXPECT_EQ(big.size(), QSize(1840, 1000));
  EXPECT_EQ(big.windowTitle(), "Frame Edit");
  EXPECT_EQ(big.LabelBottom1->text(), "Index: 1  Size: 1920 X 1080");
  EXPECT_FALSE(big.BtnUndo->isEnabled());
  EXPECT_FALSE(big.BtnRedo->isEnabled());
  EXPECT_EQ(big.ImageCrop->x(), 30);
  EXPECT_EQ(big.ImageResize->x(), 30);
}

TEST(FormEditKCP, NavigationEnablingRule) {
  struct Case { int count, index; bool prev, next; };
  const Case cases[] = {{1, 1, false, false}, {3, 1, false, true}, {3, 2, true, true}, {3, 3, true, false}};
  for (const Case& c : cases) {
    TTestEditor f;
    f.Open(c.count, c.index, {64, 48});
    EXPECT_EQ(f.BtnPrevious->isEnabled(), c.prev) << c.count << "/" << c.index;
    EXPECT_EQ(f.BtnNext->isEnabled(), c.next) << c.count << "/" << c.index;
  }
  // Stepping shows the next frame's own picture and keeps the history and the document.
  TTestEditor f;
  f.Open(3, 1, {64, 48});
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);  // " 50%" on frame 1
  f.BtnNextClick();
  EXPECT_EQ(f.ThumbIndex, 2);
  EXPECT_EQ(f.Picture(), rgb32(f.Frames[1]));
  EXPECT_EQ(f.LabelBottom1->text(), "Index: 2  Size: 65 X 49");
  EXPECT_TRUE(f.BtnPrevious->isEnabled());
  EXPECT_EQ(f.ActiveActionCount(), 1);
  f.BtnNextClick();
  EXPECT_FALSE(f.BtnNext->isEnabled());
  f.BtnNextClick();  // nothing beyond the last frame
  EXPECT_EQ(f.ThumbIndex, 3);
  // Undo after a step restores the picture of the frame shown earlier.
  f.BtnUndoClick();
  EXPECT_EQ(f.Picture(), rgb32(f.Frames[0]));
  EXPECT_EQ(f.ActiveActionCount(), 0);
  EXPECT_EQ(f.Writes, 0);  // navigation never writes back
}

TEST(FormEditKCP, CropStartsOnTheMiddleHalf) {
  struct Case { QSize picture, view; };
  for (const Case& c : {Case{{640, 480}, {700, 500}}, Case{{641, 481}, {600, 400}}}) {
    TTestEditor f;
    f.Open(1, 1, c.picture, c.view);
    f.BtnCropClick();
    EXPECT_TRUE(f.FCropRBLayer->Visible());
    EXPECT_TRUE(f.FCropRBLayer->MouseEvents);
    EXPECT_TRUE(f.BtnCrop->isHidden());
    EXPECT_FALSE(f.ImageCrop->isHidden());
    EXPECT_EQ(f.LabelBottom2->text(), "X: 160, Y: 120   Size: 320 X 240");
    EXPECT_EQ(f.LabelBottom3->text(), "Right click on image to execute crop or cancel");
    const QImage before = f.Picture().copy();
    key(f.Image1, Qt::Key_Return);  // Enter applies the crop
    EXPECT_FALSE(f.FCropRBLayer->Visible());
    EXPECT_EQ(f.Picture(), before.copy(160, 120, 320, 240));
    EXPECT_EQ(f.LabelBottom1->text(), "Index: 1  Size: 320 X 240");
    EXPECT_TRUE(f.LabelBottom2->text().isEmpty());
    EXPECT_TRUE(f.LabelBottom3->text().isEmpty());
    EXPECT_TRUE(f.Doc().contains("<Crop Active=\"yes\" X=\"160\" Y=\"120\" Width=\"320\" Height=\"240\"/>")) << f.Doc().toStdString();
    EXPECT_TRUE(f.BtnUndo->isEnabled());
  }
}

TEST(FormEditKCP, CropRubberbandDraggedWithTheMouse) {
  TTestEditor f;
  f.Open(1, 1, {640, 480});  // picture at (30, 10); band (190, 130)-(510, 370)
  f.BeginCrop();
  // Moved far past the left edge: stops at X 0, size unchanged.
  drag(f.Image1, {300, 200}, {20, 210});
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{30, 140, 350, 380}));
  EXPECT_EQ(f.LabelBottom2->text(), "X: 0, Y: 130   Size: 320 X 240");
  // The left handle pulled past the edge is cut there... after moving back in.
  drag(f.Image1, {200, 200}, {300, 200});
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{130, 140, 450, 380}));
  drag(f.Image1, {130, 260}, {0, 260});
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{30, 140, 450, 380}));
  // The bottom-right handle cannot make it smaller than 10 x 10.
  drag(f.Image1, {450, 380}, {0, 0});
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{30, 140, 40, 150}));
  // Ctrl with a drag inside does not move it.
  drag(f.Image1, {35, 145}, {300, 300}, Qt::ControlModifier);
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{30, 140, 40, 150}));
  // The right-click menu is the crop menu, and "Crop" cuts the block under the band.
  const QImage before = f.Picture().copy();
  EXPECT_EQ(f.Image1MouseDown(Qt::RightButton), f.PopupMenuCrop);
  EXPECT_EQ(f.Image1MouseDown(Qt::LeftButton), nullptr);
  f.PopupMenuCrop->actions()[0]->trigger();
  EXPECT_EQ(f.Picture(), before.copy(0, 130, 10, 10));
}

TEST(FormEditKCP, ResizeRubberbandWithCtrlAndShift) {
  TTestEditor f;
  f.Open(1, 1, {320, 240});  // picture at (190, 130)
  f.BtnResizeClick();
  EXPECT_TRUE(f.Picture().isNull());  // only the layer shows
  EXPECT_TRUE(f.FResizeLayer->Visible());
  EXPECT_EQ(f.FResizeRBLayer->Location(), (TFloatRect{190, 130, 510, 370}));
  EXPECT_EQ(f.LabelBottom2->text(), "Size: 320 X 240");
  // Shift on the right handle: width 400 gives height 300, the top edge stays.
  drag(f.Image1, {510, 250}, {590, 250}, Qt::ShiftModifier);
  EXPECT_EQ(f.FResizeRBLayer->Location(), (TFloatRect{190, 130, 590, 430}));
  EXPECT_EQ(f.FResizeLayer->Location(), f.FResizeRBLayer->Location());  // the child follows
  EXPECT_EQ(f.LabelBottom2->text(), "Size: 400 X 300");
  // Ctrl on the right handle: symmetric about the centre (390).
  drag(f.Image1, {590, 280}, {600, 280}, Qt::ControlModifier);
  EXPECT_EQ(f.FResizeRBLayer->Location(), (TFloatRect{180, 130, 600, 430}));
  // Not held inside the picture: it may grow past the view.
  drag(f.Image1, {600, 280}, {900, 280});
  EXPECT_EQ(f.FResizeRBLayer->Location().Right, 900);
  EXPECT_EQ(f.Image1MouseDown(Qt::RightButton), f.PopupMenuResize);
  f.PopupMenuResize->actions()[0]->trigger();  // "Resize"
  EXPECT_EQ(f.Picture().size(), QSize(720, 300));
  EXPECT_EQ(f.Picture(), StretchNearest(rgb32(f.Frames[0]), 720, 300));
  EXPECT_FALSE(f.FResizeLayer->Visible());
  EXPECT_FALSE(f.BtnResize->isHidden());
  EXPECT_TRUE(f.Doc().contains("<Resize Active=\"yes\" Width=\"720\" Height=\"300\"/>"));
  EXPECT_EQ(f.LabelBottom1->text(), "Index: 1  Size: 720 X 300");
}

TEST(FormEditKCP, EveryResizeCancelRestoresThePicture) {
  const char* paths[] = {"menu", "esc", "picture", "crop", "percent"};
  for (const char* path : paths) {
    TTestEditor f;
    f.Open(1, 1, {97, 61});
    const QImage before = f.Picture().copy();
    f.BtnResizeClick();
    drag(f.Image1, {f.FResizeRBLayer->Location().Right, 250}, {600, 250});
    const std::string p = path;
    if (p == "menu") f.PopupMenuResize->actions()[1]->trigger();
    else if (p == "esc") key(f.BtnUndo, Qt::Key_Escape);
    else if (p == "picture") f.ImageResize->click();
    else if (p == "crop") f.BtnCropClick();     // another tool: CancelTools
    else if (p == "percent") f.BtnResize_1Click();
    EXPECT_FALSE(f.FResizeRBLayer->Visible()) << path;
    EXPECT_FALSE(f.FResizeLayer->Visible()) << path;
    EXPECT_EQ(f.Picture(), before) << path;
    EXPECT_EQ(f.ActiveActionCount(), 0) << path;
    EXPECT_FALSE(f.BtnUndo->isEnabled()) << path;
    EXPECT_FALSE(f.BtnResize->isHidden()) << path;
    EXPECT_TRUE(f.ImageResize->isHidden()) << path;
    f.PopupMenuResize_1->close();
  }
}

TEST(FormEditKCP, FailedStretchRestoresThePicture) {
  TTestEditor f;
  f.Open(1, 1, {64, 48});
  const QImage before = f.Picture().copy();
  f.BeginResize();
  // A size no picture can have.
  f.FResizeRBLayer->SetLocation({0, 0, 2e9, 2e9});
  f.ApplyResize();
  EXPECT_EQ(f.Picture(), before);
  EXPECT_EQ(f.ActiveActionCount(), 0);
  EXPECT_FALSE(f.BtnUndo->isEnabled());
  EXPECT_FALSE(f.FResizeLayer->Visible());
}

TEST(FormEditKCP, PercentResize) {
  TTestEditor f;
  f.Open(1, 1, {641, 481});
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);  // " 50%"
  EXPECT_EQ(f.Picture().size(), QSize(320, 240));
  f.BtnUndoClick();
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[4]);  // "150%"
  EXPECT_EQ(f.Picture().size(), QSize(961, 721));
  EXPECT_EQ(f.Doc(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Action>\n"
            "  <Resize Active=\"yes\" Width=\"961\" Height=\"721\"/>\n"
            "</Action>\n");
  QStringList captions;
  for (QAction* a : f.PopupMenuResize_1->actions()) captions << a->text();
  EXPECT_EQ(captions, QStringList({" 25%", " 50%", " 75%", "125%", "150%", "200%"}));
  f.PPMenuResize_1Click(f.BtnUndo);  // not a menu item: nothing
  EXPECT_EQ(f.Picture().size(), QSize(961, 721));
}

// The tools ask for each completed edit and the window alone commits it: a request sent
// by a tool lands in the picture, the document, the history and the status bar.
TEST(FormEditKCP, ToolsSendEditRequestsTheWindowCommits) {
  TTestEditor f;
  f.Open(1, 1, {100, 80});
  std::vector<TEditRequest> sent;
  QObject::connect(f.CropResize, &TCropResizeTools::EditRequested, [&sent](const TEditRequest& r) { sent.push_back(r); });
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[0]);  // " 25%"
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Action, "Resize");
  EXPECT_EQ(sent[0].Picture.size(), QSize(25, 20));
  EXPECT_EQ(f.Picture(), sent[0].Picture);
  EXPECT_TRUE(f.BtnUndo->isEnabled());
  EXPECT_EQ(f.LabelBottom1->text(), "Index: 1  Size: 25 X 20");
  // A request from elsewhere (a watermark) goes the same way.
  QImage marked(30, 10, QImage::Format_RGB32);
  marked.fill(Qt::red);
  emit WatermarkToolsOf(&f)->EditRequested({"ImgWM", {{"X", "1"}}, marked});
  EXPECT_EQ(f.Picture(), marked);
  EXPECT_EQ(f.Doc(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Action>\n"
            "  <Resize Active=\"yes\" Width=\"25\" Height=\"20\"/>\n"
            "  <ImgWM Active=\"yes\" X=\"1\"/>\n"
            "</Action>\n");
  f.BtnUndoClick();
  EXPECT_EQ(f.Picture().size(), QSize(25, 20));
}

TEST(FormEditKCP, UndoRedoAndTheDocument) {
  TTestEditor f;
  f.Open(1, 1, {640, 480});
  // Crop, percent resize 50%, one undo.
  f.BeginCrop();
  f.ApplyCrop();
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);
  EXPECT_EQ(f.Picture().size(), QSize(160, 120));
  f.BtnUndoClick();
  EXPECT_EQ(f.Picture().size(), QSize(320, 240));
  EXPECT_TRUE(f.BtnRedo->isEnabled());
  EXPECT_EQ(f.Doc(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Action>\n"
            "  <Crop Active=\"yes\" X=\"160\" Y=\"120\" Width=\"320\" Height=\"240\"/>\n"
            "  <Resize Active=\"no\" Width=\"160\" Height=\"120\"/>\n"
            "</Action>\n");
  f.BtnRedoClick();
  EXPECT_EQ(f.Picture().size(), QSize(160, 120));
  EXPECT_EQ(f.ActiveActionCount(), 2);
  // Two undos and a new edit: Redo is off, and the undone actions left the document.
  f.BtnUndoClick();
  f.BtnUndoClick();
  EXPECT_FALSE(f.BtnUndo->isEnabled());
  f.BtnUndoClick();  // on the first entry: nothing changes
  EXPECT_EQ(f.ActiveActionCount(), 0);
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[5]);  // "200%"
  EXPECT_FALSE(f.BtnRedo->isEnabled());
  EXPECT_EQ(f.Doc(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Action>\n"
            "  <Resize Active=\"yes\" Width=\"1280\" Height=\"960\"/>\n"
            "</Action>\n");
  // Eleven edits in a row: nine undos reach back, not to the unedited picture.
  TTestEditor g;
  g.Open(1, 1, {40, 30});
  for (int i = 0; i < 11; ++i) g.PPMenuResize_1Click(g.PopupMenuResize_1->actions()[3]);  // "125%"
  int undos = 0;
  while (g.BtnUndo->isEnabled()) {
    g.BtnUndoClick();
    ++undos;
  }
  EXPECT_EQ(undos, 9);
  EXPECT_EQ(g.Picture().size(), QSize(62, 46));  // after the second edit: 40 x 30 -> 50 x 37 -> 62 x 46
  EXPECT_EQ(g.ActiveActionCount(), 2);  // older actions than the history stay active
}

TEST(FormEditKCP, KeysAndMenus) {
  TTestEditor f;
  f.Open(1, 1, {100, 80});
  const QImage before = f.Picture().copy();
  EXPECT_EQ(f.Image1MouseDown(Qt::RightButton), nullptr);  // no tool: no menu
  key(f.BtnCrop, Qt::Key_Return);  // nothing shown: nothing happens, the key is consumed
  key(f.BtnCrop, Qt::Key_Escape);
  EXPECT_EQ(f.Picture(), before);
  EXPECT_EQ(f.ActiveActionCount(), 0);
  EXPECT_FALSE(f.FormShortCut('A'));
  // Esc during a crop ends it without cutting.
  f.BtnCropClick();
  key(f.Image1, Qt::Key_Escape);
  EXPECT_FALSE(f.FCropRBLayer->Visible());
  EXPECT_FALSE(f.BtnCrop->isHidden());
  EXPECT_EQ(f.Picture(), before);
  // Starting the resize tool while a crop runs ends the crop without cutting.
  f.BtnCropClick();
  f.BtnResizeClick();
  EXPECT_FALSE(f.FCropRBLayer->Visible());
  EXPECT_FALSE(f.BtnCrop->isHidden());
  EXPECT_TRUE(f.FResizeRBLayer->Visible());
  EXPECT_EQ(f.ActiveActionCount(), 0);
  // Enter applies the unchanged resize rectangle: the same size, recorded.
  key(f.Image1, Qt::Key_Enter);
  EXPECT_EQ(f.Picture(), before);
  EXPECT_EQ(f.ActiveActionCount(), 1);
  // The image watermark layer chooses its own menu.
  f.FImgWMLayer->SetVisible(true);
  EXPECT_EQ(f.Image1MouseDown(Qt::RightButton), f.PopupMenuImgWM);
  // Hints of the navigation buttons.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(f.BtnNext, &enter);
  EXPECT_EQ(f.LabelBottom3->text(), "Show next frame");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.BtnNext, &leave);
  EXPECT_TRUE(f.LabelBottom3->text().isEmpty());
  QApplication::sendEvent(f.BtnPrevious, &enter);
  EXPECT_EQ(f.LabelBottom3->text(), "Show previous frame");
}

TEST(FormEditKCP, PanelSlidesInFourTicks) {
  TTestEditor f;
  f.Open(1, 1, {100, 80});
  f.show();
  QApplication::processEvents();
  const QRect mainBefore = f.PanelMain->geometry();
  f.StartShowPanel(f.PanelTextWM);
  EXPECT_TRUE(f.TimerShowPanelTextWM->isActive());
  EXPECT_EQ(f.TimerShowPanelTextWM->interval(), 50);
  QFrame* shown = nullptr;
  QObject::connect(&f, &TFormEditKCP::PanelShown, [&shown](QFrame* p) { shown = p; });
  for (int tick = 1; tick <= 4; ++tick) {
    f.TimerShowPanelTextWMTimer();
    EXPECT_EQ(f.PanelMain->geometry(), mainBefore) << tick;  // the view holds still
  }
  EXPECT_FALSE(f.TimerShowPanelTextWM->isActive());
  EXPECT_EQ(f.PanelWidth(f.PanelBtn), 0);
  EXPECT_TRUE(f.PanelBtn->isHidden());
  EXPECT_EQ(f.PanelWidth(f.PanelTextWM), 200);
  EXPECT_EQ(shown, f.PanelTextWM);
  // Enter and Esc do nothing while the panel is shown.
  const QImage before = f.Picture().copy();
  key(f.PanelTextWM, Qt::Key_Return);
  key(f.PanelTextWM, Qt::Key_Escape);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.Picture(), before);
  f.StartHidePanel(f.PanelTextWM);
  for (int tick = 1; tick <= 4; ++tick) f.TimerHidePanelTextWMTimer();
  EXPECT_FALSE(f.TimerHidePanelTextWM->isActive());
  EXPECT_TRUE(f.PanelTextWM->isHidden());
  EXPECT_FALSE(f.PanelBtn->isHidden());
  EXPECT_EQ(f.PanelWidth(f.PanelBtn), 200);
  EXPECT_EQ(f.PanelMain->geometry(), mainBefore);
  f.hide();
}

TEST(FormEditKCP, CloseQuery) {
  // No action: closes without writing back.
  {
    TTestEditor f;
    f.Open(2, 1, {100, 80});
    f.FormCloseQuery();
    EXPECT_EQ(f.Writes, 0);
  }
  // Every action undone: nothing written back.
  {
    TTestEditor f;
    f.Open(2, 1, {100, 80});
    f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);
    f.BtnUndoClick();
    f.FormCloseQuery();
    EXPECT_EQ(f.Writes, 0);
  }
  // An active action: the prompt is asked, also after a step, and a running resize is
  // cancelled first so that the picture it sees is whole.
  {
    TTestEditor f;
    f.Open(2, 1, {100, 80});
    f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);
    f.BtnNextClick();
    f.BtnResizeClick();
    ASSERT_TRUE(f.Picture().isNull());
    QImage seen;
    f.Prompt = [&f, &seen] { seen = f.Picture(); };
    f.show();
    f.close();
    EXPECT_EQ(seen, rgb32(f.Frames[1]));
    EXPECT_FALSE(f.FResizeLayer->Visible());
  }
  // With the "Save" prompt plugged in, the prompt decides.
  {
    TTestEditor f;
    f.Open(1, 1, {100, 80});
    int prompts = 0;
    f.Prompt = [&prompts] { ++prompts; };
    f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);
    f.FormCloseQuery();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(f.Writes, 0);
  }
}

// A real clip's frame larger than the room for it: the view scrolls, and a crop drawn and
// an image watermark placed at scrolled positions land where they were drawn on the picture.
TEST(FormEditKCP, LargeFrameScrollsAndToolsLandWhereDrawn) {
  QString why;
  const std::vector<QImage> clip = RealClipFrames(QStringLiteral("vtest.avi"), 1, QSize(1152, 864), &why);
  if (clip.empty()) GTEST_SKIP() << qPrintable(why);
  const QImage big = clip[0].convertToFormat(QImage::Format_RGB32);
  TFormEditKCP f;
  f.FormInit(clip[0], 1, nullptr, {1176, 712});
  f.show();
  ASSERT_TRUE(WaitFor([&] { return f.ImageScroll->viewport()->width() > 0 && f.Image1->width() >= 1152; }));
  QScrollBar* h = f.ImageScroll->horizontalScrollBar();
  QScrollBar* v = f.ImageScroll->verticalScrollBar();
  const QSize room = f.ImageScroll->viewport()->size();
  ASSERT_LT(room.width(), 1152);
  ASSERT_LT(room.height(), 864);
  EXPECT_EQ(f.Image1->size(), QSize(1152, 864));
  EXPECT_EQ(h->maximum(), 1152 - room.width());
  EXPECT_EQ(v->maximum(), 864 - room.height());
  EXPECT_EQ(f.Picture(), big);

  // The user sees the view through the scroll area: a point of the window is a point of
  // the picture only by way of the scroll position.
  QWindow* win = f.windowHandle();
  ASSERT_NE(win, nullptr);
  auto at = [&](QPoint picture) { return f.Image1->mapTo(&f, picture); };
  auto dragOnWindow = [&](QPoint from, QPoint to) {
    QTest::mousePress(win, Qt::LeftButton, Qt::NoModifier, at(from));
    QTest::mouseMove(win, at((from + to) / 2));
    QTest::mouseMove(win, at(to));
    QTest::mouseRelease(win, Qt::LeftButton, Qt::NoModifier, at(to));
  };

  // Crop: the band starts on the middle half (288, 216)-(864, 648); scrolled to the far
  // corner, its bottom-right handle is pulled to (1100, 820).
  f.BtnCropClick();
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{288, 216, 864, 648}));
  h->setValue(h->maximum());
  v->setValue(v->maximum());
  ASSERT_TRUE(f.Image1->VisibleArea().contains(QRect(864, 648, 1100 - 864, 820 - 648)));
  dragOnWindow({864, 648}, {1100, 820});
  EXPECT_EQ(f.FCropRBLayer->Location(), (TFloatRect{288, 216, 1100, 820}));
  f.ApplyCrop();
  EXPECT_EQ(f.Picture(), big.copy(288, 216, 812, 604));
  EXPECT_TRUE(f.ActionXML.ToText().contains("<Crop Active=\"yes\" X=\"288\" Y=\"216\" Width=\"812\" Height=\"604\"/>"));
  // The smaller picture gives the room back: the view shrinks to what is seen (or to the
  // picture where that is larger), the picture centred in it.
  const QSize seen = f.ImageScroll->viewport()->size();
  EXPECT_EQ(f.Image1->size(), seen.expandedTo(QSize(812, 604)));
  EXPECT_EQ(h->maximum(), std::max(0, 812 - seen.width()));
  EXPECT_EQ(v->maximum(), std::max(0, 604 - seen.height()));
  EXPECT_EQ(f.Image1->OffsetX(), (f.Image1->width() - 812) / 2);
  EXPECT_EQ(f.Image1->OffsetY(), (f.Image1->height() - 604) / 2);

  // Undo brings the large picture back, scrolled again; an image watermark opened while
  // the far corner is in sight appears there and is dragged to 12 x 10 pixels inside it.
  f.BtnUndoClick();
  ASSERT_EQ(f.Picture(), big);
  ASSERT_EQ(f.Image1->size(), QSize(1152, 864));
  h->setValue(h->maximum());
  v->setValue(v->maximum());
  const QString logo = NewTestDir() + QStringLiteral("/logo.png");
  QImage mark(40, 30, QImage::Format_RGB32);
  mark.fill(qRgb(255, 0, 255));
  ASSERT_TRUE(mark.save(logo));
  TWatermarkTools* tools = WatermarkToolsOf(&f);
  tools->ImgPanel->TrackBarImgWmTrans->setValue(255);
  tools->OpenImageFile(logo);
  const TFloatRect placed = f.FImgWMRBLayer->Location();
  EXPECT_TRUE(f.Image1->VisibleArea().contains(QRect(int(placed.Left), int(placed.Top), 40, 30)));
  const QPoint grip(int(placed.Left) + 20, int(placed.Top) + 15);
  const QPoint target(1152 - 12 - 40, 864 - 10 - 30);
  dragOnWindow(grip, grip + (target - QPoint(int(placed.Left), int(placed.Top))));
  EXPECT_EQ(f.FImgWMRBLayer->Location(), (TFloatRect{1100, 824, 1140, 854}));
  tools->MergeImageWatermark();
  const QDomElement wm = f.ActionXML.Document().documentElement().lastChildElement();
  EXPECT_EQ(wm.tagName(), "ImgWM");
  EXPECT_EQ(wm.attribute("X"), "1100");
  EXPECT_EQ(wm.attribute("Y"), "824");
  for (const QPoint p : {QPoint(1100, 824), QPoint(1139, 853), QPoint(1120, 840)})
    EXPECT_EQ(f.Picture().pixel(p), qRgb(255, 0, 255)) << p.x() << "," << p.y();
  for (const QPoint p : {QPoint(1099, 840), QPoint(1140, 840), QPoint(1120, 823), QPoint(1120, 854)})
    EXPECT_EQ(f.Picture().pixel(p), big.pixel(p)) << p.x() << "," << p.y();
  f.ActionXML.DeactivateLastAction();  // nothing to ask when the window goes
  f.ActionXML.DeactivateLastAction();
}
