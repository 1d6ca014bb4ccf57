// The Options, Settings and About dialogs and the theme, without a video.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "app/program_info.h"
#include "controls/digits_only.h"
#include "controls/VLImgPanel.h"
#include "main/capture.h"
#include "main/form_about.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/main_widgets.h"
#include "main/theme.h"
#include "support/testenv.h"

namespace {
// Records which capture the dialog starts.
class TRecordingCapture : public TFrameCapture {
 public:
  // Counts the calls instead of playing anything. The counts tell the modes apart: the tests below
  // expect one pause and one step from a capture by frames, and one toggle from a timed capture.
  struct TPlayer : TCapturePlayer {
    QImage F;
    int toggles = 0, pauses = 0, steps = 0;
    QImage CurrentFrame() override { return F; }
    bool HasVideo() override { return true; }  // a video is open, its picture not needed
    int64_t CurrentPTS() override { return 0; }
    void Pause() override { ++pauses; }
    void TogglePause() override { ++toggles; }
    void StepToNextFrame() override { ++steps; }
  } Player;
  // Starts true, so false after OK proves that starting a capture reached SetCaptureButtonNormal,
  // and true after Cancel that the button was left as it was.
  bool Normal = true;
  void SetCaptureButtonNormal(bool v) override { Normal = v; }
  TCapturePlayer* CapturePlayer() override { return &Player; }
  // Frames are dropped, as the tests look at how a capture starts and not at its pictures.
  void AppendToStrip(const QImage&) override {}
};

// Gives each test its own TSettings in a test directory. The dialogs get no settings argument and
// work on the global Settings, so it has to be set before one is built.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings = new TSettings(NewTestDir("settings") + "/kcp.dat", SettingsFileKey());
    ClearBoxes();
  }
  void TearDown() override {
    delete Settings;
    // The global outlives the test, so it must not keep pointing at the deleted object.
    Settings = nullptr;
  }
};
}  // namespace

TEST(FormOptions, OpensWithItsDefaultsAndLabelsSelectTheModes) {
  TRecordingCapture cap;
  TFormOptions dlg(nullptr, &cap);
  EXPECT_EQ(dlg.windowTitle(), "Options");
  EXPECT_EQ(dlg.size(), QSize(414, 271));
  EXPECT_EQ(dlg.Edit1->text(), "10");
  EXPECT_EQ(dlg.Edit2->text(), "5");
  EXPECT_EQ(dlg.Edit3->text(), "1000");
  EXPECT_TRUE(dlg.RB1->isChecked());
  // The radio button has no text of its own. Its caption is made of separate labels, which
  // therefore have to pass their clicks on to it.
  EXPECT_TRUE(dlg.RB1->text().isEmpty());
  dlg.show();
  QTest::mouseClick(dlg.Label4, Qt::LeftButton);
  EXPECT_TRUE(dlg.RB2->isChecked());
  EXPECT_FALSE(dlg.RB1->isChecked());
  for (TClickLabel* l : {dlg.Label1, dlg.Label2, dlg.Label3}) {
    // Label5Click() selects the second mode, although a click on the Label5 widget does not.
    // Without this call RB1 would still be checked from the round before and the next checks would
    // prove nothing.
    dlg.Label5Click();
    QTest::mouseClick(l, Qt::LeftButton);
    EXPECT_TRUE(dlg.RB1->isChecked()) << l->text().toStdString();
    EXPECT_FALSE(dlg.RB2->isChecked());
  }
  // "milliseconds" is only a label: clicking it changes nothing.
  QTest::mouseClick(dlg.Label5, Qt::LeftButton);
  // RB1 is still on from the last round of the loop, so a Label5 connected to Label5Click() would
  // show up here.
  EXPECT_TRUE(dlg.RB1->isChecked());
}

TEST(FormOptions, BoxesTakeDigitsOnlyAndBeepOtherwise) {
  TRecordingCapture cap;
  TFormOptions dlg(nullptr, &cap);
  dlg.show();
  for (QLineEdit* e : {dlg.Edit1, dlg.Edit2, dlg.Edit3}) {
    e->clear();
    e->setFocus();
    // The beep count is shared by all boxes and keeps growing, so the checks compare with its
    // value at the start of the round.
    const int beeps = TDigitsOnly::Beeps();
    QTest::keyClicks(e, "1a2-3 .4");
    EXPECT_EQ(e->text(), "1234");
    // Of "1a2-3 .4" the a, the dash, the space and the dot are refused, one beep each, and 1234
    // stays.
    EXPECT_EQ(TDigitsOnly::Beeps(), beeps + 4);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "123");
    // Pasting anything but digits is discarded.
    QGuiApplication::clipboard()->setText("4x");
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), "123");
    // Four beeps from typing and one for the whole paste, so Backspace added none. The 4 of "4x"
    // is not kept either, or the text would be 1234.
    EXPECT_EQ(TDigitsOnly::Beeps(), beeps + 5);
  }
}

// Each block builds a new capture, so flags and call counts start afresh. The handlers are called
// directly, and the dialog is never shown.
TEST(FormOptions, OkStartsTheChosenCaptureWithFallbacks) {
  {  // first mode, empty boxes: N = 10, M = 5
    TRecordingCapture cap;
    TFormOptions dlg(nullptr, &cap);
    dlg.Edit1->clear();
    dlg.Edit2->clear();
    dlg.BtnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(cap.CapturingByFrame);
    EXPECT_EQ(cap.FrameCount, 10);
    EXPECT_EQ(cap.FrameInterval, 5);
    EXPECT_EQ(cap.FrameIntervalCounter, 0);
    EXPECT_EQ(cap.Player.pauses, 1);
    EXPECT_EQ(cap.Player.steps, 1);
    EXPECT_FALSE(cap.Normal);
  }
  {  // first mode, N = 3, M = 2; 0 is taken as it is
    TRecordingCapture cap;
    TFormOptions dlg(nullptr, &cap);
    dlg.Edit1->setText("3");
    dlg.Edit2->setText("0");
    dlg.BtnOKClick();
    EXPECT_EQ(cap.FrameCount, 3);
    EXPECT_EQ(cap.FrameInterval, 0);
  }
  {  // second mode, empty box: 1000 ms; the paused video resumes
    TRecordingCapture cap;
    TFormOptions dlg(nullptr, &cap);
    dlg.Label5Click();
    dlg.Edit3->clear();
    dlg.BtnOKClick();
    EXPECT_FALSE(cap.CapturingByFrame);
    EXPECT_TRUE(cap.TimedCaptureOn());
    EXPECT_EQ(cap.TimerInterval(), 1000);
    EXPECT_EQ(cap.Player.toggles, 1);
    EXPECT_FALSE(cap.Normal);
    // The timed capture is still on, so it is stopped before cap and its player go out of scope.
    cap.StopCapture();
  }
  {  // Cancel starts nothing
    TRecordingCapture cap;
    TFormOptions dlg(nullptr, &cap);
    dlg.BtnCancelClick();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(cap.CapturingByFrame);
    EXPECT_FALSE(cap.TimedCaptureOn());
    EXPECT_TRUE(cap.Normal);
    // The counts only go up, so a sum of 0 means that none of the three calls was made.
    EXPECT_EQ(cap.Player.pauses + cap.Player.steps + cap.Player.toggles, 0);
  }
}

TEST_F(SettingsFixture, SettingsDialogShowsAndStoresTheTimeStampSwitch) {
  // Starts on, so that a click on the label turns it off and a stored change can be told from an
  // untouched value.
  Settings->AddTimeWatermark = true;
  {
    TFormSettings dlg;
    EXPECT_EQ(dlg.windowTitle(), "Settings");
    EXPECT_EQ(dlg.size(), QSize(414, 224));
    EXPECT_TRUE(dlg.CheckBoxAddWatermark->isChecked());
    EXPECT_TRUE(dlg.CheckBoxAddWatermark->text().isEmpty());
    EXPECT_EQ(dlg.LabelAddWatermark->text(), "Add time watermark to captured frames");
    dlg.show();
    QTest::mouseClick(dlg.LabelAddWatermark, Qt::LeftButton);
    EXPECT_FALSE(dlg.CheckBoxAddWatermark->isChecked());
    dlg.BtnCancelClick();
    EXPECT_TRUE(Settings->AddTimeWatermark);  // Cancel changes nothing
  }
  {
    TFormSettings dlg;
    EXPECT_TRUE(dlg.CheckBoxAddWatermark->isChecked());
    dlg.LabelAddWatermarkClick();
    dlg.BtnOKClick();
    EXPECT_FALSE(Settings->AddTimeWatermark);
  }
  // A third dialog is built from Settings after OK, which shows that the new value is what the
  // next opening displays.
  TFormSettings again;
  EXPECT_FALSE(again.CheckBoxAddWatermark->isChecked());
}

TEST_F(SettingsFixture, AboutShowsVersionOpensHomePageAndClosesOnClick) {
  // A global that the dialog shows and opens. It is set before the dialog is built and cleared at
  // the end, so later tests do not find it.
  HomePageURL = "https://example.org/kinoclip";
  // Has to exist before the link is clicked, as it collects the addresses that are opened.
  TShellOpenRecorder shell;
  {
    TFormAbout about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(about.size(), QSize(396, 233));
    about.show();
    EXPECT_EQ(about.lb_version->text(), "Version:  " + Settings->Version());
    EXPECT_FALSE(Settings->Version().isEmpty());
    EXPECT_EQ(about.lb_url->text(), HomePageURL);
    EXPECT_EQ(about.lb_email->text(), SupportEmail());
    QTest::mouseClick(about.lb_url, Qt::LeftButton);
    EXPECT_EQ(shell.Opened, QStringList{"https://example.org/kinoclip"});
    // Clicking the address leaves the dialog open, while a click on the panel closes it.
    EXPECT_TRUE(about.isVisible());
    QTest::mouseClick(about.panel_main, Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_FALSE(about.isVisible());
  }
  {
    TFormAbout about(nullptr);
    about.show();
    QTest::mouseClick(about.panel_help, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
  }
  HomePageURL.clear();
}

TEST(Theme, StyleSheetAndHelpPageAreShipped) {
  const QString qss = ThemeStyleSheet();
  EXPECT_TRUE(qss.contains("QPushButton"));
  EXPECT_TRUE(qss.contains("QMenu"));
  EXPECT_TRUE(qss.contains("QProgressBar"));
  // The file name is appended directly to the folder, so the path needs its closing slash.
  const QString dir = NewTestDir("help") + "/";
  const QString page = WriteHelpPage(dir);
  ASSERT_EQ(page, dir + "help.html");
  QFile f(page);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Kinoclip Help"));
  // A folder that does not exist gives an empty path, which is how a caller learns that no page
  // was written.
  EXPECT_TRUE(WriteHelpPage(dir + "missing/").isEmpty());
}
