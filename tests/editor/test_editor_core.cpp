// The editor's widget-free parts: the picture history, the edit action document and the
// arithmetic of the window and its rubber bands.
#include <gtest/gtest.h>

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << "\"" << s.toStdString() << "\""; }
QT_END_NAMESPACE

#include <QDomDocument>

#include "editor/ActionDocument.h"
#include "editor/Bitmap32History.h"
#include "editor/EditorGeometry.h"

namespace {
// A picture told apart by its size.
QImage pic(int n) {
  QImage img(10 + n, 10, QImage::Format_RGB32);
  img.fill(qRgb(n, n, n));
  return img;
}
}  // namespace

// ---- history ---------------------------------------------------------------------------------

TEST(Bitmap32History, ElevenEditsKeepTenEntriesAndNineUndos) {
  TBitmap32History h;
  EXPECT_EQ(h.Pos, -1);
  EXPECT_FALSE(h.CanUndo());
  EXPECT_EQ(h.GetUndoItem(), nullptr);
  h.AddImage(pic(0));  // the unedited picture
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.GetUndoItem(), nullptr);  // undo on the first entry does nothing
  EXPECT_EQ(h.Pos, 0);
  for (int i = 1; i <= 11; ++i) h.AddImage(pic(i));
  EXPECT_EQ(h.Count(), 10);
  EXPECT_EQ(h.Pos, 9);
  int undos = 0;
  const QImage* last = nullptr;
  while (const QImage* p = h.GetUndoItem()) {
    last = p;
    ++undos;
  }
  EXPECT_EQ(undos, 9);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->width(), 10 + 2);  // the oldest kept is edit 2: the unedited one is gone
  // Redo walks back up to the newest.
  int redos = 0;
  while (const QImage* p = h.GetRedoItem()) {
    last = p;
    ++redos;
  }
  EXPECT_EQ(redos, 9);
  EXPECT_EQ(last->width(), 10 + 11);
}

TEST(Bitmap32History, NewEntryAfterUndosDropsTheRedoTail) {
  TBitmap32History h;
  for (int i = 0; i < 5; ++i) h.AddImage(pic(i));
  ASSERT_NE(h.GetUndoItem(), nullptr);
  ASSERT_NE(h.GetUndoItem(), nullptr);
  EXPECT_TRUE(h.CanRedo());
  EXPECT_EQ(h.Pos, 2);
  h.AddImage(pic(7));
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.GetRedoItem(), nullptr);
  EXPECT_EQ(h.Count(), 4);
  EXPECT_EQ(h.Pos, 3);
  // Undo now goes back to the picture before the new entry.
  const QImage* p = h.GetUndoItem();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->width(), 12);
}

TEST(Bitmap32History, EntriesAreCopies) {
  TBitmap32History h;
  QImage a = pic(1);
  h.AddImage(a);
  h.AddImage(pic(2));
  a.fill(Qt::red);
  const QImage* p = h.GetUndoItem();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->pixel(0, 0), qRgb(1, 1, 1));
}

// ---- the edit action document -------------------------------------------------------------------

TEST(ActionDocument, CropResizeUndoSerializedExactly) {
  TActionDocument d;
  d.CreateActionDocument();
  EXPECT_EQ(d.ActiveActionCount(), 0);
  d.RecordCrop(160, 120, 320, 240);
  d.RecordResize(160, 120);
  d.RecordResize(-5, 7);
  EXPECT_EQ(d.ActiveActionCount(), 3);
  EXPECT_TRUE(d.DeactivateLastAction());
  EXPECT_EQ(d.ActiveActionCount(), 2);
  EXPECT_EQ(d.ToText(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Action>\n"
            "  <Crop Active=\"yes\" X=\"160\" Y=\"120\" Width=\"320\" Height=\"240\"/>\n"
            "  <Resize Active=\"yes\" Width=\"160\" Height=\"120\"/>\n"
            "  <Resize Active=\"no\" Width=\"-5\" Height=\"7\"/>\n"
            "</Action>\n");
  // The DOM itself carries the declaration and parses back to the same elements.
  const QString dom = d.Document().toString();
  EXPECT_TRUE(dom.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")) << dom.toStdString();
  QDomDocument back;
  ASSERT_TRUE(back.setContent(d.ToText()));
  EXPECT_EQ(back.documentElement().tagName(), "Action");
  EXPECT_EQ(back.documentElement().childNodes().count(), 3);
}

TEST(ActionDocument, FlagRulesFollowUndoAndRedo) {
  TActionDocument d;
  d.CreateActionDocument();
  EXPECT_FALSE(d.DeactivateLastAction());  // nothing to undo: unchanged
  EXPECT_FALSE(d.ReactivateNextAction());
  for (int i = 0; i < 3; ++i) d.RecordResize(i + 1, i + 1);
  auto flags = [&d] {
    QString s;
    for (const QDomElement& e : d.Actions()) s += TActionDocument::IsActive(e) ? 'y' : 'n';
    return s;
  };
  EXPECT_TRUE(d.DeactivateLastAction());
  EXPECT_TRUE(d.DeactivateLastAction());
  EXPECT_EQ(flags(), "ynn");
  EXPECT_TRUE(d.ReactivateNextAction());
  EXPECT_EQ(flags(), "yyn");
  EXPECT_TRUE(d.DeactivateLastAction());
  EXPECT_TRUE(d.DeactivateLastAction());
  EXPECT_FALSE(d.DeactivateLastAction());
  EXPECT_EQ(flags(), "nnn");
  EXPECT_TRUE(d.ReactivateNextAction());  // the first element needs no active predecessor
  EXPECT_EQ(flags(), "ynn");
}

TEST(ActionDocument, NewEditAfterUndoDropsUndoneActions) {
  // crop, resize, resize; two undos; a new crop: the two undone resizes go, so that a later
  // undo/redo pair re-activates the new crop and not a left-over resize.
  TActionDocument d;
  d.CreateActionDocument();
  d.RecordCrop(1, 2, 30, 40);
  d.RecordResize(10, 10);
  d.RecordResize(20, 20);
  d.DeactivateLastAction();
  d.DeactivateLastAction();
  d.RecordCrop(5, 6, 7, 8);
  QStringList names;
  for (const QDomElement& e : d.Actions()) names << e.tagName() + (TActionDocument::IsActive(e) ? "+" : "-");
  EXPECT_EQ(names, QStringList({"Crop+", "Crop+"}));
  d.DeactivateLastAction();
  d.ReactivateNextAction();
  EXPECT_EQ(d.ActiveActionCount(), 2);
  EXPECT_EQ(TActionDocument::ReadInt(d.Actions().last(), "X"), 5);

  // Elements appended straight to the DOM (the watermark tools) are pruned by the editor.
  d.DeactivateLastAction();
  QDomElement e = d.Document().createElement("ImgWM");
  e.setAttribute("ImgWM", "/a/b.png");
  e.setAttribute("Active", "yes");
  d.Root().appendChild(e);
  d.PruneUndoneActions();
  ASSERT_EQ(d.Actions().size(), 2);
  EXPECT_EQ(d.Actions().last().tagName(), "ImgWM");
  // Every action undone, then a new one: only the new one is left.
  d.DeactivateLastAction();
  d.DeactivateLastAction();
  d.RecordResize(3, 4);
  ASSERT_EQ(d.Actions().size(), 1);
  EXPECT_EQ(d.ActiveActionCount(), 1);
}

TEST(ActionDocument, ValueForms) {
  EXPECT_EQ(TActionDocument::ColorText(0xB4FF0000u), "-1258356736");
  EXPECT_EQ(TActionDocument::ColorText(0x7F00FF00u), "2130771712");
  EXPECT_EQ(TActionDocument::FlagText(true), "yes");
  EXPECT_EQ(TActionDocument::BoolText(false), "false");
  TActionDocument d;
  d.CreateActionDocument();
  QDomElement e = d.AppendAction("TextWM", {{"Text", "a<b&\"c\""}, {"FontColor", TActionDocument::ColorText(0xB4FF0000u)}, {"Bold", "true"}});
  EXPECT_EQ(TActionDocument::ReadColor(e, "FontColor"), 0xB4FF0000u);
  EXPECT_TRUE(TActionDocument::ReadBool(e, "Bold"));
  EXPECT_FALSE(TActionDocument::ReadBool(e, "Italic"));
  EXPECT_EQ(TActionDocument::ReadInt(e, "Text"), 0);
  EXPECT_TRUE(d.ToText().contains("<TextWM Active=\"yes\" Text=\"a&lt;b&amp;&quot;c&quot;\" FontColor=\"-1258356736\" Bold=\"true\"/>"))
      << d.ToText().toStdString();
}

// ---- arithmetic ---------------------------------------------------------------------------------

TEST(EditorGeometry, WindowSize) {
  struct Case { QSize frame, desktop, expected; };
  const Case cases[] = {
      {{100, 100}, {2560, 1440}, {650, 480}},
      {{1920, 1080}, {1920, 1080}, {1840, 1000}},
      {{640, 480}, {1920, 1080}, {900, 580}},
      {{390, 380}, {1920, 1080}, {650, 480}},
      {{391, 381}, {1920, 1080}, {651, 481}},
  };
  for (const Case& c : cases) EXPECT_EQ(EditorWindowSize(c.frame, c.desktop), c.expected) << c.frame.width();
}

TEST(EditorGeometry, NearestHalfToEven) {
  EXPECT_EQ(NearestInt(0.5), 0);
  EXPECT_EQ(NearestInt(1.5), 2);
  EXPECT_EQ(NearestInt(2.5), 2);
  EXPECT_EQ(NearestInt(-0.5), 0);
  EXPECT_EQ(NearestInt(-1.5), -2);
  EXPECT_EQ(NearestInt(2.49), 2);
  EXPECT_EQ(NearestInt(-2.51), -3);
}

TEST(EditorGeometry, CropStartRectangle) {
  struct Case { QSize view, picture; int x, y, w, h; };
  const Case cases[] = {
      {{700, 500}, {640, 480}, 160, 120, 320, 240},  // ox 30, oy 10
      {{600, 400}, {641, 481}, 160, 120, 320, 240},  // ox -20, oy -40
  };
  for (const Case& c : cases) {
    const TFloatRect r = CropStartRect(c.view, c.picture);
    const int ox = ViewOffset(c.view.width(), c.picture.width()), oy = ViewOffset(c.view.height(), c.picture.height());
    EXPECT_EQ(NearestInt(r.Left) - ox, c.x);
    EXPECT_EQ(NearestInt(r.Top) - oy, c.y);
    EXPECT_EQ(NearestInt(r.Width()), c.w);
    EXPECT_EQ(NearestInt(r.Height()), c.h);
  }
  EXPECT_EQ(ViewOffset(600, 641), -20);  // truncation toward zero
  EXPECT_EQ(ViewOffset(400, 481), -40);
  EXPECT_EQ(ResizeStartRect({700, 500}, {640, 480}), (TFloatRect{30, 10, 670, 490}));
}

TEST(EditorGeometry, CropKeptInsideThePicture) {
  // Picture 640 x 480 at (30, 10) in the view; the rectangle (190, 130, 510, 370).
  const TFloatRect O{190, 130, 510, 370};
  // Moved 200 to the left: it stops at the picture's left edge with its size unchanged.
  TFloatRect N{-10, 130, 310, 370};
  RubberbandResizingRule(O, N, TRBDragState::Move, false, false, true, 30, 10, 640, 480);
  EXPECT_EQ(N, (TFloatRect{30, 130, 350, 370}));
  // Moved past the bottom right corner: slides into the corner.
  N = {400, 300, 720, 540};
  RubberbandResizingRule(O, N, TRBDragState::Move, false, false, true, 30, 10, 640, 480);
  EXPECT_EQ(N, (TFloatRect{350, 250, 670, 490}));
  // The left handle dragged past the edge is cut there.
  N = {-10, 130, 510, 370};
  RubberbandResizingRule(O, N, TRBDragState::Left, false, false, true, 30, 10, 640, 480);
  EXPECT_EQ(N, (TFloatRect{30, 130, 510, 370}));
  // The resize rubber band is not held in.
  N = {-10, 130, 510, 370};
  RubberbandResizingRule(O, N, TRBDragState::Left, false, false, false, 30, 10, 640, 480);
  EXPECT_EQ(N, (TFloatRect{-10, 130, 510, 370}));
}

TEST(EditorGeometry, CtrlAndShiftResizing) {
  struct Case { TFloatRect O, N; TRBDragState s; bool ctrl, shift; TFloatRect expected; };
  const Case cases[] = {
      // Ctrl: symmetric about the old centre.
      {{100, 100, 200, 150}, {100, 100, 210, 150}, TRBDragState::Right, true, false, {90, 100, 210, 150}},
      {{100, 100, 200, 150}, {120, 110, 220, 160}, TRBDragState::Move, true, false, {100, 100, 200, 150}},
      {{100, 100, 200, 150}, {100, 80, 200, 150}, TRBDragState::Top, true, false, {100, 80, 200, 170}},
      {{100, 100, 200, 150}, {100, 100, 151, 150}, TRBDragState::Right, true, false, {148, 100, 152, 150}},  // at least 2
      // Shift: the old proportions.
      {{0, 0, 320, 240}, {0, 0, 400, 240}, TRBDragState::Right, false, true, {0, 0, 400, 300}},
      {{0, 0, 320, 240}, {0, -60, 320, 240}, TRBDragState::Top, false, true, {0, -60, 400, 240}},
      {{0, 0, 320, 240}, {-100, -60, 320, 240}, TRBDragState::TopLeft, false, true, {-80, -60, 320, 240}},
      {{0, 0, 320, 240}, {0, 0, 500, 300}, TRBDragState::BottomRight, false, true, {0, 0, 400, 300}},
      {{0, 0, 320, 240}, {5, 5, 325, 245}, TRBDragState::Move, false, true, {5, 5, 325, 245}},
  };
  for (const Case& c : cases) {
    TFloatRect N = c.N;
    RubberbandResizingRule(c.O, N, c.s, c.ctrl, c.shift, false, 0, 0, 0, 0);
    EXPECT_EQ(N, c.expected) << int(c.s) << " " << N.Left << "," << N.Top << "," << N.Right << "," << N.Bottom;
  }
}

TEST(EditorGeometry, PercentMenu) {
  EXPECT_EQ(PercentFromCaption(" 50%"), 50);
  EXPECT_EQ(PercentFromCaption("150%"), 150);
  EXPECT_EQ(PercentFromCaption(" % "), -1);
  EXPECT_EQ(PercentFromCaption("abc"), 100);
  EXPECT_EQ(PercentSize({641, 481}, 50), QSize(320, 240));
  EXPECT_EQ(PercentSize({641, 481}, 150), QSize(961, 721));
  EXPECT_EQ(RubberbandInfoText(1, -2, 3, 4, true, true), "X: 1, Y: -2   Size: 3 X 4");
  EXPECT_EQ(RubberbandInfoText(1, -2, 3, 4, true, false), "X: 1, Y: -2");
  EXPECT_EQ(RubberbandInfoText(1, -2, 3, 4, false, true), "Size: 3 X 4");
}
