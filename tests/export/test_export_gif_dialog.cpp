// The "Save As GIF Image" dialog, driven headless; the written files are read back with gifsicle.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <gtest/gtest.h>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "app/preferences.h"
#include "controls/digits_only.h"
#include "desktop/message_box.h"
#include "export/gif_testutil.h"
#include "controls/UpDown.h"
#include "export/VLGIFForm.h"
#include "export/save_gif.h"
#include "strip/thumbnails_model.h"

namespace {

// One flat colour per frame means a single decoded pixel tells which frame it came from, as the
// selection order test does with 10, 20 and 30.
QImage Solid(int w, int h, QRgb c) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(c);
  return img;
}

// Types text into a box the way a keyboard does: one key press per character.
void Type(QWidget* w, const QString& text) {
  for (QChar c : text) {
    // Qt's key codes for letters and digits equal the upper-case character code, so 'a' becomes
    // Key_A. Backspace has a code of its own and needs the special case.
    const int key = c == QLatin1Char('\b') ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    // sendEvent delivers at once instead of queueing, so a handler that reacts to the text has run
    // by the time Type returns and both size boxes can be checked directly.
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

// Owns what the dialog works on and replaces its two questions, the file name and the completion
// box, with scripted answers. The strip and settings are declared before the dialog because it
// depends on both. Tests set chosen and completeAnswer before clicking Save and read the counters
// afterwards.
struct Fixture {
  TThumbsModel strip;
  TSettings settings{NewTestDir() + QStringLiteral("/kcp.dat"), SettingsFileKey()};
  std::unique_ptr<TFormSaveGIF> dlg;
  QString chosen;  // what the file dialog answers
  int asked = 0, completes = 0;
  bool completeAnswer = false;
  TShellOpenRecorder shell;

  Fixture(int fw, int fh, const std::vector<QImage>& frames) {
    strip.SetFrameSizeAndThumbSize(fw, fh);
    for (const QImage& f : frames) strip.AppendItem(f);
    // The global pointer must be set before the dialog is constructed; the destructor clears it
    // after the dialog has gone.
    Settings = &settings;
    dlg = std::make_unique<TFormSaveGIF>(&strip);
    // Counts the calls, so a test can tell a refusal before the question (asked stays 0) from a
    // cancelled one. An empty answer stands for Cancel.
    dlg->AskFileName = [this](const QString&) {
      ++asked;
      return chosen;
    };
    dlg->AskComplete = [this] {
      ++completes;
      return completeAnswer;
    };
    ClearBoxes();
    dlg->show();
    // Qt gives keyboard focus to a widget in the active window; without this, Focus would fail its
    // check.
    QApplication::setActiveWindow(dlg.get());
  }
  ~Fixture() {
    // The dialog goes first, while the global settings pointer is still valid; the strip and
    // settings members are destroyed after this body.
    dlg.reset();
    Settings = nullptr;
  }
  // The proportional echo depends on which box has the focus, so tests call this before typing. A
  // failed ASSERT here leaves this helper and marks the test as failed, but the calling test runs
  // on.
  void Focus(QWidget* w) {
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
  }
};

}  // namespace

TEST(GifDialog, ControlsStartWithTheirValuesAndSizeOfFirstFrame) {
  // The first frame was edited to 300 x 200; the strip's frame size stays 640 x 480.
  Fixture fx(640, 480, {Solid(300, 200, qRgb(1, 2, 3)), Solid(640, 480, qRgb(4, 5, 6))});
  TFormSaveGIF& d = *fx.dlg;
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Save As GIF Image"));
  EXPECT_EQ(d.Edit_width->text(), QStringLiteral("300"));
  EXPECT_EQ(d.Edit_Height->text(), QStringLiteral("200"));
  EXPECT_EQ(d.Label3->text(), QStringLiteral("Source Frames:"));
  EXPECT_TRUE(d.Rb_allframes->isChecked());
  EXPECT_EQ(d.Rb_selected->text(), QStringLiteral("Selected frames"));
  EXPECT_EQ(d.Label4->text(), QStringLiteral("GIF Animation Settings:"));
  EXPECT_EQ(d.Label1->text(), QStringLiteral("GIF Width : "));
  EXPECT_EQ(d.Label2->text(), QStringLiteral("GIF Height : "));
  EXPECT_TRUE(d.CheckBoxCP->isChecked());
  EXPECT_EQ(d.CheckBoxCP->text(), QStringLiteral("Constrain Proportions"));
  EXPECT_TRUE(d.ImageCP->isVisible());
  EXPECT_EQ(d.edit_delay->text(), QStringLiteral("150"));
  EXPECT_EQ(d.lb_millisecond->text(), QStringLiteral("Milliseconds"));
  EXPECT_EQ(d.edit_loops->text(), QStringLiteral("0"));
  EXPECT_EQ(d.lb_zero->text(), QStringLiteral("(0 means loop forever)"));
  EXPECT_FALSE(d.CheckBoxGray->isChecked());
  EXPECT_EQ(d.CheckBoxGray->text(), QStringLiteral("256 grayscale GIF image"));
  EXPECT_FALSE(d.CheckBoxTransColor->isChecked());
  EXPECT_EQ(d.CheckBoxTransColor->toolTip(), QStringLiteral("Use the lower left pixel as the transparent color"));
  EXPECT_EQ(d.Btn_Save->text(), QStringLiteral("Save"));
  EXPECT_EQ(d.Btn_Cancel->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(d.ProgressBar1->value(), 0);
  // Expected range and step of each pair of arrows, compared below together with its place beside
  // the box it belongs to.
  struct {
    TUpDown* u;
    int min, max, step;
  } ups[] = {{d.UpDown_Width, 1, 10000, 10}, {d.UpDownHeight, 1, 10000, 10}, {d.UpDown_Delay, 10, 32767, 10}, {d.UpDown_Loops, 0, 32767, 1}};
  for (const auto& u : ups) {
    EXPECT_EQ(u.u->Min(), u.min);
    EXPECT_EQ(u.u->Max(), u.max);
    EXPECT_EQ(u.u->Increment(), u.step);
    const QRect e = u.u->Associate()->geometry();
    // The arrows start 58 pixels right of the box's left edge and are inset by 2 at top and
    // bottom: a box 24 high gets arrows 20 high.
    EXPECT_EQ(u.u->geometry(), QRect(e.left() + 58, e.top() + 2, 14, e.height() - 4));
  }
  // The arrows step within the range.
  d.UpDown_Delay->StepUp();
  EXPECT_EQ(d.edit_delay->text(), QStringLiteral("160"));
  // At the upper limit a further step leaves the value alone; it neither wraps to 0 nor goes past
  // 32767.
  d.edit_loops->setText(QStringLiteral("32767"));
  d.UpDown_Loops->StepUp();
  EXPECT_EQ(d.edit_loops->text(), QStringLiteral("32767"));
  d.CheckBoxCP->click();
  EXPECT_FALSE(d.ImageCP->isVisible());
  d.CheckBoxCP->click();
  EXPECT_TRUE(d.ImageCP->isVisible());
}

TEST(GifDialog, ProportionalSizeFromTheStripsFrameSize) {
  // The other side is typed * other / own, with halves rounded to the even number: 6 * 384 / 512 =
  // 4.5 gives 4, while 2 * 384 / 512 = 1.5 gives 2. Rounding halves up would give 5 for the first,
  // truncation 1 for the second. The last case runs from height to width: 240 * 640 / 480 = 320.
  struct Case {
    int fw, fh;
    bool widthBox;
    const char* typed;
    const char* other;
  } cases[] = {{640, 480, true, "320", "240"}, {640, 480, true, "100", "75"}, {720, 576, true, "100", "80"},
               {512, 384, true, "6", "4"},     {512, 384, true, "2", "2"},    {640, 480, false, "240", "320"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fw << "x" << c.fh << " typed " << c.typed);
    Fixture fx(c.fw, c.fh, {Solid(c.fw, c.fh, qRgb(0, 0, 0))});
    QLineEdit* box = c.widthBox ? fx.dlg->Edit_width : fx.dlg->Edit_Height;
    QLineEdit* other = c.widthBox ? fx.dlg->Edit_Height : fx.dlg->Edit_width;
    fx.Focus(box);
    // Selecting everything makes the first key replace the old number. The other box is
    // recalculated as the digits arrive, and the value checked is that of the complete number.
    box->selectAll();
    Type(box, QString::fromLatin1(c.typed));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
    EXPECT_EQ(other->text(), QString::fromLatin1(c.other));
  }
  int32_t r = 0;
  EXPECT_FALSE(TFormSaveGIF::ProportionalSize(5, 0, 480, r));  // a strip without frame size
}

TEST(GifDialog, ProportionsComeFromTheFirstFrameToBeSaved) {
  // Frames cropped to 303 x 207 in a strip of 720 x 528 video frames: a width of 200
  // gives 137 (not the video's 147); with "Selected frames", the first selected frame's.
  Fixture fx(720, 528, {Solid(303, 207, qRgb(0, 0, 0)), Solid(400, 100, qRgb(0, 0, 0))});
  TFormSaveGIF& d = *fx.dlg;
  EXPECT_EQ(d.Edit_width->text(), QStringLiteral("303"));
  EXPECT_EQ(d.Edit_Height->text(), QStringLiteral("207"));
  fx.Focus(d.Edit_width);
  d.Edit_width->selectAll();
  Type(d.Edit_width, QStringLiteral("200"));
  EXPECT_EQ(d.Edit_Height->text(), QStringLiteral("137"));
  fx.Focus(d.Edit_Height);
  d.Edit_Height->selectAll();
  // 69 is a third of 207, so the width is a third of 303, exactly 101. The video's proportions
  // would give 69 * 720 / 528, about 94.
  Type(d.Edit_Height, QStringLiteral("69"));
  EXPECT_EQ(d.Edit_width->text(), QStringLiteral("101"));

  // Frame 1 is selected before frame 0, so it is the first to be saved although it comes later in
  // the strip. Its 400 x 100 turns a width of 200 into 50; frame 0 would give 137 again.
  fx.strip.SetItemSelected(fx.strip.Items(1), true);
  fx.strip.SetItemSelected(fx.strip.Items(0), true);
  d.Rb_selected->setChecked(true);
  fx.Focus(d.Edit_width);
  d.Edit_width->selectAll();
  Type(d.Edit_width, QStringLiteral("200"));
  EXPECT_EQ(d.Edit_Height->text(), QStringLiteral("50"));
}

TEST(GifDialog, SizeEstimateLiesWithin15PercentOfTheFileOnRealClips) {
  QString why;
  const QString clips = RealClipsFolder(&why);
  if (clips.isEmpty()) GTEST_SKIP() << qPrintable(why);
  const int w = 320, h = 180, count = 33;
  struct Case {
    const char* clip;
    bool differences, grey;
    // Cases that list three values take this default; the last two set a quality of their own.
    int quality = TVLGIF::kDefaultQuality;
  } cases[] = {{"Megamind.avi", false, false},   {"Megamind.avi", true, false},    {"vtest.avi", true, false}, {"box.mp4", false, true},
               {"tree.avi", false, false},       {"Megamind.avi", false, false, 20}, {"cup.mp4", true, false, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clip << (c.differences ? " with frame differences" : "") << (c.grey ? " grey" : "") << " quality "
                                    << c.quality);
    const QString raw = NewTestDir() + QStringLiteral("/frames.rgb");
    // Has ffmpeg decode the clip to bare RGB bytes without headers or padding, scaled to the GIF's
    // size so that no further resizing enters the comparison.
    ASSERT_EQ(RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", clips + QLatin1Char('/') + QLatin1String(c.clip), "-an", "-frames:v",
                                                    QString::number(count), "-vf", QStringLiteral("scale=%1:%2").arg(w).arg(h), "-f", "rawvideo",
                                                    "-pix_fmt", "rgb24", raw}),
              0);
    QFile f(raw);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // One frame is 320 * 180 * 3 = 172800 bytes, 33 of them 5702400. A clip with too few frames
    // stops here, before the loop below could read past the end.
    ASSERT_EQ(bytes.size(), qsizetype(w) * h * 3 * count);
    std::vector<QImage> frames;
    // A QImage built on foreign memory does not own it; copy() gives each frame its own pixels,
    // independent of the byte array. The stride w * 3 says that the rows are packed.
    for (int i = 0; i < count; ++i)
      frames.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData()) + qsizetype(i) * w * h * 3, w, h, w * 3, QImage::Format_RGB888).copy());
    Fixture fx(w, h, frames);
    TFormSaveGIF& d = *fx.dlg;
    // The estimate follows the settings a moment after they change, without holding up the dialog.
    ASSERT_TRUE(WaitFor([&] { return d.EstimatedBytes() >= 0; }));
    // The first estimate has finished by now, so the -1 checked below comes from these changes and
    // not from the dialog's start.
    d.CheckBoxFrameDiff->setChecked(c.differences);
    d.CheckBoxGray->setChecked(c.grey);
    d.TrackBarQuality->setValue(c.quality);
    // Setting a control to the value it already has emits no change signal, so the all-default
    // case keeps its finished estimate and must not be expected to restart.
    if (c.differences || c.grey || c.quality != TVLGIF::kDefaultQuality) {
      EXPECT_EQ(d.EstimatedBytes(), -1);
      EXPECT_TRUE(d.EstimateRunning());
      EXPECT_TRUE(d.lb_estimate->text().endsWith(QStringLiteral("...")));
    }
    ASSERT_TRUE(WaitFor([&] { return d.EstimatedBytes() >= 0; }));
    EXPECT_TRUE(d.lb_estimate->text().startsWith(QStringLiteral("Estimated file size: about ")));
    const qint64 estimate = d.EstimatedBytes();
    fx.chosen = NewTestDir() + QStringLiteral("/real.gif");
    // The click returns after the file has been written, so its size can be read on the next line.
    // The completion box answers false, which opens no preview.
    d.Btn_Save->click();
    const qint64 real = QFileInfo(fx.chosen).size();
    ASSERT_GT(real, 0);
    // The tolerance is relative to the written file: for 1000000 bytes, estimates from 850000 to
    // 1150000 pass.
    EXPECT_LE(std::abs(double(estimate - real)), 0.15 * double(real)) << estimate << " " << real;
    if (c.differences) {
      // Disposal "asis" on the second image shows that the check box reached the builder and
      // difference frames were really written.
      EXPECT_EQ(ReadGifInfo(fx.chosen).Images[1].Disposal, QStringLiteral("asis"));
    }
  }
}

TEST(GifDialog, QualityIsKeptForTheNextSaveAndTheEstimateFollowsIt) {
  // The quality lives in the preferences file, which outlasts a fixture and its own settings file.
  // It is removed here so the first dialog sees no stored value, and again at the end so later
  // tests do not inherit one.
  QFile::remove(PreferencesFileName());
  std::vector<QImage> frames;
  for (int i = 0; i < 3; ++i) {
    QImage img(96, 64, QImage::Format_RGB888);
    // Factors 5 and 7 are odd, so within a frame no two pixels share a colour: 96 * 64 = 6144
    // colours against at most 256 in a table. That leaves the quality setting plenty to decide.
    // Red shifts by 20 from frame to frame.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 96; ++x) img.setPixel(x, y, qRgb((x * 5 + i * 20) & 255, (y * 7 + x) & 255, ((x ^ y) * 3) & 255));
    frames.push_back(img);
  }
  qint64 estimate[2], written[2];
  const int qualities[2] = {100, 10};
  {
    Fixture fx(96, 64, frames);
    TFormSaveGIF& d = *fx.dlg;
    EXPECT_EQ(d.TrackBarQuality->value(), TVLGIF::kDefaultQuality);  // nothing stored yet
    EXPECT_EQ(d.TrackBarQuality->minimum(), 1);
    EXPECT_EQ(d.TrackBarQuality->maximum(), 100);
    EXPECT_EQ(d.lb_quality_value->text(), QString::number(TVLGIF::kDefaultQuality));
    for (int i = 0; i < 2; ++i) {
      d.TrackBarQuality->setValue(qualities[i]);
      EXPECT_EQ(d.lb_quality_value->text(), QString::number(qualities[i]));
      EXPECT_EQ(d.EstimatedBytes(), -1);
      ASSERT_TRUE(WaitFor([&] { return d.EstimatedBytes() >= 0; }));
      estimate[i] = d.EstimatedBytes();
      fx.chosen = NewTestDir() + QStringLiteral("/q.gif");
      d.Btn_Save->click();
      written[i] = QFileInfo(fx.chosen).size();
    }
    // Index 0 holds quality 100 and index 1 quality 10, so the lower quality must give both the
    // smaller file and the smaller estimate.
    EXPECT_LT(written[1], written[0]);
    EXPECT_LT(estimate[1], estimate[0]);
    // Grey output does not depend on the quality.
    d.CheckBoxGray->setChecked(true);
    EXPECT_FALSE(d.TrackBarQuality->isEnabled());
  }
  // The next dialog starts at the quality of the last save; a damaged value is not taken.
  {
    Fixture fx(96, 64, frames);
    EXPECT_EQ(fx.dlg->TrackBarQuality->value(), 10);
  }
  // One below the range, one above it, one that is no number and one empty. The stored value is
  // read when a dialog is created, so each needs a new fixture.
  for (const char* damaged : {"0", "101", "high", ""}) {
    QSettings(PreferencesFileName(), QSettings::IniFormat).setValue(QStringLiteral("SaveGIF/Quality"), QString::fromLatin1(damaged));
    Fixture fx(96, 64, frames);
    EXPECT_EQ(fx.dlg->TrackBarQuality->value(), TVLGIF::kDefaultQuality) << damaged;
  }
  QFile::remove(PreferencesFileName());
}

TEST(GifDialog, NoEchoWithoutFocusOrConstraint) {
  Fixture fx(640, 480, {Solid(640, 480, qRgb(0, 0, 0))});
  TFormSaveGIF& d = *fx.dlg;
  // The arrows of the height box while the width box has the focus: the width stays.
  fx.Focus(d.Edit_width);
  // Stepping from code moves the height from 480 to 490 without taking the focus. Had the echo
  // followed, the width would have become 490 * 640 / 480, about 653.
  d.UpDownHeight->StepUp();
  EXPECT_EQ(d.Edit_Height->text(), QStringLiteral("490"));
  EXPECT_EQ(d.Edit_width->text(), QStringLiteral("640"));
  // Without Constrain Proportions the boxes are independent.
  d.CheckBoxCP->click();
  d.Edit_width->selectAll();
  Type(d.Edit_width, QStringLiteral("320"));
  EXPECT_EQ(d.Edit_Height->text(), QStringLiteral("490"));
  // A number beyond 32 bits: the conversion message, nothing changes.
  d.CheckBoxCP->click();
  ClearBoxes();
  d.Edit_width->selectAll();
  // Nine digits still fit in 32 bits; the tenth makes 9999999999, above 2147483647. Conversion can
  // therefore fail at more than one key press, which is why some message is required below rather
  // than an exact number.
  Type(d.Edit_width, QStringLiteral("99999999999"));
  EXPECT_EQ(d.Edit_width->text(), QStringLiteral("99999999999"));
  EXPECT_FALSE(RecordedBoxes().empty());
}

TEST(GifDialog, NumberBoxesTakeOnlyDigitsAndBackspace) {
  Fixture fx(640, 480, {Solid(640, 480, qRgb(0, 0, 0))});
  TFormSaveGIF& d = *fx.dlg;
  for (QLineEdit* box : {d.Edit_width, d.Edit_Height, d.edit_delay, d.edit_loops}) {
    // With the constraint off, typing in one size box cannot rewrite the other, which would
    // disturb the texts checked here.
    d.CheckBoxCP->setChecked(false);
    fx.Focus(box);
    box->setText(QStringLiteral("12"));
    box->end(false);
    // The beep counter is shared and keeps running across boxes, so the checks compare with its
    // value at this point.
    const int before = TDigitsOnly::Beeps();
    // Five refused characters, hence five beeps: a letter, a minus, a dot, a space and a control
    // character.
    Type(box, QStringLiteral("a-. \x01"));
    EXPECT_EQ(box->text(), QStringLiteral("12"));
    EXPECT_EQ(TDigitsOnly::Beeps(), before + 5);
    // Backspace turns 12 into 1 and the digit makes it 17; accepted keys leave the beep count
    // unchanged.
    Type(box, QStringLiteral("\b7"));
    EXPECT_EQ(box->text(), QStringLiteral("17"));
    EXPECT_EQ(TDigitsOnly::Beeps(), before + 5);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(box, &tab);  // a dialog key: no beep
    EXPECT_EQ(TDigitsOnly::Beeps(), before + 5);
  }
}

// An existing .gif counts in either case and is kept as typed. Another extension is kept too and
// .gif added after it, and a dot in a folder's name does not count as the file's extension.
TEST(GifDialog, GifExtensionRule) {
  EXPECT_EQ(TFormSaveGIF::WithGifExtension(QStringLiteral("/d/clip")), QStringLiteral("/d/clip.gif"));
  EXPECT_EQ(TFormSaveGIF::WithGifExtension(QStringLiteral("/d/clip.GIF")), QStringLiteral("/d/clip.GIF"));
  EXPECT_EQ(TFormSaveGIF::WithGifExtension(QStringLiteral("/d/clip.png")), QStringLiteral("/d/clip.png.gif"));
  EXPECT_EQ(TFormSaveGIF::WithGifExtension(QStringLiteral("/d.gif/clip")), QStringLiteral("/d.gif/clip.gif"));
}

TEST(GifDialog, SaveWritesTheGifAndOffersThePreview) {
  // The middle frame is half as wide as the others; all three must still come out at the 64 x 48
  // taken from the first.
  Fixture fx(64, 48, {Solid(64, 48, qRgb(10, 10, 10)), Solid(32, 48, qRgb(20, 20, 20)), Solid(64, 48, qRgb(30, 30, 30))});
  TFormSaveGIF& d = *fx.dlg;
  const QString dir = NewTestDir();
  fx.chosen = dir + QStringLiteral("/clip");
  fx.completeAnswer = true;
  d.CheckBoxGray->setChecked(true);
  d.edit_loops->setText(QStringLiteral("3"));
  d.Btn_Save->click();
  // The streamed text is evaluated only if the check fails, so indexing element 0 is not reached
  // while the list is empty.
  EXPECT_TRUE(RecordedBoxes().empty()) << qPrintable(RecordedBoxes()[0].Text);
  EXPECT_EQ(fx.asked, 1);
  EXPECT_EQ(fx.settings.SaveGIFFilePath, dir);
  // The chosen name had no extension, so the file is found under the name with .gif added.
  const TGifInfo info = ReadGifInfo(dir + QStringLiteral("/clip.gif"));
  ASSERT_TRUE(info.Ok);
  // The box counts plays, the file counts repeats after the first play: 3 becomes 2.
  EXPECT_EQ(info.Loop, 2);
  ASSERT_EQ(info.Images.size(), 3u);
  for (const auto& im : info.Images) {
    EXPECT_EQ(im.Width, 64);
    EXPECT_EQ(im.Height, 48);
    EXPECT_EQ(im.DelayCs, 15);
  }
  EXPECT_EQ(fx.completes, 1);
  ASSERT_EQ(fx.shell.Opened.size(), 1);
  EXPECT_TRUE(fx.shell.Opened[0].endsWith(QStringLiteral("/GIF-Preview.html")));
  EXPECT_TRUE(d.Btn_Save->isEnabled());
  EXPECT_TRUE(d.Btn_Cancel->isEnabled());
  // A null override cursor means every wait cursor set during the save was taken back.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(d.isVisible());

  // Saving again over the same file with Cancel in the completion box: replaced, nothing opened.
  fx.completeAnswer = false;
  // Empty boxes are not errors but fall back to fixed values: one play, a delay of 100 ms (10
  // hundredths in the file) and 100 x 100 pixels.
  d.edit_loops->clear();
  d.edit_delay->clear();
  d.Edit_width->clear();
  d.Edit_Height->clear();
  fx.chosen = dir + QStringLiteral("/clip.gif");
  d.Btn_Save->click();
  EXPECT_EQ(fx.completes, 2);
  EXPECT_EQ(fx.shell.Opened.size(), 1);
  const TGifInfo again = ReadGifInfo(dir + QStringLiteral("/clip.gif"));
  ASSERT_TRUE(again.Ok);
  EXPECT_EQ(again.Loop, -1);  // empty loops box: played once
  ASSERT_EQ(again.Images.size(), 3u);
  EXPECT_EQ(again.Images[0].DelayCs, 10);
  EXPECT_EQ(again.Images[0].Width, 100);
  EXPECT_EQ(again.Images[0].Height, 100);
}

TEST(GifDialog, SelectedFramesInSelectionOrder) {
  Fixture fx(16, 16, {Solid(16, 16, qRgb(10, 10, 10)), Solid(16, 16, qRgb(20, 20, 20)), Solid(16, 16, qRgb(30, 30, 30))});
  fx.strip.SetItemSelected(fx.strip.Items(2), true);
  fx.strip.SetItemSelected(fx.strip.Items(0), true);
  fx.dlg->Rb_selected->setChecked(true);
  // The grey table maps shade i to (i, i, i), so 30 and 10 come back exactly and can be compared
  // without a tolerance.
  fx.dlg->CheckBoxGray->setChecked(true);
  fx.chosen = NewTestDir() + QStringLiteral("/sel.gif");
  fx.dlg->Btn_Save->click();
  const TGifInfo info = ReadGifInfo(fx.chosen);
  ASSERT_TRUE(info.Ok);
  ASSERT_EQ(info.Images.size(), 2u);
  // Item 2 was selected first and so becomes frame 0, ahead of item 0: the order of selecting
  // counts, not the order in the strip.
  EXPECT_EQ(DecodeGifFrame(fx.chosen, 0, 16, 16).pixel(3, 3), qRgb(30, 30, 30));
  EXPECT_EQ(DecodeGifFrame(fx.chosen, 1, 16, 16).pixel(3, 3), qRgb(10, 10, 10));
}

TEST(GifDialog, RefusalsAndFailuresRestoreTheDialog) {
  Fixture fx(16, 16, {Solid(16, 16, qRgb(10, 10, 10))});
  TFormSaveGIF& d = *fx.dlg;
  const QString dir = NewTestDir();
  // Run after every failed attempt: buttons usable, progress back at 0 and no wait cursor left, so
  // the same dialog can go on to the next step.
  const auto restored = [&] {
    EXPECT_TRUE(d.Btn_Save->isEnabled());
    EXPECT_TRUE(d.Btn_Cancel->isEnabled());
    EXPECT_EQ(d.ProgressBar1->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  };
  // A width of 0: refused before anything is asked or built.
  d.Edit_width->setText(QStringLiteral("0"));
  fx.chosen = dir + QStringLiteral("/zero.gif");
  d.Btn_Save->click();
  EXPECT_EQ(fx.asked, 0);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_FALSE(QFileInfo::exists(fx.chosen));
  restored();
  // A valid width again, so that the following steps reach their own refusal and not this one.
  d.Edit_width->setText(QStringLiteral("16"));

  // Cancel in the file dialog.
  ClearBoxes();
  fx.chosen.clear();
  d.Btn_Save->click();
  // The counter runs through the whole test; 1 here also confirms that the refused width never got
  // as far as the question.
  EXPECT_EQ(fx.asked, 1);
  EXPECT_TRUE(RecordedBoxes().empty());
  restored();

  // "Selected frames" with nothing selected: the empty-animation error, no completion box.
  d.Rb_selected->setChecked(true);
  fx.chosen = dir + QStringLiteral("/none.gif");
  d.Btn_Save->click();
  // The list was last cleared before the cancelled save, which added nothing, so the one box is
  // from this attempt.
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_EQ(RecordedBoxes()[0].Caption, QStringLiteral("Error"));
  EXPECT_EQ(RecordedBoxes()[0].Text, TVLGIF::EmptyGIFMessage());
  EXPECT_TRUE(RecordedBoxes()[0].Text.startsWith(QStringLiteral("Cannot save empty GIF")));
  EXPECT_EQ(fx.completes, 0);
  EXPECT_FALSE(QFileInfo::exists(fx.chosen));
  restored();

  // A folder that does not exist: the error is shown and the dialog is usable again.
  ClearBoxes();
  // Back to all frames, so there is something to save and the missing folder is the one cause of
  // failure left.
  d.Rb_allframes->setChecked(true);
  fx.chosen = dir + QStringLiteral("/missing/x.gif");
  d.Btn_Save->click();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_EQ(fx.completes, 0);
  restored();
}
