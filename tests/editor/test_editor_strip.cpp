// The editor on the real frame strip: the frames it reads and writes, and the ways in -
// a double click on a tile, the strip menu's "Edit" and the main window's Edit button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "controls/CancellableWork.h"
#include "desktop/message_box.h"
#include "editor/BatchReplay.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_changed.h"
#include "editor/form_edit_kcp_wm.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {

QImage frame(int seed) {
  QImage img(64, 48, QImage::Format_RGB888);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb((x + seed * 40) & 255, (y * 5) & 255, seed * 60));
  return img;
}

struct TEditorStrip : ::testing::Test {
  TThumbnails S;
  void SetUp() override {
    S.resize(199, 400);
    S.show();
    QApplication::processEvents();
    S.SetSingleLine(true);
    S.SetFrameSizeAndThumbSize(64, 48);
    for (int i = 0; i < 3; ++i) S.AppendItem(frame(i));
    ASSERT_EQ(S.ItemsCount(), 3);
    ConnectFrameEditor(&S);
    ClearBoxes();
  }
  // Runs open (which shows the editor modally); while it is shown, notes the frame it
  // shows and closes it.
  int OpenAndClose(const std::function<void()>& open) {
    int shown = -1;
    QImage picture;
    QTimer::singleShot(0, [&] {
      if (!FormEditKCP) return;
      shown = FormEditKCP->ThumbIndex;
      picture = FormEditKCP->Picture();
      FormEditKCP->close();
    });
    open();
    EXPECT_EQ(FormEditKCP, nullptr);
    if (shown > 0) {
      EXPECT_EQ(picture, S.Items(shown - 1)->Bitmap().convertToFormat(QImage::Format_RGB32));
    }
    return shown;
  }
};

}  // namespace

TEST_F(TEditorStrip, ReadsAndWritesTheStripsFrames) {
  TFormEditKCP f;
  f.FormInit(S.Items(1)->Bitmap(), 2, &S, {1920, 1080});
  EXPECT_EQ(f.FrameCount(), 3);
  EXPECT_TRUE(f.BtnPrevious->isEnabled());
  EXPECT_TRUE(f.BtnNext->isEnabled());
  f.BtnNextClick();
  EXPECT_EQ(f.Picture(), frame(2).convertToFormat(QImage::Format_RGB32));
  EXPECT_FALSE(f.BtnNext->isEnabled());
  // The editor copied its frame: editing does not touch the strip until written back.
  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);
  EXPECT_EQ(S.Items(2)->Bitmap().size(), QSize(64, 48));
  f.SetFrameImage(3, f.Picture());
  EXPECT_EQ(S.Items(2)->Bitmap().size(), QSize(32, 24));
  EXPECT_EQ(S.Items(1)->Bitmap(), frame(1));
}

// The editor follows the strip's model: frames captured behind it enable "Next >", and a
// new picture of the frame shown replaces the view only while the view holds no edit.
TEST_F(TEditorStrip, FollowsTheStripsModel) {
  TFormEditKCP f;
  f.FormInit(S.Items(2)->Bitmap(), 3, &S, {1920, 1080});
  EXPECT_FALSE(f.BtnNext->isEnabled());
  S.AppendItem(frame(3));
  EXPECT_TRUE(f.BtnNext->isEnabled());

  QImage fresh(40, 30, QImage::Format_RGB888);
  fresh.fill(Qt::yellow);
  ASSERT_TRUE(S.Model()->SetFrameBitmap(2, fresh));
  EXPECT_EQ(f.Picture(), fresh.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(f.LabelBottom1->text(), "Index: 3  Size: 40 X 30");
  EXPECT_FALSE(f.BtnUndo->isEnabled());  // the new picture is the unedited one
  S.Model()->SetFrameBitmap(1, frame(7));  // another frame: the view stays
  EXPECT_EQ(f.Picture().size(), QSize(40, 30));

  f.PPMenuResize_1Click(f.PopupMenuResize_1->actions()[1]);  // 50%
  ASSERT_EQ(f.Picture().size(), QSize(20, 15));
  S.Model()->SetFrameBitmap(2, frame(8));
  EXPECT_EQ(f.Picture().size(), QSize(20, 15));  // the edit is kept
  EXPECT_TRUE(f.BtnUndo->isEnabled());
}

TEST_F(TEditorStrip, WrittenBackAndReplayedFramesKeepTheirSources) {
  QList<TFrameSource> sources;
  for (int i = 0; i < 3; ++i) {
    sources << TFrameSource{"/videos/clip.mp4", 40000LL * (7 + i), 7 + i, 4000000};
    S.Model()->Items(i)->Source = sources.last();
  }
  TFormEditKCP f;
  f.FormInit(S.Items(1)->Bitmap(), 2, &S, {1920, 1080});
  // "Yes, save it": the edited picture goes into the frame shown.
  TEditorFrames frames(&f);
  QDomDocument doc;
  TFormChanged prompt;
  QImage edited(20, 10, QImage::Format_RGB32);
  edited.fill(Qt::blue);
  prompt.Init(&doc, edited, 2, &frames);
  prompt.BtnOKClick();
  EXPECT_EQ(S.Items(1)->Bitmap().size(), QSize(20, 10));
  // The replay of a crop and a resize on every frame.
  DoBatchCrop(frames, TCropParam{2, 2, 16, 8});
  DoBatchResize(frames, 30, 12);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(S.Items(i)->Bitmap().size(), QSize(30, 12));
    EXPECT_EQ(S.Model()->Items(i)->Source, sources[i]) << "frame " << i;
  }
}

TEST_F(TEditorStrip, WaysIntoTheEditor) {
  // The Edit button with nothing selected: a message, no editor.
  EXPECT_EQ(OpenAndClose([&] { EditSelectedFrames(&S, nullptr); }), -1);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Captured Frames Selected");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Information");
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Info);
  // The Edit button and the menu's "Edit" open the first-selected frame.
  S.Model()->MouseDown(2, Qt::LeftButton, Qt::NoModifier);
  S.Model()->MouseDown(0, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(OpenAndClose([&] { EditSelectedFrames(&S, nullptr); }), 3);
  EXPECT_EQ(OpenAndClose([&] { S.FmiEdit->trigger(); }), 3);
  // A double click opens the tile clicked.
  TThumbItem* tile = S.Items(1);
  EXPECT_EQ(OpenAndClose([&] {
              QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), tile->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
              QApplication::sendEvent(tile, &e);
            }),
            2);
  EXPECT_EQ(RecordedBoxes().size(), 1u);
}

// Frames of a real clip in the strip; the editor crops one and lays an image watermark on
// it, and the close offers the replay on every frame. Cancel part way, or a watermark file
// gone by then, must leave every frame exactly as it was.
TEST(ReplayOnRealFrames, CancelOrAFailurePartWayLeavesEveryFrameAsItWas) {
  QString why;
  const std::vector<QImage> clip = RealClipFrames(QStringLiteral("vtest.avi"), 12, QSize(), &why);
  if (clip.empty()) GTEST_SKIP() << qPrintable(why);
  const int n = int(clip.size());
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "watermark file gone");
    TThumbnails S;
    S.resize(199, 400);
    S.show();
    S.SetFrameSizeAndThumbSize(clip[0].width(), clip[0].height());
    for (const QImage& f : clip) S.AppendItem(f);
    ConnectFrameEditor(&S);
    std::vector<QImage> before;
    for (int i = 0; i < n; ++i) before.push_back(S.Items(i)->Bitmap().copy());
    const QString logo = NewTestDir() + QStringLiteral("/logo.png");
    QImage mark(40, 30, QImage::Format_RGB32);
    mark.fill(qRgb(250, 20, 20));
    ASSERT_TRUE(mark.save(logo));
    ClearBoxes();
    int steps = 0;
    bool promptOpenAfterOK = false;
    QTimer::singleShot(0, [&] {
      TFormEditKCP* E = FormEditKCP;
      ASSERT_NE(E, nullptr);
      E->BtnCropClick();
      E->ApplyCrop();
      WatermarkToolsOf(E)->OpenImageFile(logo);
      WatermarkToolsOf(E)->MergeImageWatermark();
      ASSERT_EQ(E->ActiveActionCount(), 2);
      if (!cancel) QFile::remove(logo);
      QTimer::singleShot(0, [&] {
        ASSERT_NE(FormChanged, nullptr);
        FormChanged->RBSaveAll->setChecked(true);
        // Every frame is cropped, then the watermark reaches frame 5: Cancel there.
        TCancellableWork::OnStep = [&](TCancellableWork& w, int) {
          if (++steps == n + 5) w.CancelButton()->click();
        };
        FormChanged->BtnOKClick();
        TCancellableWork::OnStep = nullptr;
        promptOpenAfterOK = FormChanged->isVisible();
        FormChanged->close();  // the close box: nothing more is done
      });
      E->close();
    });
    OpenFrameEditor(&S, 3, nullptr);
    EXPECT_EQ(FormEditKCP, nullptr);
    EXPECT_EQ(steps, cancel ? n + 5 : n);
    EXPECT_TRUE(promptOpenAfterOK);
    ASSERT_EQ(S.ItemsCount(), n);
    for (int i = 0; i < n; ++i) {
      const QImage now = S.Items(i)->Bitmap();
      ASSERT_EQ(now.format(), before[size_t(i)].format()) << "frame " << i;
      ASSERT_EQ(now.size(), before[size_t(i)].size()) << "frame " << i;
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(now.constBits()), now.sizeInBytes()),
                QByteArray(reinterpret_cast<const char*>(before[size_t(i)].constBits()), before[size_t(i)].sizeInBytes()))
          << "frame " << i << " is byte for byte as before";
    }
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    if (cancel) {
      EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Info);
      EXPECT_EQ(RecordedBoxes()[0].Text, QStringLiteral("The replay was cancelled and every frame is as it was before."));
    } else {
      EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
      EXPECT_TRUE(RecordedBoxes()[0].Text.contains(QStringLiteral("logo.png")));
      EXPECT_TRUE(RecordedBoxes()[0].Text.endsWith(QStringLiteral("; no frame was changed.")));
    }
  }
}
