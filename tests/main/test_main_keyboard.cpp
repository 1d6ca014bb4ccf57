// The application from the keyboard: the number boxes' editing keys, every button reached
// with Tab, names and tool tips of the image buttons, the window's shortcuts and the help
// page's list of keys; and the question before closing loses frames that were not exported.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <set>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "app/number_box_keys.h"
#include "app/preferences.h"
#include "app/program_info.h"
#include "controls/digits_only.h"
#include "controls/VLImgBtn.h"
#include "desktop/message_box.h"
#include "main/capture.h"
#include "main/form_options.h"
#include "main/main_widgets.h"
#include "main/theme.h"
#include "main/unit_main.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {

QKeyEvent Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  return QKeyEvent(QEvent::KeyPress, key, mods, text);
}

class TRecordingCapture : public TFrameCapture {
 public:
  struct TPlayer : TCapturePlayer {
    QImage F;
    QImage CurrentFrame() override { return F; }
    bool HasVideo() override { return true; }  // a video is open, its picture not needed
    int64_t CurrentPTS() override { return 0; }
    void Pause() override {}
    void TogglePause() override {}
    void StepToNextFrame() override {}
  } Player;
  void SetCaptureButtonNormal(bool) override {}
  TCapturePlayer* CapturePlayer() override { return &Player; }
  void AppendToStrip(const QImage&) override {}
};

}  // namespace

TEST(NumberBoxKeys, DigitsEditingKeysAndShortcutsPass) {
  struct TCase {
    QKeyEvent K;
    QString Clipboard;
    bool Pass;
  };
  const TCase cases[] = {
      {Key(Qt::Key_5, {}, "5"), "", true},
      {Key(Qt::Key_A, {}, "a"), "", false},
      {Key(Qt::Key_Minus, {}, "-"), "", false},
      {Key(Qt::Key_Space, {}, " "), "", false},
      {Key(Qt::Key_Backspace, {}, "\b"), "", true},
      {Key(Qt::Key_Delete), "", true},
      {Key(Qt::Key_Left), "", true},
      {Key(Qt::Key_End, Qt::ShiftModifier), "", true},
      {Key(Qt::Key_Tab, {}, "\t"), "", true},
      {Key(Qt::Key_Backtab, Qt::ShiftModifier), "", true},
      {Key(Qt::Key_Return, {}, "\r"), "", true},
      {Key(Qt::Key_Enter, Qt::KeypadModifier, "\r"), "", true},
      {Key(Qt::Key_Escape, {}, "\x1b"), "", true},
      {Key(Qt::Key_A, Qt::ControlModifier, "\x01"), "", true},
      {Key(Qt::Key_C, Qt::ControlModifier, "\x03"), "", true},
      {Key(Qt::Key_X, Qt::ControlModifier, "\x18"), "", true},
      {Key(Qt::Key_Z, Qt::ControlModifier, "\x1a"), "", true},
      {Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "\x1a"), "", true},
      {Key(Qt::Key_V, Qt::ControlModifier, "\x16"), "0123", true},
      {Key(Qt::Key_V, Qt::ControlModifier, "\x16"), "12a", false},
      {Key(Qt::Key_V, Qt::ControlModifier, "\x16"), "", false},
      {Key(Qt::Key_Insert, Qt::ShiftModifier), "77", true},  // the other paste key
      {Key(Qt::Key_B, Qt::ControlModifier, "\x02"), "", false},
      {Key(1, {}, "\x01"), "", false},  // the control character alone, as old keyboards send it
  };
  for (const TCase& c : cases)
    EXPECT_EQ(NumberBoxKeyPasses(c.K, c.Clipboard), c.Pass) << c.K.key() << " " << c.K.modifiers().toInt();
}

TEST(NumberBoxKeys, OptionsBoxesEditLikeAnyTextBoxAndReturnPressesOK) {
  TRecordingCapture cap;
  TFormOptions dlg(nullptr, &cap);
  dlg.show();
  QApplication::setActiveWindow(&dlg);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  QLineEdit* e = dlg.Edit3;
  e->setFocus();
  ASSERT_EQ(e->text(), "1000");
  const int beeps = TDigitsOnly::Beeps();
  // Select all, then 500: 500 milliseconds, not 1050000.
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(e, "500");
  EXPECT_EQ(e->text(), "500");
  // Copy, cut, paste of digits, undo.
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "500");
  QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(e->text(), "");
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e->text(), "500500");
  QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e->text(), "500");
  EXPECT_EQ(TDigitsOnly::Beeps(), beeps);
  // Letters, typed or pasted, still beep and stay out.
  QGuiApplication::clipboard()->setText("9 s");
  QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClicks(e, "x");
  EXPECT_EQ(e->text(), "500");
  EXPECT_EQ(TDigitsOnly::Beeps(), beeps + 2);
  // The context menu's paste takes the same road as the shortcut's.
  e->paste();
  EXPECT_EQ(e->text(), "500");

  // Tab leaves the box without a beep; Return in a box presses OK.
  QTest::keyClick(e, Qt::Key_Tab);
  EXPECT_FALSE(e->hasFocus());
  EXPECT_EQ(TDigitsOnly::Beeps(), beeps + 2);
  dlg.RB2->setChecked(true);
  e->setFocus();
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_TRUE(cap.TimedCaptureOn());
  EXPECT_EQ(cap.TimerInterval(), 500);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
}

// ---- the main window, without a video ---------------------------------------------------

class MainKeyboard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Settings = new TSettings(TestHome() + "/.local/share/Morvane/kcp/kcp.dat", SettingsFileKey());
  }
  static void TearDownTestSuite() {
    delete Settings;
    Settings = nullptr;
  }
  void SetUp() override {
    ClearBoxes();
    TFormMain::PopupMenus = false;
    SetAskBeforeDiscardingFrames(true);
    TFormMain::AskDiscardFrames = [this](QWidget*, int count, bool* dontAskAgain) {
      Asked.push_back(count);
      *dontAskAgain = DontAskAgain;
      return Discard;
    };
    W = std::make_unique<TFormMain>();
    FormMain = W.get();
    W->show();
    QApplication::setActiveWindow(W.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(W.get()));
  }
  void TearDown() override {
    W.reset();
    FormMain = nullptr;
    SetAskBeforeDiscardingFrames(true);
  }
  void AddFrames(int n) {
    QImage f(32, 24, QImage::Format_RGB888);
    for (int i = 0; i < n; ++i) {
      f.fill(qRgb(i * 10, 0, 0));
      W->Thumbnails->AppendItem(f);
    }
  }
  std::unique_ptr<TFormMain> W;
  std::vector<int> Asked;
  bool Discard = false, DontAskAgain = false;
};

TEST_F(MainKeyboard, TabReachesEveryButtonAndEveryImageButtonHasANameAndATip) {
  const QList<TVLImgBtn*> buttons = W->findChildren<TVLImgBtn*>();
  ASSERT_EQ(buttons.size(), 16);
  // The keyboard starts on the strip, so Space plays; Tab then visits every enabled button.
  EXPECT_TRUE(W->Thumbnails->hasFocus());
  std::set<QWidget*> reached;
  for (int i = 0; i < 60; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    reached.insert(QApplication::focusWidget());
  }
  for (TVLImgBtn* b : buttons) {
    SCOPED_TRACE(b->objectName().toStdString());
    if (b->isEnabled()) {
      EXPECT_TRUE(reached.count(b));
    }
    EXPECT_FALSE(b->accessibleName().isEmpty());
    EXPECT_FALSE(b->toolTip().isEmpty());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), b->accessibleName());
  }
  EXPECT_EQ(W->BtnNext10->accessibleName(), "Capture Next 10 Frames");
  EXPECT_EQ(W->BtnSetWallpaper->toolTip(), "Set selected image to desktop wallpaper");

  // Return on the focused button clicks it; Space is the window's play and pause, which
  // without a video does nothing.
  W->BtnSingleCapture->setFocus(Qt::TabFocusReason);
  QTest::keyClick(W->BtnSingleCapture, Qt::Key_Space);
  EXPECT_TRUE(RecordedBoxes().empty());
  QTest::keyClick(W->BtnSingleCapture, Qt::Key_Return);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No frame was captured because no video is open.");
}

TEST_F(MainKeyboard, CtrlOOpensF1HelpsCtrlQQuits) {
  int chosen = 0;
  const auto choose = TFormMain::ChooseVideoFile;
  TFormMain::ChooseVideoFile = [&](QWidget*, const QString&) {
    ++chosen;
    return QString();
  };
  TShellOpenRecorder shell;
  OnlineHelpURL = "https://example.org/help";

  QTest::keyClick(W.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(RecordedBoxes().empty());
  QTest::keyClick(W.get(), Qt::Key_F1);
  EXPECT_EQ(shell.Opened, QStringList({"https://example.org/help"}));
  QTest::keyClick(W.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(W->isVisible());

  TFormMain::ChooseVideoFile = choose;
  OnlineHelpURL.clear();
}

TEST_F(MainKeyboard, HelpPageListsEveryKey) {
  QFile page(HelpPageResource());
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(page.readAll());
  text.remove(QRegularExpression("</?kbd>"));
  QStringList keys;
  for (const QAction* a : W->findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
  keys << "Tab" << "Shift+Tab" << "Enter" << "Esc";
  for (const char* k : {"Ctrl+O", "F1", "Ctrl+Q", "Space", "Del", "Ctrl+C", "Ctrl+V"})
    EXPECT_TRUE(keys.contains(k)) << k;
  for (const QString& k : keys) EXPECT_TRUE(text.contains("<td>" + k) || text.contains(", " + k)) << k.toStdString();
}

// ---- closing with frames that were not exported -------------------------------------------

TEST_F(MainKeyboard, ClosingAsksOnceBeforeUnexportedFramesAreLost) {
  // Nothing captured: no question.
  EXPECT_TRUE(W->close());
  EXPECT_TRUE(Asked.empty());

  SetUp();
  AddFrames(80);
  // "Cancel": the window stays, with its frames and its player.
  EXPECT_FALSE(W->close());
  EXPECT_EQ(Asked, std::vector<int>({80}));
  EXPECT_TRUE(W->isVisible());
  EXPECT_EQ(W->Thumbnails->ItemsCount(), 80);
  EXPECT_EQ(TFormMain::DiscardFramesQuestion(80), "Discard 80 captured frames?");

  // Exported frames are not counted, until they change again.
  W->Thumbnails->Model()->MarkExported(W->Thumbnails->Model()->ThumbsList().mid(0, 78));
  W->Thumbnails->Model()->Items(0)->Bitmap.fill(Qt::white);
  Asked.clear();
  EXPECT_FALSE(W->close());
  EXPECT_EQ(Asked, std::vector<int>({3}));

  // "Discard": the window closes, after one question.
  Discard = true;
  Asked.clear();
  EXPECT_TRUE(W->close());
  EXPECT_EQ(Asked, std::vector<int>({3}));
  EXPECT_FALSE(W->isVisible());
}

TEST_F(MainKeyboard, DoNotAskAgainThatCannotBeStoredIsSaid) {
  // A folder where the preferences file belongs: the choice cannot be written.
  QFile::remove(PreferencesFileName());
  ASSERT_TRUE(QDir().mkpath(PreferencesFileName()));
  AddFrames(2);
  DontAskAgain = true;
  EXPECT_FALSE(W->close());
  EXPECT_EQ(Asked.size(), 1u);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Warning);
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Warning");
  // The sentence names the file and the reason.
  const QString text = RecordedBoxes()[0].Text;
  EXPECT_TRUE(text.startsWith("The preferences file " + PreferencesFileName() + " could not be written: ")) << qPrintable(text);
  EXPECT_TRUE(text.endsWith('.')) << qPrintable(text);
  EXPECT_TRUE(W->isVisible());
  // Nothing was stored, so the question comes again.
  DontAskAgain = false;
  EXPECT_FALSE(W->close());
  EXPECT_EQ(Asked.size(), 2u);
  ASSERT_TRUE(QDir(PreferencesFileName()).removeRecursively());
}

TEST_F(MainKeyboard, DoNotAskAgainIsKeptBesideTheSettingsFile) {
  const QString dat = TestHome() + "/.local/share/Morvane/kcp/kcp.dat";
  QFile f(dat);
  const QByteArray before = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  f.close();
  AddFrames(2);
  DontAskAgain = true;  // ticked, and the close cancelled: the question is off all the same
  EXPECT_FALSE(W->close());
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_FALSE(AskBeforeDiscardingFrames());
  QFile ini(PreferencesFileName());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ini.readAll().contains("AskBeforeDiscardingFrames=false"));
  QFile after(dat);
  EXPECT_EQ(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), before);  // kcp.dat untouched
  EXPECT_EQ(QFileInfo(PreferencesFileName()).absolutePath(), QFileInfo(dat).absolutePath());

  // A new window (a new run) does not ask any more.
  W.reset();
  W = std::make_unique<TFormMain>();
  W->show();
  AddFrames(3);
  EXPECT_TRUE(W->close());
  EXPECT_EQ(Asked.size(), 1u);
}
