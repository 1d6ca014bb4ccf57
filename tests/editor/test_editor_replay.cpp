// The replay of the recorded edits on every frame, and the "Save" prompt.
#include <QDomDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <new>

#include "app/errors.h"
#include "app/work_cancel.h"
#include "desktop/message_box.h"
#include "editor/BatchReplay.h"
#include "editor/form_edit_kcp_changed.h"
#include "support/testenv.h"
#include "wm_fixture.h"

namespace {

// Builds the smallest document the replay tests need: the XML declaration first, then an empty
// Action root. Add relies on that root, because it appends through documentElement().
QDomDocument NewDoc() {
  QDomDocument d;
  d.appendChild(d.createProcessingInstruction(QStringLiteral("xml"),
                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"")));
  d.appendChild(d.createElement(QStringLiteral("Action")));
  return d;
}

// Appends one recorded action under the root. A QDomElement is a handle to a shared node, so the
// returned element, or one looked up later, can still change an attribute in the document itself,
// as some tests do to switch an action off.
QDomElement Add(QDomDocument& d, const char* name, const char* active, std::initializer_list<std::pair<const char*, QString>> attrs) {
  QDomElement e = d.createElement(QString::fromLatin1(name));
  e.setAttribute(QStringLiteral("Active"), QString::fromLatin1(active));
  for (const auto& a : attrs) e.setAttribute(QString::fromLatin1(a.first), a.second);
  d.documentElement().appendChild(e);
  return e;
}

// Two frames of different sizes, one 24-bit as the player delivers them, one 32-bit.
TImageListFrames TwoSizes() {
  TImageListFrames f;
  f.Frames = {GradientPicture(320, 240, QImage::Format_RGB888), GradientPicture(160, 120, QImage::Format_RGB32)};
  return f;
}

// The save check is non-fatal, so the path comes back even if writing failed; the test then goes
// on and fails again where the picture is needed.
QString WritePicture(const QImage& img, const QString& name) {
  const QString path = NewTestDir() + QLatin1Char('/') + name;
  EXPECT_TRUE(img.save(path));
  return path;
}

}  // namespace

// The rectangle covers columns 100 to 219 and rows 50 to 149. It fits inside the 320 x 240 frame
// but overhangs the 160 x 120 one, where only the first 60 columns and 70 rows have source pixels.
TEST(Replay, CropAndResizeUseTheSameAbsoluteRectangleAndSizeOnTwoFrameSizes) {
  TImageListFrames f = TwoSizes();
  // QImage shares its pixels until one side is written, so this vector keeps the old pictures
  // while the edit changes the frames.
  const std::vector<QImage> orig = f.Frames;
  std::vector<std::pair<int, int>> steps;
  DoBatchCrop(f, TCropParam{100, 50, 120, 100}, [&](int i, int m) { steps.push_back({i, m}); });
  // Progress is reported once per frame as the zero-based index and the last index, not the count:
  // two frames give a maximum of 1.
  EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
  for (const QImage& img : f.Frames) EXPECT_EQ(img.size(), QSize(120, 100));
  EXPECT_EQ(f.Frames[0].format(), QImage::Format_RGB888);
  for (size_t k = 0; k < 2; ++k)
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x) {
        // Target pixel (x, y) comes from source (100 + x, 50 + y). In the smaller frame, x = 59
        // reads column 159, the last one; from x = 60 on, black is expected.
        const bool inside = 100 + x < orig[k].width() && 50 + y < orig[k].height();
        const QRgb want = inside ? orig[k].pixel(100 + x, 50 + y) : qRgb(0, 0, 0);
        // The mask leaves out the alpha byte, so only the colour channels are compared.
        ASSERT_EQ(f.Frames[k].pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << k << ": " << x << "," << y;
      }

  const std::vector<QImage> cropped = f.Frames;
  DoBatchResize(f, 50, 30);
  for (size_t k = 0; k < 2; ++k) {
    ASSERT_EQ(f.Frames[k].size(), QSize(50, 30));
    // Each target pixel is one source pixel: nothing is averaged.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 50; ++x)
        ASSERT_EQ(f.Frames[k].pixel(x, y), cropped[k].pixel(x * 120 / 50, y * 100 / 30));
  }
}

TEST(Replay, CropStartingLeftOfAndAboveTheFrameFillsBlack) {
  TImageListFrames f;
  f.Frames = {Plain(40, 30, qRgb(255, 255, 255))};
  DoBatchCrop(f, TCropParam{-10, -5, 20, 10});
  // Source pixel (0, 0) lands on target (10, 5). The 20 x 10 result is therefore black except for
  // its lower right 10 x 5 part, which is white.
  EXPECT_EQ(ChangedBox(Plain(20, 10, qRgb(0, 0, 0)), f.Frames[0]), QRect(10, 5, 10, 5));
}

TEST(Replay, BottomRightTextEndsTwoPixelsInsideEveryFrameAndMatchesThePreview) {
  TImageListFrames f = TwoSizes();
  const std::vector<QImage> orig = f.Frames;
  TTextWMParams p;
  p.Text = QStringLiteral("Wm");  // ink reaches the right edge of its box
  p.FontSize = 12;
  // All position flags are cleared first, so the bottom right is the only place where text is
  // drawn, whatever the defaults are.
  p.Pos.fill(false);
  p.Pos[PosBR] = true;
  p.FontColor = 0xFFFFFF00u;
  DoBatchTextWM(f, p);
  const QSize ext = TextWMExtent(TextWMFont(p), p.Text);
  for (size_t k = 0; k < 2; ++k) {
    const int W = orig[k].width(), H = orig[k].height();
    const QRect ink = ChangedBox(orig[k], f.Frames[k]);
    ASSERT_FALSE(ink.isNull()) << k;
    // QRect::right() is inclusive, so a margin of two pixels makes W - 3 the last column allowed.
    // At W = 320 the ink must end between columns 314 and 317; the lower bound leaves room for a
    // glyph that stops short of its box.
    EXPECT_LE(ink.right(), W - 3) << k;
    EXPECT_GE(ink.right(), W - 2 - 4) << k;
    EXPECT_LE(ink.bottom(), H - 3) << k;
    EXPECT_GE(ink.top(), H - 2 - ext.height()) << k;
    EXPECT_GE(ink.left(), W - 2 - ext.width()) << k;
    // The editor's preview of the same frame (a 32-bit picture) agrees pixel for pixel.
    QImage preview = orig[k].convertToFormat(QImage::Format_RGB32);
    DrawTextWatermark(preview, p);
    EXPECT_TRUE(SamePixels(preview, f.Frames[k])) << k;
  }
}

TEST(Replay, PictureWatermarkBlendsInPlaceAndDropsWhatFallsOutside) {
  const QString wmFile = WritePicture(Plain(10, 10, qRgb(255, 255, 255)), QStringLiteral("wm.png"));
  TImageListFrames f;
  f.Frames = {Plain(50, 40, qRgb(100, 100, 100), QImage::Format_RGB888), Plain(30, 30, qRgb(0, 0, 0))};
  // The 10 x 10 picture is stretched to 40 x 10 and starts at column -20, so only its right half,
  // columns 0 to 19 and rows 5 to 14, falls on a frame.
  DoBatchImgWM(f, -20, 5, 40, 10, 255, wmFile);
  // Alpha 255 turns 255 into 254 ((255 * v) >> 8); the first 20 columns are outside.
  EXPECT_EQ(ChangedBox(Plain(50, 40, qRgb(100, 100, 100)), f.Frames[0]), QRect(0, 5, 20, 10));
  EXPECT_EQ(f.Frames[0].pixel(0, 5), qRgb(254, 254, 254));
  EXPECT_EQ(f.Frames[0].format(), QImage::Format_RGB888);
  EXPECT_EQ(f.Frames[1].pixel(19, 14), qRgb(254, 254, 254));
  TImageListFrames g;
  g.Frames = {Plain(8, 8, qRgb(100, 0, 200))};
  DoBatchImgWM(g, 0, 0, 8, 8, 80, wmFile);
  // The weights are 80 and 255 - 80 = 175, and the shift truncates. Red is (20400 + 17500) >> 8 =
  // 148, green is 20400 >> 8 = 79 and blue is (20400 + 35000) >> 8 = 216.
  EXPECT_EQ(g.Frames[0].pixel(3, 3), qRgb((80 * 255 + 175 * 100) >> 8, (80 * 255) >> 8, (80 * 255 + 175 * 200) >> 8));
}

TEST(Replay, DocumentReplaysActiveActionsInOrderAndSkipsTheRest) {
  QDomDocument doc = NewDoc();
  Add(doc, "Crop", "yes", {{"X", "10"}, {"Y", "20"}, {"Width", "100"}, {"Height", "80"}});
  Add(doc, "Resize", "yes", {{"Width", "50"}, {"Height", "40"}});
  // An active action of a kind the replay doesn't handle is passed over without an error and is
  // left out of the returned count.
  Add(doc, "Rotate", "yes", {{"Angle", "90"}});
  TTextWMParams p;
  p.FontColor = 0xFFFF0000u;
  RecordTextWM(doc, p);
  // The text just recorded is the last element, so this marks it as undone. The replay must then
  // skip it, which leaves crop and resize as the 2 actions counted.
  doc.documentElement().lastChildElement().setAttribute(QStringLiteral("Active"), QStringLiteral("no"));
  TImageListFrames f = TwoSizes();
  const std::vector<QImage> orig = f.Frames;
  EXPECT_EQ(ReplayActions(doc, f), 2);
  for (size_t k = 0; k < 2; ++k) {
    TImageListFrames one;
    // The expected picture is made from a list holding one frame, which also shows that a frame's
    // result does not depend on its neighbours.
    one.Frames = {orig[k]};
    DoBatchCrop(one, TCropParam{10, 20, 100, 80});
    DoBatchResize(one, 50, 40);
    EXPECT_TRUE(SamePixels(f.Frames[k], one.Frames[0])) << "the undone text is not drawn, frame " << k;
  }
}

TEST(Replay, AFailurePartWayPutsEveryFrameBackAsItWas) {
  QDomDocument doc = NewDoc();
  Add(doc, "Resize", "yes", {{"Width", "20"}, {"Height", "10"}});
  // The picture file does not exist, so this action fails after the resize has already changed
  // both frames. That gives the rollback something to undo.
  Add(doc, "ImgWM", "yes",
      {{"X", "0"}, {"Y", "0"}, {"Width", "5"}, {"Height", "5"}, {"Alpha", "255"}, {"ImgWM", NewTestDir() + "/gone.png"}});
  Add(doc, "Crop", "yes", {{"X", "0"}, {"Y", "0"}, {"Width", "4"}, {"Height", "4"}});
  TImageListFrames f = TwoSizes();
  const std::vector<QImage> orig = f.Frames;
  EXPECT_THROW(ReplayActions(doc, f), KcError);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(f.Frames[k].format(), orig[k].format());
    EXPECT_EQ(f.Frames[k], orig[k]) << "frame " << k << " is back as it was before the resize";
  }
  // Cancelled from the progress after the first action's second frame: the same.
  Add(doc, "ImgWM", "no", {});
  // The second element is the watermark with the missing file. Once it is inactive, the replay
  // runs resize and then crop and can reach the third progress step.
  doc.documentElement().firstChildElement().nextSiblingElement().setAttribute(QStringLiteral("Active"), QStringLiteral("no"));
  int steps = 0;
  const TReplayProgress cancelAtThird = [&](int, int) {
    if (++steps == 3) throw KcCancelled();
  };
  EXPECT_THROW(ReplayActions(doc, f, cancelAtThird), KcCancelled);
  // Two frames give two steps for the resize, so the third call is the crop's first. The count
  // staying at 3 shows that no progress is reported after the cancel, not even while the frames
  // are put back.
  EXPECT_EQ(steps, 3);
  for (size_t k = 0; k < 2; ++k) EXPECT_EQ(f.Frames[k], orig[k]) << "frame " << k;
}

TEST(SavePrompt, ControlsAndYesSaveItWritesTheFrameShown) {
  TFormChanged form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Save"));
  EXPECT_TRUE(form.RBSave->isChecked());
  EXPECT_EQ(form.RBSaveAll->text(), QStringLiteral("Repeat the same editing actions for each captured frames"));
  EXPECT_EQ(form.TeProgressBar1->value(), 0);
  TImageListFrames f = TwoSizes();
  const std::vector<QImage> orig = f.Frames;
  QDomDocument doc = NewDoc();
  Add(doc, "Resize", "yes", {{"Width", "20"}, {"Height", "10"}});
  const QImage picture = Plain(33, 22, qRgb(1, 2, 3));
  // The frame number passed to Init counts from 1, so 2 means Frames[1]. The handler is called
  // directly and the outcome read from result(), so no modal loop is needed.
  form.Init(&doc, picture, 2, &f);
  form.BtnOKClick();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  EXPECT_TRUE(SamePixels(f.Frames[1], picture));
  EXPECT_TRUE(SamePixels(f.Frames[0], orig[0]));

  TFormChanged none;
  TImageListFrames g = TwoSizes();
  none.Init(&doc, picture, 1, &g);
  // Declining to save still closes the prompt as accepted; the difference is that no frame is
  // written.
  none.RBNotSave->setChecked(true);
  none.BtnOKClick();
  EXPECT_EQ(none.result(), int(QDialog::Accepted));
  EXPECT_TRUE(SamePixels(g.Frames[0], orig[0]) && SamePixels(g.Frames[1], orig[1]));
}

TEST(SavePrompt, RepeatMovesTheBarForEveryFrameAndAFailureKeepsThePromptOpen) {
  TImageListFrames f;
  for (int i = 0; i < 5; ++i) f.Frames.push_back(GradientPicture(64 + i, 48));
  const QString wmDir = NewTestDir();
  const QString wmFile = wmDir + QStringLiteral("/logo.png");
  QDomDocument doc = NewDoc();
  Add(doc, "Crop", "yes", {{"X", "0"}, {"Y", "0"}, {"Width", "60"}, {"Height", "40"}});
  Add(doc, "ImgWM", "yes", {{"X", "0"}, {"Y", "0"}, {"Width", "10"}, {"Height", "10"}, {"Alpha", "255"}, {"ImgWM", wmFile}});
  Add(doc, "Resize", "no", {{"Width", "5"}, {"Height", "5"}});

  TFormChanged form;
  // The shown picture can be empty here because repeating works from the recorded actions and the
  // frames' own pixels.
  form.Init(&doc, QImage(), 1, &f);
  std::vector<int> values;
  // valueChanged fires only when the value really changes, so setting the bar to 0 while it
  // already shows 0 leaves no entry in the list.
  QObject::connect(form.TeProgressBar1, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
  form.RBSaveAll->setChecked(true);
  ClearBoxes();
  form.BtnOKClick();  // the watermark file does not exist yet
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_TRUE(RecordedBoxes()[0].Text.contains(QStringLiteral("logo.png")));
  EXPECT_TRUE(RecordedBoxes()[0].Text.endsWith(QStringLiteral("; no frame was changed."))) << qPrintable(RecordedBoxes()[0].Text);
  EXPECT_NE(form.result(), int(QDialog::Accepted)) << "the prompt stays open";
  EXPECT_TRUE(form.BtnOK->isEnabled());
  EXPECT_EQ(form.TeProgressBar1->maximum(), 4);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 0})) << "crop: one step per frame (0 was already shown), then back to 0";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Frames[size_t(i)], GradientPicture(64 + i, 48)) << "the crop is undone, frame " << i;
  EXPECT_EQ(form.TeProgressBar1->value(), 0);

  // OK again starts over from the first active action.
  ASSERT_TRUE(Plain(2, 2, qRgb(255, 255, 255)).save(wmFile));
  values.clear();
  ClearBoxes();
  form.BtnOKClick();
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_EQ(form.result(), int(QDialog::Accepted));
  // Crop moves the bar from its initial 0 up to 4, then the watermark starts again at 0. The
  // inactive resize adds no steps.
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4}));
  for (const QImage& img : f.Frames) {
    EXPECT_EQ(img.size(), QSize(60, 40)) << "the inactive resize is skipped";
    EXPECT_EQ(img.pixel(5, 5), qRgb(254, 254, 254));
  }
}

namespace {
// Frames whose one write (the at-th) fails, as when memory runs out part way.
struct TFailingFrames : TImageListFrames {
  // Writes is at least 1 when compared, so the default of 0 means no write fails.
  int FailAt = 0;
  int Writes = 0;
  void SetBitmap(int index, const QImage& img) override {
    // The counter goes up before the comparison, so exactly one write throws and later ones,
    // including any that restore frames through this method, go through.
    if (++Writes == FailAt) throw std::bad_alloc();
    TImageListFrames::SetBitmap(index, img);
  }
};
}  // namespace

TEST(SavePrompt, AnErrorPartWayPutsEveryFrameBackAndSaysSo) {
  TFailingFrames f;
  for (int i = 0; i < 4; ++i) f.Frames.push_back(GradientPicture(50 + i, 40, QImage::Format_RGB888));
  const std::vector<QImage> orig = f.Frames;
  // With four frames the crop makes writes 1 to 4 and the resize starts at 5. When write 6 throws,
  // every frame is cropped and one is also resized, so the rollback must undo two different
  // states.
  f.FailAt = 6;  // the second action's second frame
  QDomDocument doc = NewDoc();
  Add(doc, "Crop", "yes", {{"X", "2"}, {"Y", "2"}, {"Width", "30"}, {"Height", "20"}});
  Add(doc, "Resize", "yes", {{"Width", "15"}, {"Height", "10"}});
  TFormChanged form;
  form.Init(&doc, QImage(), 1, &f);
  form.RBSaveAll->setChecked(true);
  ClearBoxes();
  form.BtnOKClick();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_EQ(RecordedBoxes()[0].Text,
            QStringLiteral("There is not enough memory to repeat the edits on every frame; no frame was changed."));
  EXPECT_NE(form.result(), int(QDialog::Accepted));
  for (size_t k = 0; k < orig.size(); ++k) {
    EXPECT_EQ(f.Frames[k].format(), QImage::Format_RGB888);
    EXPECT_EQ(f.Frames[k], orig[k]) << "frame " << k;
  }
}
