// Frames through the clipboard: Ctrl+C on a tile and in the frame editor, Ctrl+V and
// "Paste Image" on the strip; a frame goes out and comes back pixel for pixel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "editor/form_edit_kcp.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {

// Every pixel differs from its neighbours, so a shifted or stretched copy shows.
QImage Pattern(int w, int h, int seed = 0) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x + seed) & 255, (y * 3 + seed) & 255, (x * 7 + y * 13) & 255));
  return img;
}

QImage Rgb32(const QImage& i) { return i.convertToFormat(QImage::Format_RGB32); }

// Makes the widget's window the active one, so that its shortcuts fire.
void Activate(QWidget* w) {
  w->window()->show();
  w->window()->activateWindow();
  QApplication::setActiveWindow(w->window());
  QApplication::processEvents();
}

struct TClipStrip : ::testing::Test {
  TThumbnails S;
  void SetUp() override {
    QGuiApplication::clipboard()->clear();
    S.resize(199, 400);
    S.SetSingleLine(true);
    S.SetFrameSizeAndThumbSize(64, 48);
    Activate(&S);
  }
  void Click(TThumbItem* it, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(it, Qt::LeftButton, mods, QPoint(5, 5));
  }
};

}  // namespace

TEST_F(TClipStrip, CtrlCCopiesTheFirstSelectedFrameAndCtrlVPastesItBack) {
  for (int i = 0; i < 3; ++i) S.AppendItem(Pattern(64, 48, i * 40));
  // Tile 3 selected first, then tile 1: tile 3 is the one copied.
  Click(S.Items(2));
  Click(S.Items(0), Qt::ControlModifier);
  ASSERT_TRUE(S.Items(0)->hasFocus());
  QTest::keyClick(S.Items(0), Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), QSize(64, 48));
  EXPECT_EQ(Rgb32(copied), Rgb32(S.Items(2)->Bitmap()));

  // Ctrl+V: a new frame before the first-selected tile (3), pixel for pixel the copy.
  TThumbItem* old3 = S.Items(2);
  QTest::keyClick(S.Items(0), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(S.ItemsCount(), 4);
  EXPECT_EQ(old3->ItemIndex(), 3);
  EXPECT_EQ(S.Items(2)->Bitmap().format(), QImage::Format_RGB888);
  EXPECT_EQ(S.Items(2)->Bitmap(), old3->Bitmap());
  EXPECT_FALSE(S.Items(2)->Selected());
}

TEST_F(TClipStrip, PasteImageIsInTheMenuAfterInsertAndStretchesLikeAnInsertedFile) {
  const QList<QAction*> acts = S.PopMenu()->actions();
  ASSERT_GE(acts.size(), 2);
  EXPECT_EQ(acts[acts.size() - 2]->text(), "Insert External Images ...");
  EXPECT_EQ(acts.last(), S.FmiPasteImage);
  EXPECT_EQ(acts.last()->text(), "Paste Image");
  EXPECT_EQ(acts.last()->shortcut().toString(QKeySequence::PortableText), "Ctrl+V");

  S.AppendItem(Pattern(64, 48));
  // Nothing selected: nothing goes in.
  QGuiApplication::clipboard()->setImage(Pattern(30, 20, 7));
  S.FmiPasteImage->trigger();
  EXPECT_EQ(S.ItemsCount(), 1);

  Click(S.Items(0));
  // A picture of another size, pasted and inserted from a file, gives the same frame.
  const QImage other = Pattern(30, 20, 7);
  const QString file = NewTestDir() + "/p.png";
  ASSERT_TRUE(other.save(file));
  S.FmiPasteImage->trigger();
  ASSERT_EQ(S.InsertImageFiles({file}), 1);
  ASSERT_EQ(S.ItemsCount(), 3);
  EXPECT_EQ(S.Items(0)->Bitmap().size(), QSize(64, 48));
  EXPECT_EQ(S.Items(0)->Bitmap(), S.Items(1)->Bitmap());

  // No image on the clipboard: nothing happens, no message.
  QGuiApplication::clipboard()->setText("just text");
  ClearBoxes();
  EXPECT_FALSE(S.PasteImage());
  EXPECT_EQ(S.ItemsCount(), 3);
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(TClipStrip, CtrlCWithoutSelectionLeavesTheClipboardAlone) {
  S.AppendItem(Pattern(64, 48));
  QGuiApplication::clipboard()->setText("keep me");
  S.CopySelectedToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep me");
}

TEST(ClipEditor, CtrlCCopiesThePictureShownButNotInsideATextBox) {
  QGuiApplication::clipboard()->clear();
  TFormEditKCP f;
  const QImage frame = Pattern(100, 80, 3);
  f.FormInit(frame, 1, nullptr, {2560, 1440});
  f.FormShow();
  Activate(&f);
  f.Image1->setFocus();
  QTest::keyClick(f.Image1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Rgb32(QGuiApplication::clipboard()->image()), Rgb32(f.Picture()));
  EXPECT_EQ(Rgb32(QGuiApplication::clipboard()->image()), Rgb32(frame));

  // A text box with the focus copies its own text.
  auto* edit = new QLineEdit(&f);
  edit->setText("watermark");
  edit->show();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "watermark");
  EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}
