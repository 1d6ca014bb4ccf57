// The strip's model: tile sizes, grid arithmetic, selection rules, moves, insertion,
// deletion and the change notification.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <vector>

#include "strip/thumbnails_model.h"

namespace {

struct TNote {
  int Select, Total;
  bool operator==(const TNote& o) const { return Select == o.Select && Total == o.Total; }
};

// A model with n 8 x 6 frames whose first pixel carries its letter (A = 0, B = 1, ...),
// and a record of every OnItemsChanged.
struct TStrip {
  TThumbsModel M;
  std::vector<TNote> Notes;
  explicit TStrip(int n = 0) {
    QObject::connect(&M, &TThumbsModel::OnItemsChanged, [this](int s, int t) { Notes.push_back({s, t}); });
    for (int i = 0; i < n; ++i) M.AppendItem(Frame(i));
    Notes.clear();
  }
  static QImage Frame(int tag, int w = 8, int h = 6) {
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::black);
    img.setPixel(0, 0, qRgb(tag, 0, 0));
    return img;
  }
  static int Tag(const TThumbFrame* f) { return qRed(f->Bitmap.pixel(0, 0)); }
  QString Order() const {
    QString s;
    for (const TThumbFrame* f : M.ThumbsList()) s += QChar('A' + Tag(f));
    return s;
  }
  // Selected as 0-based positions, in selection order.
  std::vector<int> Sel() const {
    std::vector<int> r;
    for (const TThumbFrame* f : M.Selected()) r.push_back(M.IndexOf(f));
    return r;
  }
  void Click(int i, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    M.MouseDown(i, b, mods);
  }
};

}  // namespace

TEST(StripModel, TileSizeFollowsModeAndRoundsHalfToEven) {
  struct Case {
    bool single;
    int client, screen, fw, fh, tw, th;
  } cases[] = {
      {true, 199, 768, 640, 480, 129, 97},   // 96.75 rounds up
      {false, 199, 768, 320, 240, 101, 76},  // 76 x 4 / 3 = 101.33
      {false, 0, 1000, 125, 200, 62, 100},   // 62.5 -> 62
      {false, 0, 1000, 75, 200, 38, 100},    // 37.5 -> 38
      {true, 272, 768, 400, 100, 202, 50},   // 50.5 -> 50
      {true, 276, 768, 400, 100, 206, 52},   // 51.5 -> 52
      {true, 274, 768, 400, 100, 204, 51},   // 51.0
  };
  for (const Case& c : cases) {
    TThumbsModel m;
    m.SetClientWidth(c.client);
    m.SetScreenHeight(c.screen);
    m.SetSingleLine(c.single);
    m.SetFrameSizeAndThumbSize(c.fw, c.fh);
    EXPECT_EQ(m.ThumbWidth(), c.tw) << c.fw << "x" << c.fh;
    EXPECT_EQ(m.ThumbHeight(), c.th) << c.fw << "x" << c.fh;
    EXPECT_EQ(m.FrameWidth(), c.fw);
  }
}

TEST(StripModel, ZeroFrameSideKeepsPreviousTileSize) {
  for (bool single : {false, true}) {
    TThumbsModel m;
    m.SetClientWidth(199);
    m.SetScreenHeight(768);
    m.SetSingleLine(single);
    m.SetFrameSizeAndThumbSize(640, 480);
    const int tw = m.ThumbWidth(), th = m.ThumbHeight();
    m.SetFrameSizeAndThumbSize(0, 480);
    m.SetFrameSizeAndThumbSize(640, 0);
    EXPECT_EQ(m.ThumbWidth(), tw);
    EXPECT_EQ(m.ThumbHeight(), th);
    EXPECT_GT(m.GetXThumbCount(), 0);
  }
}

TEST(StripModel, NewModelTilesComeFromScreenHeight) {
  TThumbsModel m;  // 320 x 240 at a 768-pixel screen
  EXPECT_EQ(m.ThumbWidth(), 101);
  EXPECT_EQ(m.ThumbHeight(), 76);
  EXPECT_EQ(m.LastSelectedItemIndex(), 0);
  EXPECT_TRUE(m.SrcVideoFileName().isEmpty());
}

TEST(StripModel, ColumnsAndGap) {
  struct Case {
    int client, count, offset;
  } cases[] = {
      {199, 1, 35},   // the single-line strip: one column, 35 pixels from the edge
      {302, 1, 86},   // (302 - 15) < 2 x 144: still one column
      {303, 2, 15},   // a second column once (client - 15) reaches 2 x (129 + 15)
      {100, 1, -14},  // narrower than a tile: one column, negative gap
      {10, 1, -59},   // (10 - 15) div 144 truncates to 0, which gives 1
      {0, 1, -64},
  };
  TThumbsModel m;
  m.SetSingleLine(true);
  m.SetClientWidth(199);
  m.SetFrameSizeAndThumbSize(640, 480);
  ASSERT_EQ(m.ThumbWidth(), 129);
  for (const Case& c : cases) {
    m.SetClientWidth(c.client);
    EXPECT_EQ(m.GetXThumbCount(), c.count) << c.client;
    EXPECT_EQ(m.GetXThumbOffset(), c.offset) << c.client;
    EXPECT_EQ(m.ItemPos(0), QPoint(c.offset, 10)) << c.client;
  }
  // Rows of two: 12 pixels between rows, gap between columns.
  m.SetClientWidth(303);
  EXPECT_EQ(m.ItemPos(1), QPoint(15 + 129 + 15, 10));
  EXPECT_EQ(m.ItemPos(2), QPoint(15, 10 + 97 + 12));
  EXPECT_EQ(m.ItemPos(5), QPoint(159, 10 + 2 * 109));
}

TEST(StripModel, AppendCopiesFrameAndReports) {
  TStrip s;
  s.M.SetClientWidth(199);
  EXPECT_EQ(s.M.AppendItem(QImage()), nullptr);
  EXPECT_EQ(s.M.AppendItem(QImage(0, 5, QImage::Format_RGB888)), nullptr);
  EXPECT_EQ(s.M.AppendItem(QImage(5, 0, QImage::Format_RGB888)), nullptr);
  EXPECT_TRUE(s.Notes.empty());
  EXPECT_EQ(s.M.ItemsCount(), 0);

  QImage src = TStrip::Frame(7, 64, 48);
  TThumbFrame* f = s.M.AppendItem(src);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{0, 1}}));
  src.setPixel(0, 0, qRgb(99, 99, 99));  // the caller's picture is its own
  EXPECT_EQ(TStrip::Tag(f), 7);
  EXPECT_EQ(f->Bitmap.format(), QImage::Format_RGB888);
  EXPECT_EQ(f->Bitmap.size(), QSize(64, 48));
  EXPECT_FALSE(f->Selected());
  EXPECT_TRUE(s.M.Selected().isEmpty());

  // A 32-bit frame is kept as it is.
  QImage wide(30, 10, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  TThumbFrame* g = s.M.AppendItem(wide);
  EXPECT_EQ(g->Bitmap.format(), QImage::Format_ARGB32);
  EXPECT_EQ(s.Notes.back(), (TNote{0, 2}));
}

// Selection rules: each row is a sequence of clicks on positions of a 10-frame strip.
TEST(StripModel, SelectionRules) {
  enum K { Plain, Ctrl, Shift, CtrlShift, Right, Middle };
  struct Step {
    K kind;
    int pos;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> selected;
    int anchor;
  } cases[] = {
      {"plain", {{Plain, 3}}, {3}, 3},
      {"plain replaces", {{Plain, 3}, {Ctrl, 5}, {Plain, 1}}, {1}, 1},
      {"selection order", {{Plain, 3}, {Ctrl, 1}}, {3, 1}, 1},
      {"ctrl deselect keeps anchor", {{Plain, 2}, {Ctrl, 6}, {Ctrl, 6}}, {2}, 6},
      {"shift from old anchor", {{Plain, 2}, {Ctrl, 6}, {Ctrl, 6}, {Shift, 8}}, {2, 6, 7, 8}, 6},
      {"shift before any click", {{Shift, 3}}, {0, 1, 2, 3}, 0},
      {"shift down to anchor keeps others", {{Plain, 9}, {Ctrl, 7}, {Shift, 3}}, {9, 7, 3, 4, 5, 6}, 7},
      {"ctrl wins over shift", {{Plain, 2}, {CtrlShift, 5}}, {2, 5}, 5},
      {"right on unselected", {{Plain, 1}, {Ctrl, 2}, {Ctrl, 3}, {Right, 5}}, {5}, 3},
      {"right on selected keeps all", {{Plain, 1}, {Ctrl, 2}, {Ctrl, 3}, {Right, 2}}, {1, 2, 3}, 3},
      {"middle does nothing", {{Plain, 4}, {Middle, 6}}, {4}, 4},
  };
  for (const Case& c : cases) {
    TStrip s(10);
    for (const Step& st : c.steps) {
      switch (st.kind) {
        case Plain: s.Click(st.pos); break;
        case Ctrl: s.Click(st.pos, Qt::ControlModifier); break;
        case Shift: s.Click(st.pos, Qt::ShiftModifier); break;
        case CtrlShift: s.Click(st.pos, Qt::ControlModifier | Qt::ShiftModifier); break;
        case Right: s.Click(st.pos, Qt::NoModifier, Qt::RightButton); break;
        case Middle: s.Click(st.pos, Qt::NoModifier, Qt::MiddleButton); break;
      }
    }
    EXPECT_EQ(s.Sel(), c.selected) << c.name;
    EXPECT_EQ(s.M.LastSelectedItemIndex(), c.anchor) << c.name;
    for (int i = 0; i < s.M.ItemsCount(); ++i)  // flag and list agree
      EXPECT_EQ(s.M.Items(i)->Selected(), s.M.Selected().contains(s.M.Items(i))) << c.name << " " << i;
  }
}

TEST(StripModel, NotificationsOfSelectionChanges) {
  TStrip s(4);
  s.Click(2);
  s.Notes.clear();
  // A plain click on the only selected tile: cleared, cleared again, selected.
  s.Click(2);
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{0, 4}, {0, 4}, {1, 4}}));
  EXPECT_EQ(s.Sel(), std::vector<int>{2});

  // Selecting an already selected tile reports but does not add it twice.
  s.Notes.clear();
  s.M.SetItemSelected(s.M.Items(2), true);
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{1, 4}}));
  EXPECT_EQ(s.M.Selected().size(), 1);

  // ClearAllSelected: one report per tile, last selected first, then one more.
  s.Click(0, Qt::ControlModifier);
  s.Notes.clear();
  s.M.ClearAllSelected();
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{1, 4}, {0, 4}, {0, 4}}));

  // Moves report nothing.
  s.Click(1);
  s.Notes.clear();
  s.M.MoveSelectedForward();
  s.M.MoveSelectedToFirst();
  EXPECT_TRUE(s.Notes.empty());
}

TEST(StripModel, MoveCommands) {
  enum Cmd { Back, Fwd, First, Last };
  struct Case {
    std::vector<int> select;  // in selection order
    Cmd cmd;
    const char* order;
  } cases[] = {
      {{1, 3}, Back, "BADCE"},  {{1, 3}, Fwd, "ACBED"},  {{1, 3}, First, "BDACE"}, {{1, 3}, Last, "ACEBD"},
      {{3, 1}, First, "DBACE"}, {{3, 1}, Last, "ACEDB"}, {{3, 1}, Back, "BADCE"},  {{3, 1}, Fwd, "ACBED"},
      {{0, 1}, Back, "BACDE"},  // the first stays, the second swaps with it
      {{3, 4}, Fwd, "ABCED"},   {{0}, First, "ABCDE"},   {{4}, Last, "ABCDE"},
  };
  for (const Case& c : cases) {
    TStrip s(5);
    for (int i : c.select) s.Click(i, Qt::ControlModifier);
    const QList<TThumbFrame*> before = s.M.Selected();
    const int anchor = s.M.LastSelectedItemIndex();
    int scrolls = 0;
    bool bottom = false;
    QObject::connect(&s.M, &TThumbsModel::ScrollRequested, [&](bool b) { ++scrolls; bottom = b; });
    s.Notes.clear();
    switch (c.cmd) {
      case Back: s.M.MoveSelectedBackward(); break;
      case Fwd: s.M.MoveSelectedForward(); break;
      case First: s.M.MoveSelectedToFirst(); break;
      case Last: s.M.MoveSelectedToLast(); break;
    }
    EXPECT_EQ(s.Order(), QString::fromLatin1(c.order)) << c.cmd;
    EXPECT_EQ(s.M.Selected(), before);
    EXPECT_EQ(s.M.LastSelectedItemIndex(), anchor);
    EXPECT_TRUE(s.Notes.empty());
    EXPECT_EQ(scrolls, c.cmd == First || c.cmd == Last ? 1 : 0);
    if (scrolls) {
      EXPECT_EQ(bottom, c.cmd == Last);
    }
  }
}

TEST(StripModel, MovePrimitivesAtTheEdges) {
  TStrip s(3);
  s.M.MoveBackward(0);
  s.M.MoveForward(2);
  s.M.MoveToFirst(0);
  s.M.MoveToLast(2);
  s.M.MoveBackward(7);
  s.M.MoveForward(-1);
  EXPECT_EQ(s.Order(), "ABC");
  s.M.MoveToLast(0);
  EXPECT_EQ(s.Order(), "BCA");
  s.M.MoveToFirst(2);
  EXPECT_EQ(s.Order(), "ABC");
}

TEST(StripModel, InsertGoesBeforeFirstSelected) {
  TStrip s(8);
  EXPECT_EQ(s.M.InsertItem(TStrip::Frame(20)), nullptr);  // nothing selected
  EXPECT_TRUE(s.Notes.empty());
  EXPECT_EQ(s.M.ItemsCount(), 8);

  // Tiles numbered 4 and 2 selected in that order; three frames come in.
  s.Click(3);
  s.Click(1, Qt::ControlModifier);
  const TThumbFrame* old4 = s.M.Items(3);
  s.Notes.clear();
  for (int t : {20, 21, 22}) ASSERT_NE(s.M.InsertItem(TStrip::Frame(t)), nullptr);
  EXPECT_EQ(TStrip::Tag(s.M.Items(3)), 20);  // number 4
  EXPECT_EQ(TStrip::Tag(s.M.Items(4)), 21);  // number 5
  EXPECT_EQ(TStrip::Tag(s.M.Items(5)), 22);  // number 6
  EXPECT_EQ(s.M.IndexOf(old4), 6);           // old number 4 is now 7
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{2, 9}, {2, 10}, {2, 11}}));
  EXPECT_EQ(s.Sel(), (std::vector<int>{6, 1}));  // the new frames are not selected
  EXPECT_EQ(s.M.LastSelectedItemIndex(), 1);
  EXPECT_EQ(s.M.InsertItem(QImage()), nullptr);  // an empty picture adds nothing
}

TEST(StripModel, DeleteSelectedAndDeleteAll) {
  TStrip s(6);
  // Nothing selected: nothing freed, still reported.
  s.M.DeleteSelected();
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{0, 6}}));

  s.Click(4);
  s.Click(1, Qt::ControlModifier);
  std::vector<int> removed;
  QObject::connect(&s.M, &TThumbsModel::FrameRemoving, [&](TThumbFrame* f) { removed.push_back(TStrip::Tag(f)); });
  s.Notes.clear();
  s.M.DeleteSelected();
  EXPECT_EQ(removed, (std::vector<int>{4, 1}));  // selection order
  EXPECT_EQ(s.Order(), "ACDF");
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{0, 4}}));
  EXPECT_EQ(s.M.LastSelectedItemIndex(), 1);  // the anchor stays

  s.M.SetSrcVideoFileName("clip.mp4");
  s.Click(2);
  s.Notes.clear();
  const int tw = s.M.ThumbWidth();
  s.M.DeleteAll();
  EXPECT_EQ(s.M.ItemsCount(), 0);
  EXPECT_TRUE(s.M.Selected().isEmpty());
  EXPECT_EQ(s.Notes, (std::vector<TNote>{{0, 0}}));
  EXPECT_EQ(s.M.LastSelectedItemIndex(), 2);
  EXPECT_EQ(s.M.SrcVideoFileName(), "clip.mp4");
  EXPECT_EQ(s.M.ThumbWidth(), tw);
  EXPECT_EQ(s.M.ContentHeight(), 0);
}

TEST(StripModel, ScaledPictureIsCachedUntilTheFrameChanges) {
  TThumbFrame f;
  f.Bitmap = QImage(640, 480, QImage::Format_RGB888);
  f.Bitmap.fill(Qt::red);
  const QImage& a = f.Scaled(129, 97);
  ASSERT_EQ(a.size(), QSize(129, 97));
  const qint64 k = a.cacheKey();
  EXPECT_EQ(f.Scaled(129, 97).cacheKey(), k);  // same size, same frame: no new scaling
  f.Bitmap.setPixel(0, 0, qRgb(0, 0, 255));     // changed in place
  EXPECT_EQ(f.Scaled(129, 97).pixel(0, 0), qRgb(0, 0, 255));
  f.Bitmap = QImage(100, 50, QImage::Format_ARGB32);  // replaced by a 32-bit frame
  f.Bitmap.fill(Qt::green);
  EXPECT_EQ(f.Scaled(129, 97).pixel(5, 5), qRgb(0, 255, 0));
  EXPECT_EQ(f.Scaled(64, 48).size(), QSize(64, 48));
  EXPECT_TRUE(f.Scaled(0, 48).isNull());
}

// A frame's new picture goes in through the model, which says so; a null picture or a
// frame no longer in the strip changes nothing.
TEST(StripModel, SetFrameBitmapReportsTheChangedFrame) {
  TStrip s(3);
  std::vector<TThumbFrame*> changed;
  QObject::connect(&s.M, &TThumbsModel::FrameChanged, [&](TThumbFrame* f) { changed.push_back(f); });
  TThumbFrame* second = s.M.Items(1);
  const QImage old = second->Bitmap;
  second->Scaled(20, 15);
  QImage edited(32, 24, QImage::Format_RGB32);
  edited.fill(Qt::blue);
  EXPECT_TRUE(s.M.SetFrameBitmap(1, edited));
  EXPECT_EQ(second->Bitmap, edited);
  EXPECT_EQ(second->Scaled(20, 15).pixel(3, 3), qRgb(0, 0, 255));
  EXPECT_EQ(changed, std::vector<TThumbFrame*>{second});
  edited.fill(Qt::red);  // the caller's picture stays its own
  EXPECT_EQ(second->Bitmap.pixel(0, 0), qRgb(0, 0, 255));

  EXPECT_FALSE(s.M.SetFrameBitmap(1, QImage()));
  EXPECT_FALSE(s.M.SetFrameBitmap(7, old));
  TThumbFrame stranger;
  EXPECT_FALSE(s.M.SetFrameBitmap(&stranger, old));
  EXPECT_EQ(changed.size(), 1u);
  EXPECT_EQ(second->Bitmap.size(), QSize(32, 24));
}

// What closing the window would lose: frames not exported since they last changed.
TEST(StripModel, ExportedUntilTheFrameChanges) {
  TStrip s(4);
  EXPECT_EQ(s.M.UnexportedCount(), 4);
  s.M.MarkExported({s.M.Items(0), s.M.Items(1), s.M.Items(2)});
  EXPECT_EQ(s.M.UnexportedCount(), 1);
  EXPECT_FALSE(s.M.Items(3)->Exported());
  // A change in place, an assignment of a new picture, and an identical copy of the old one.
  s.M.Items(0)->Bitmap.setPixel(1, 1, qRgb(9, 9, 9));
  s.M.Items(1)->Bitmap = TStrip::Frame(7);
  const QImage same = s.M.Items(2)->Bitmap;  // shares the picture: nothing changed
  s.M.Items(2)->Bitmap = same;
  EXPECT_FALSE(s.M.Items(0)->Exported());
  EXPECT_FALSE(s.M.Items(1)->Exported());
  EXPECT_TRUE(s.M.Items(2)->Exported());
  EXPECT_EQ(s.M.UnexportedCount(), 3);
  // Moving keeps the mark; deleting drops the frame from the count.
  s.M.MoveToFirst(2);
  EXPECT_TRUE(s.M.Items(0)->Exported());
  s.M.SetItemSelected(s.M.Items(1), true);
  s.M.DeleteSelected();
  EXPECT_EQ(s.M.UnexportedCount(), 2);
  s.M.DeleteAll();
  EXPECT_EQ(s.M.UnexportedCount(), 0);
}

TEST(StripModel, EachFrameKeepsItsSourceThroughMovesInsertsAndDeletes) {
  TThumbsModel m;
  const auto sourceOf = [](int tag) { return TFrameSource{"/videos/clip.mp4", tag * 40000LL, tag, 2000000}; };
  for (int t = 0; t < 6; ++t) ASSERT_NE(m.AppendItem(TStrip::Frame(t), sourceOf(t)), nullptr);
  EXPECT_EQ(m.AppendItem(QImage(), sourceOf(9)), nullptr);
  const auto check = [&](const char* step) {
    for (const TThumbFrame* f : m.ThumbsList()) {
      const int tag = TStrip::Tag(f);
      if (tag >= 20)
        EXPECT_FALSE(f->Source.IsKnown()) << step << ": an inserted picture has no source";
      else
        EXPECT_EQ(f->Source, sourceOf(tag)) << step << ", frame " << tag;
    }
  };
  m.SetItemSelected(m.Items(4), true);
  m.SetItemSelected(m.Items(1), true);
  m.MoveSelectedToFirst();
  m.MoveSelectedForward();
  m.MoveSelectedToLast();
  m.MoveSelectedBackward();
  check("moves");
  ASSERT_NE(m.InsertItem(TStrip::Frame(20)), nullptr);
  check("insert");
  m.DeleteSelected();
  EXPECT_EQ(m.ItemsCount(), 5);
  check("delete");
  // An edit writes a new picture into the frame; its source stays.
  m.Items(0)->Bitmap = TStrip::Frame(TStrip::Tag(m.Items(0)), 4, 3);
  check("edit");
}

TEST(FrameSource, ToolTipShowsFileNameAndTime) {
  struct Case {
    TFrameSource s;
    const char* tip;
  } cases[] = {
      {{"/videos/movie.avi", 62345000, -1, -1}, "movie.avi, 01:02.345"},
      {{"/videos/movie.avi", 3723004999, 93075, -1}, "movie.avi, 01:02:03.004, frame 93075"},
      {{"/videos/movie.avi", 0, 0, -1}, "movie.avi, 00:00.000, frame 0"},
      {{"", 62345000, 3, -1}, ""},  // no video: an inserted picture
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameSourceToolTip(c.s), QLatin1String(c.tip)) << c.tip;
  EXPECT_EQ(PlayTimeFileText(62345000), "00.01.02.345");
  EXPECT_EQ(PlayTimeFileText(-20), "00.00.00.000");
}
