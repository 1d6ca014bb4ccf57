// The watermark tools inside the frame editor window, and the "Save" prompt it shows on
// closing, driven headless.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include "desktop/message_box.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_changed.h"
#include "controls/VLImgBtn.h"
#include "editor/form_edit_kcp_wm.h"
#include "support/testenv.h"
#include "wm_fixture.h"

namespace {

// The editor on a list of frames in place of a strip.
class TWMEditor : public TFormEditKCP {
 public:
  // Frames are numbered from 1 in the editor's calls and from 0 in this vector, hence the n - 1 in
  // the overrides. Reading converts to RGB32, while writing stores the picture in whatever format
  // it arrives.
  std::vector<QImage> Frames;
  int FrameCount() const override { return int(Frames.size()); }
  QImage FrameImage(int n) const override { return Frames[size_t(n - 1)].convertToFormat(QImage::Format_RGB32); }
  void SetFrameImage(int n, const QImage& p) override { Frames[size_t(n - 1)] = p; }
  TWatermarkTools* Tools() { return WatermarkToolsOf(this); }
  // The order matters: FormInit may ask for the frame count, so Frames is filled first, and the
  // view gets its fixed size before FormShow so that the picture's offset in it is known. The
  // strip is null, which leaves the overrides as the source of frames. The index counts from 1.
  void Open(std::vector<QImage> frames, int index, QSize view = {700, 500}) {
    Frames = std::move(frames);
    FormInit(Frames[size_t(index - 1)], index, nullptr, {2560, 1440});
    Image1->setFixedSize(view);
    FormShow();
  }
  QDomElement LastAction() const { return ActionXML.Document().documentElement().lastChildElement(); }
};

// Returns the path of a file that is already closed, since QFile closes in its destructor. The
// check is an EXPECT because ASSERT cannot be used in a function that returns a value.
QString WriteFile(const QByteArray& bytes, const QString& name) {
  const QString path = NewTestDir() + QLatin1Char('/') + name;
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

}  // namespace

TEST(WatermarkWindow, TextToolPreviewsAtOnceCancelRestoresAndOkRecords) {
  TWMEditor form;
  const QImage orig = GradientPicture(300, 200, QImage::Format_RGB888);
  form.Open({orig}, 1);
  TWatermarkTools* tools = form.Tools();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(form.PopupMenuImgWM->actions().size(), 2);

  form.BtnAddTextWM->click();
  // FTmpBMP holds the picture without the text; previews are drawn from it, which is why changes
  // do not pile up and Cancel can restore every pixel.
  EXPECT_TRUE(SamePixels(form.FTmpBMP, orig));
  QImage expected = orig.convertToFormat(QImage::Format_RGB32);
  DrawTextWatermark(expected, tools->TextPanel->Params());
  EXPECT_TRUE(SamePixels(form.Picture(), expected)) << "the default text shows at once";
  // Guards the comparison above, which would also hold if neither side had drawn anything.
  EXPECT_FALSE(ChangedBox(orig, form.Picture()).isNull());
  tools->TextPanel->EditText->setText(QStringLiteral("Other"));
  LeftClick(tools->TextPanel->BtnTR);
  EXPECT_FALSE(SamePixels(form.Picture(), expected)) << "every change draws the preview again";
  tools->TextPanel->BtnTextWMCancel->click();
  EXPECT_TRUE(SamePixels(form.Picture(), orig)) << "Cancel restores the picture exactly";
  EXPECT_EQ(form.ActiveActionCount(), 0);
  EXPECT_FALSE(form.BtnUndo->isEnabled());

  // No position down and no tile: nothing drawn, yet OK records the action and the history.
  form.BtnAddTextWM->click();
  for (TVLImgBtn* b : tools->TextPanel->PosButtons) b->SetDown(false);
  // The click does two jobs: it asks for a new preview now that no position is down, and it gives
  // the record a value that differs from the default.
  tools->TextPanel->CheckBoxBold->click();
  EXPECT_TRUE(SamePixels(form.Picture(), orig));
  tools->TextPanel->BtnTextWMOK->click();
  EXPECT_EQ(form.ActiveActionCount(), 1);
  EXPECT_EQ(form.LastAction().tagName(), QStringLiteral("TextWM"));
  EXPECT_EQ(form.LastAction().attribute(QStringLiteral("Bold")), QStringLiteral("true"));
  EXPECT_EQ(form.LastAction().attribute(QStringLiteral("FontColor")), QStringLiteral("-1258356736"));
  // Undo depends on the recorded step, not on whether any pixel changed.
  EXPECT_TRUE(form.BtnUndo->isEnabled());
  // Settings changed after OK draw nothing on the picture.
  LeftClick(tools->TextPanel->BtnMM);
  EXPECT_TRUE(SamePixels(form.Picture(), orig));
}

TEST(WatermarkWindow, ImageToolUnreadableFileMergeAndDelete) {
  TWMEditor form;
  const QImage orig = Plain(200, 100, qRgb(0, 0, 0));
  form.Open({orig}, 1, {400, 300});  // ox = 100, oy = 100
  TWatermarkTools* tools = form.Tools();
  form.BtnAddImgWM->click();

  ClearBoxes();
  tools->OpenImageFile(WriteFile("not a picture", QStringLiteral("bad.png")));
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_TRUE(tools->ImgPanel->EditImgFile->text().endsWith(QStringLiteral("bad.png")));
  EXPECT_FALSE(tools->ImageWatermarkPending());
  // With no watermark pending, the right button must offer no menu; after a good file is opened
  // below, the same call returns one.
  EXPECT_EQ(form.Image1MouseDown(Qt::RightButton), nullptr);

  const QString wm = NewTestDir() + QStringLiteral("/wm.png");
  ASSERT_TRUE(Plain(40, 20, qRgb(255, 255, 255)).save(wm));
  tools->OpenImageFile(wm);
  ASSERT_TRUE(tools->ImageWatermarkPending());
  EXPECT_EQ(form.FImgWMLayer->MasterAlpha, 80);
  // Layer locations are in view coordinates: 100 + (200 - 40) / 2 = 180 across and 100 + (100 -
  // 20) / 2 = 140 down, then the watermark's own 40 x 20.
  EXPECT_EQ(form.FImgWMRBLayer->Location(), (TFloatRect{180, 140, 220, 160})) << "centred at its own size";
  EXPECT_EQ(form.Image1MouseDown(Qt::RightButton), form.PopupMenuImgWM);
  tools->ItemDeleteWM->trigger();
  EXPECT_FALSE(tools->ImageWatermarkPending());
  // Deleting a pending watermark leaves no trace in the record, as it was not merged.
  EXPECT_EQ(form.ActiveActionCount(), 0);

  // Half off the picture's left edge (picture x = -20), fully opaque.
  tools->OpenImageFile(wm);
  tools->ImgPanel->TrackBarImgWmTrans->setValue(255);
  // Less the offset of 100 this is picture x -20 to 20 and y 10 to 30, so only the right half, 20
  // x 20 pixels from (0, 10), lands on the picture.
  form.FImgWMRBLayer->SetLocation(TFloatRect{80, 110, 120, 130});
  tools->ItemMergeWM->trigger();
  EXPECT_FALSE(tools->ImageWatermarkPending());
  EXPECT_EQ(ChangedBox(orig, form.Picture()), QRect(0, 10, 20, 20));
  EXPECT_EQ(form.Picture().pixel(5, 15), qRgb(255, 255, 255));
  const QDomElement e = form.LastAction();
  EXPECT_EQ(e.tagName(), QStringLiteral("ImgWM"));
  EXPECT_EQ(e.attribute(QStringLiteral("X")), QStringLiteral("-20"));
  EXPECT_EQ(e.attribute(QStringLiteral("Y")), QStringLiteral("10"));
  EXPECT_EQ(e.attribute(QStringLiteral("Alpha")), QStringLiteral("255"));
  // The record names the file and does not hold its pixels, so a replay depends on the file still
  // being there.
  EXPECT_EQ(e.attribute(QStringLiteral("ImgWM")), wm);

  // At opacity 0 the picture stays, the action is still recorded; OK merges and leaves.
  const QImage before = form.Picture().copy();
  tools->OpenImageFile(wm);
  tools->ImgPanel->TrackBarImgWmTrans->setValue(0);
  tools->ImgPanel->BtnImgWMOK->click();
  EXPECT_TRUE(SamePixels(form.Picture(), before));
  EXPECT_EQ(form.ActiveActionCount(), 2);
  EXPECT_EQ(form.LastAction().attribute(QStringLiteral("Alpha")), QStringLiteral("0"));
  // The merge at opacity 0 is a step of its own in the history: one undo takes the count from 2 to
  // 1.
  form.BtnUndoClick();
  EXPECT_EQ(form.ActiveActionCount(), 1);
}

TEST(WatermarkWindow, ClosingReplaysOnEveryFrameOrSavesTheFrameShown) {
  for (const bool replay : {true, false}) {
    TWMEditor form;
    // The two frames differ in size, so a replay has to work out the bottom right corner for each
    // one; reusing the first frame's coordinates would put the text in the wrong place on the
    // second.
    form.Open({GradientPicture(320, 240, QImage::Format_RGB888), GradientPicture(200, 150, QImage::Format_RGB888)}, 1);
    const std::vector<QImage> orig = form.Frames;
    TWatermarkTools* tools = form.Tools();
    form.BtnAddTextWM->click();
    // The middle position is down by default and has to be released, or the text would be drawn
    // twice.
    for (TVLImgBtn* b : tools->TextPanel->PosButtons) b->SetDown(false);
    LeftClick(tools->TextPanel->BtnBR);
    tools->TextPanel->BtnTextWMOK->click();
    const QImage shown = form.Picture().copy();
    // Queued before close(), which runs the prompt modally and returns only when it is done; the
    // timer fires inside the prompt's event loop. An ASSERT in the lambda ends the lambda, not the
    // test.
    QTimer::singleShot(0, [replay] {
      ASSERT_NE(FormChanged, nullptr);
      (replay ? FormChanged->RBSaveAll : FormChanged->RBSave)->setChecked(true);
      FormChanged->BtnOKClick();
    });
    form.close();
    if (replay) {
      for (size_t k = 0; k < 2; ++k) {
        QImage want = orig[k].convertToFormat(QImage::Format_RGB32);
        // The panel can still be read here: close() ends the session, but the form lives until the
        // end of the loop body.
        DrawTextWatermark(want, tools->TextPanel->Params());
        EXPECT_TRUE(SamePixels(form.Frames[k], want)) << "frame " << k;
      }
      EXPECT_TRUE(SamePixels(form.Frames[0], shown)) << "replayed in place, the frame equals the editor's preview";
    } else {
      EXPECT_TRUE(SamePixels(form.Frames[0], shown));
      // Saving only the frame shown must leave the second frame untouched.
      EXPECT_TRUE(SamePixels(form.Frames[1], orig[1]));
    }
  }
}

TEST(WatermarkWindow, ClosingWithTheTextPanelOpenNeverSavesTheUnconfirmedPreview) {
  TWMEditor form;
  const QImage orig = GradientPicture(160, 120, QImage::Format_RGB888);
  form.Open({orig}, 1);
  // Resizing to the size it already has adds an action without changing a pixel, so the saved
  // frame can be compared with the original.
  form.ActionXML.RecordResize(160, 120);  // an earlier edit, so the prompt shows
  form.BtnAddTextWM->click();
  // Proves that a preview is on display at the moment of closing; otherwise the last check would
  // hold for no reason.
  ASSERT_FALSE(SamePixels(form.Picture(), orig));
  QTimer::singleShot(0, [] {
    ASSERT_NE(FormChanged, nullptr);
    FormChanged->BtnOKClick();  // "Yes, save it"
  });
  form.close();
  // The prompt was accepted, so a frame was written; it must be the picture without the text that
  // was not confirmed with OK.
  EXPECT_TRUE(SamePixels(form.Frames[0], orig));
}
