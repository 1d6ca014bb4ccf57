// The strip's widgets: tile placement, tile painting, mouse handling, the context menu,
// the scroll bar and the insertion of picture files.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "desktop/message_box.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {

// A 640 x 480 frame, left half red, right half green.
QImage HalfFrame() {
  // The green fill covers the whole picture first and the loop then overwrites columns 0 to 319,
  // so column 320 is the first green one. The sampling checks in the painting test depend on that
  // edge.
  QImage img(640, 480, QImage::Format_RGB888);
  img.fill(Qt::green);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 320; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
  return img;
}

// The single-line strip of the main window, 199 pixels of client width.
struct TStripFixture : ::testing::Test {
  // gtest builds a new fixture for each test, so every test starts with its own empty strip, and
  // that strip is destroyed when the test ends.
  TThumbnails S;
  void SetUp() override {
    S.resize(199, 400);
    S.show();
    QApplication::processEvents();
    // The expected positions are computed from this width, such as (199 - 129) / 2 = 35, so a
    // viewport narrowed by a border or scroll bar would make them meaningless. A fatal failure in
    // SetUp also keeps the test body from running.
    ASSERT_EQ(S.viewport()->width(), 199);
    S.SetSingleLine(true);
    // Comes after the width and the single-line mode, since both take part in the tile size: 640 x
    // 480 in this strip gives 129 x 97.
    S.SetFrameSizeAndThumbSize(640, 480);
  }
  // Sends the event straight to the tile, without hit testing, so a tile scrolled out of view can
  // be pressed as well. The handler has run by the time this returns. No release follows the
  // press.
  void Press(TThumbItem* it, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton,
             QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent e(type, QPointF(5, 5), it->mapToGlobal(QPointF(5, 5)), b, b, mods);
    QApplication::sendEvent(it, &e);
  }
};

// Allows a difference of 2 per channel, so a slightly blended pixel of the number still counts as
// white. Alpha is not compared.
bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

}  // namespace

TEST_F(TStripFixture, TilesSitInOneColumn35PixelsFromTheEdge) {
  EXPECT_EQ(S.ThumbWidth(), 129);
  EXPECT_EQ(S.ThumbHeight(), 97);
  EXPECT_EQ(S.GetXThumbCount(), 1);
  EXPECT_EQ(S.GetXThumbOffset(), 35);
  std::vector<std::pair<int, int>> notes;
  QObject::connect(&S, &TThumbnails::OnItemsChanged, [&](int a, int b) { notes.push_back({a, b}); });
  S.AppendItem(HalfFrame());
  S.AppendItem(HalfFrame());
  // Each pair is the number of selected tiles, then the total, so appending raises only the second
  // value.
  EXPECT_EQ(notes, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
  ASSERT_EQ(S.ItemsCount(), 2);
  EXPECT_EQ(S.Items(0)->geometry(), QRect(35, 10, 129, 97));
  EXPECT_EQ(S.Items(1)->pos(), QPoint(35, 10 + 97 + 12));
  EXPECT_EQ(S.Items(1)->ItemIndex(), 1);
  EXPECT_EQ(S.Items(0)->ParentBox(), &S);
  // The frame keeps its full size; only painting scales.
  EXPECT_EQ(S.Items(0)->Bitmap().size(), QSize(640, 480));

  // A wider strip does not resize the tiles; a second column comes at 303 pixels.
  S.resize(302, 400);
  QApplication::processEvents();
  // One column still: (302 - 129) / 2 = 86.5, cut to 86. At 303 two columns fit, and the 303 - 2 x
  // 129 = 45 pixels left over make three gaps of 15.
  EXPECT_EQ(S.Items(1)->pos().x(), 86);
  S.resize(303, 400);
  QApplication::processEvents();
  EXPECT_EQ(S.Items(0)->size(), QSize(129, 97));
  EXPECT_EQ(S.Items(1)->pos(), QPoint(15 + 129 + 15, 10));
}

TEST_F(TStripFixture, TilePaintsFrameNumberAndRings) {
  S.AppendItem(HalfFrame());
  TThumbItem* t = S.Items(0);
  // RGB32 gives opaque pixels, which can be compared directly with qRgb values whatever format the
  // grab returned.
  QImage img = t->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(img.size(), QSize(129, 97));
  // Nearest neighbour: column 64 samples x 317 (red), column 65 samples x 322 (green).
  EXPECT_EQ(img.pixel(64, 60), qRgb(255, 0, 0));
  // 64 x 640 / 129 is 317.5 and 65 x 640 / 129 is 322.5, so these neighbours fall on either side
  // of source column 320. Pure colours in both show that the scaling does not blend.
  EXPECT_EQ(img.pixel(65, 60), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(128, 96), qRgb(0, 255, 0));
  // The white number on a blue box at the top-left corner.
  int blue = 0, white = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 6; ++x) {
      blue += img.pixel(x, y) == qRgb(0, 0, 255);
      white += Near(img.pixel(x, y), qRgb(255, 255, 255));
    }
  // The digit's shape depends on the font, so the test counts colours in the corner instead of
  // naming exact pixels.
  EXPECT_GT(blue, 10);
  EXPECT_GT(white, 0);

  // This colour lives outside the fixture, so a value left here would carry over into tests run
  // later in the same process. It is set again once the rings have been checked.
  SelectedBorderColor = QColor(243, 175, 0);
  t->SetSelected(true);
  img = t->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb orange = qRgb(243, 175, 0), whiteC = qRgb(255, 255, 255);
  // Counting inwards from each edge, pixels 0 and 1 are in the border colour, pixel 2 is white and
  // the picture starts at pixel 3. On the far sides that means 128 and 127, then 126, across the
  // width.
  for (QPoint p : {QPoint(0, 0), QPoint(128, 96), QPoint(60, 0), QPoint(0, 50), QPoint(128, 50), QPoint(60, 96)})
    EXPECT_EQ(img.pixel(p), orange) << p.x() << "," << p.y();
  for (QPoint p : {QPoint(1, 1), QPoint(127, 95), QPoint(60, 1), QPoint(127, 50)}) EXPECT_EQ(img.pixel(p), orange);
  for (QPoint p : {QPoint(2, 2), QPoint(126, 94), QPoint(60, 94), QPoint(126, 50)}) EXPECT_EQ(img.pixel(p), whiteC);
  EXPECT_EQ(img.pixel(3, 50), qRgb(255, 0, 0));  // the frame inside the rings
  EXPECT_EQ(img.pixel(4, 3), qRgb(0, 0, 255));   // the number box moved inside
  SelectedBorderColor = QColor(0, 158, 255);

  // A frame given a new picture through the model shows at once.
  QImage bluePic(t->Bitmap().size(), QImage::Format_RGB888);
  bluePic.fill(Qt::blue);
  ASSERT_TRUE(S.Model()->SetFrameBitmap(t->Frame(), bluePic));
  img = t->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // This pixel was red in the first grab, so blue here means the tile no longer paints from the
  // old picture.
  EXPECT_EQ(img.pixel(64, 60), qRgb(0, 0, 255));
}

TEST_F(TStripFixture, MouseSelectsAndDoubleClickAsksForTheEditor) {
  for (int i = 0; i < 4; ++i) S.AppendItem(HalfFrame());
  QList<TThumbItem*> opened;
  QObject::connect(&S, &TThumbnails::OpenEditorRequested, [&](TThumbItem* it) { opened.append(it); });
  Press(S.Items(2));
  Press(S.Items(0), Qt::ControlModifier);
  // The list follows the order of the clicks, not the position in the strip: tile 2 comes before
  // tile 0.
  EXPECT_EQ(S.Selected(), (QList<TThumbItem*>{S.Items(2), S.Items(0)}));
  EXPECT_TRUE(S.Items(0)->hasFocus());
  Press(S.Items(3), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(S.Selected(), QList<TThumbItem*>{S.Items(3)});

  // No plain press is sent before this event, so the double click has to select the tile by itself
  // as well as ask for the editor.
  Press(S.Items(1), Qt::NoModifier, Qt::LeftButton, QEvent::MouseButtonDblClick);
  EXPECT_EQ(opened, QList<TThumbItem*>{S.Items(1)});
  EXPECT_EQ(S.Selected(), QList<TThumbItem*>{S.Items(1)});

  S.ClearAllSelected();
  S.EditSelectedFrame();  // nothing selected: nothing opens
  S.FmiEdit->trigger();
  // The one entry is from the double click above; neither call with an empty selection added
  // another.
  EXPECT_EQ(opened.size(), 1);
  Press(S.Items(3));
  Press(S.Items(2), Qt::ControlModifier);
  S.FmiEdit->trigger();  // the first-selected tile
  // Tile 3 was clicked first, so it is the one opened, although tile 2 stands earlier in the strip
  // and was clicked last.
  EXPECT_EQ(opened.last(), S.Items(3));
}

TEST_F(TStripFixture, ContextMenuCaptionsOrderAndShortcuts) {
  QStringList captions, keys;
  for (QAction* a : S.PopMenu()->actions()) {
    captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    keys << a->shortcut().toString(QKeySequence::PortableText);
    // Go to Frame is the one disabled command: the strip is empty and no CanGoToFrame has been
    // set.
    EXPECT_EQ(a->isEnabled(), a != S.FmiGoToFrame) << a->text().toStdString();
  }
  EXPECT_EQ(captions, QStringList({"Edit", "Go to Frame in Video", "-", "Delete Selected", "-", "Move Backward", "Move Forward", "Move to First",
                                   "Move to Last", "-", "Insert External Images ...", "Paste Image"}));
  // Runs parallel to the captions, with an empty entry for a separator or a command without a
  // shortcut. PortableText keeps the key names the same in every locale.
  EXPECT_EQ(keys, QStringList({"", "", "", "Del", "", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End", "", "", "Ctrl+V"}));
}

TEST_F(TStripFixture, MenuCommandsMoveAndDelete) {
  for (int i = 0; i < 5; ++i) S.AppendItem(HalfFrame());
  // Keeps the tiles in their original order. Moving reorders the same widgets, so later orders can
  // be checked by pointer; after the delete, t[1] and t[3] must not be used.
  const QList<TThumbItem*> t = S.ThumbsList();
  Press(t[1]);
  Press(t[3], Qt::ControlModifier);
  S.FmiMoveToFirst->trigger();
  EXPECT_EQ(S.ThumbsList(), (QList<TThumbItem*>{t[1], t[3], t[0], t[2], t[4]}));
  EXPECT_EQ(t[3]->pos(), QPoint(35, 10 + 109));  // laid out again
  EXPECT_EQ(S.verticalScrollBar()->value(), 0);
  S.FmiMovetoLast->trigger();
  EXPECT_EQ(S.ThumbsList(), (QList<TThumbItem*>{t[0], t[2], t[4], t[1], t[3]}));
  // Five rows end at 10 + 5 x 97 + 4 x 12 = 543, which is more than the strip's 400 pixels, so
  // there is a distance to scroll.
  EXPECT_EQ(S.verticalScrollBar()->value(), S.verticalScrollBar()->maximum());
  S.FmiDelete->trigger();
  EXPECT_EQ(S.ThumbsList(), (QList<TThumbItem*>{t[0], t[2], t[4]}));
  EXPECT_TRUE(S.Selected().isEmpty());
  S.DeleteAll();
  EXPECT_EQ(S.ItemsCount(), 0);
  QApplication::processEvents();
}

TEST_F(TStripFixture, ScrollBarsAndLines) {
  EXPECT_EQ(S.ScrollBars(), ssVertical);
  EXPECT_EQ(S.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(S.verticalScrollBar()->singleStep(), 32);
  EXPECT_TRUE(S.verticalScrollBar()->hasTracking());
  for (int i = 0; i < 12; ++i) S.AppendItem(HalfFrame());
  QApplication::processEvents();
  QScrollBar* v = S.verticalScrollBar();
  EXPECT_GT(v->maximum(), 0);
  EXPECT_EQ(v->value(), v->maximum());  // an append scrolls to the new tile
  const int at = v->value();
  // Up goes first because the bar is at its maximum, where a line down could not move it.
  S.ScrollLineUp();
  EXPECT_EQ(v->value(), at - 32);
  S.ScrollLineDown();
  EXPECT_EQ(v->value(), at);
  S.SetScrollBars(ssHorizontal);
  EXPECT_EQ(S.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(S.horizontalScrollBar()->singleStep(), 32);
}

TEST_F(TStripFixture, InsertExternalPictures) {
  // Inserted files are stretched to this size, while the appended 640 x 480 frames keep their own.
  S.SetFrameSizeAndThumbSize(64, 48);
  for (int i = 0; i < 5; ++i) S.AppendItem(HalfFrame());
  const QString dir = NewTestDir();
  const QRgb colours[3] = {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(0, 128, 255)};
  QStringList files;
  for (int i = 0; i < 3; ++i) {
    // The widths are 30, 50 and 70, so no file already has the frame size. One solid colour per
    // file survives both the PNG format and the stretching exactly.
    QImage p(30 + i * 20, 20, QImage::Format_RGB32);
    p.fill(colours[i]);
    files << dir + QStringLiteral("/p%1.png").arg(i);
    ASSERT_TRUE(p.save(files.last()));
  }
  // Nothing selected: nothing goes in.
  EXPECT_EQ(S.InsertImageFiles(files), 0);
  EXPECT_EQ(S.ItemsCount(), 5);

  // Tiles numbered 4 and 2 selected, in that order.
  TThumbItem* old4 = S.Items(3);
  Press(S.Items(3));
  Press(S.Items(1), Qt::ControlModifier);
  EXPECT_EQ(S.InsertImageFiles(files), 3);
  for (int i = 0; i < 3; ++i) {
    const QImage& b = S.Items(3 + i)->Bitmap();
    EXPECT_EQ(b.size(), QSize(64, 48));  // stretched to the frame size
    EXPECT_EQ(b.format(), QImage::Format_RGB888);
    // The far corner shows that the picture fills the whole frame, with no margin left to keep its
    // proportions.
    EXPECT_EQ(b.pixel(63, 47), colours[i]);
    EXPECT_FALSE(S.Items(3 + i)->Selected());
  }
  EXPECT_EQ(old4->ItemIndex(), 6);

  // A file that is not a picture ends the batch; what went in before it stays.
  QFile bad(dir + "/bad.png");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  // Drops boxes recorded earlier, so the single box expected below belongs to this batch.
  ClearBoxes();
  EXPECT_EQ(S.InsertImageFiles({files[0], bad.fileName(), files[2]}), 1);
  // Five appended, three from the first batch and one from this batch; the third file is not tried
  // after the bad one.
  EXPECT_EQ(S.ItemsCount(), 9);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_TRUE(RecordedBoxes()[0].Text.contains("bad.png"));
}

// Made without the fixture because the test has to choose the moment of destruction itself.
TEST(StripWidgets, DestroyingAStripWithSelectedTiles) {
  auto* s = new TThumbnails;
  s->resize(199, 300);
  s->show();
  QImage f(32, 24, QImage::Format_RGB888);
  f.fill(Qt::gray);
  for (int i = 0; i < 5; ++i) s->AppendItem(f);
  s->Model()->MouseDown(2, Qt::LeftButton, Qt::NoModifier);
  s->Model()->MouseDown(4, Qt::LeftButton, Qt::ControlModifier);
  s->DeleteSelected();  // leaves tiles waiting for deletion
  delete s;
  // Delivers events still queued after the strip is gone. There is no value to check: the test
  // passes if nothing crashes on the way.
  QApplication::processEvents();
  SUCCEED();
}

TEST_F(TStripFixture, ToolTipAndGoToFrameFollowTheFramesSource) {
  const TFrameSource a{"/videos/a.mp4", 83456000, 2086, 9000000};
  const TFrameSource b{"/videos/b.mp4", 1000, -1, 9000000};
  S.AppendItem(HalfFrame(), a);
  S.AppendItem(HalfFrame(), b);
  S.Model()->SetItemSelected(S.Model()->Items(1), true);
  // Goes in before the selected frame b, which moves from position 1 to 2.
  ASSERT_TRUE(S.InsertPicture(HalfFrame()));  // before b: position 1
  const QList<TThumbItem*> t = S.ThumbsList();
  EXPECT_EQ(t[0]->toolTip(), "a.mp4, 01:23.456, frame 2086");
  EXPECT_EQ(t[1]->toolTip(), "");
  // 1000 microseconds show as .001, and the frame number -1 leaves the frame part out.
  EXPECT_EQ(t[2]->toolTip(), "b.mp4, 00:00.001");

  QList<TFrameSource> asked;
  QObject::connect(&S, &TThumbnails::GoToFrameRequested, [&](const TFrameSource& s) { asked << s; });
  QString open = "/videos/a.mp4";
  // The lambda holds open by reference, so assigning another name later changes its answer without
  // setting the callback again.
  S.CanGoToFrame = [&](const TFrameSource& s) { return s.VideoFile == open; };
  const auto choose = [&](int i) {
    S.ClearAllSelected();
    S.Model()->SetItemSelected(S.Model()->Items(i), true);
    // Refreshes the command after the selection changes, so the enabled state read next belongs to
    // tile i.
    S.UpdateGoToFrame();
    return S.FmiGoToFrame->isEnabled();
  };
  EXPECT_TRUE(choose(0));
  S.FmiGoToFrame->trigger();
  EXPECT_FALSE(choose(1)) << "an inserted picture has no place in a video";
  S.FmiGoToFrame->trigger();
  EXPECT_FALSE(choose(2)) << "another video is open";
  S.FmiGoToFrame->trigger();
  open = "/videos/b.mp4";
  EXPECT_TRUE(choose(2));
  S.FmiGoToFrame->trigger();
  // Four triggers were sent, but a disabled QAction emits nothing, so only the two enabled ones
  // arrive.
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], a);
  EXPECT_EQ(asked[1], b);
  S.CanGoToFrame = nullptr;
  // With no callback set the command ends up disabled.
  EXPECT_FALSE(choose(0));
}
