// "Use the desktop's look": the preference that keeps the choice, the skin it replaces (style
// sheet, painted buttons and bars, the 8-point font) and what takes its place (the user's
// style, palette, icons and font), switched from the Settings dialog while the main window is
// open, and windows that still hold their texts with a larger desktop font and a dark palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <memory>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "app/preferences.h"
#include "controls/SkinArt.h"
#include "controls/VLImgBtn.h"
#include "controls/VLImgPanel.h"
#include "controls/desktop_look.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_wm.h"
#include "editor/watermark_panels.h"
#include "export/form_export_frames.h"
#include "export/save_gif.h"
#include "main/form_about.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/main_widgets.h"
#include "main/theme.h"
#include "main/unit_main.h"
#include "export/save_thumb.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"
#include "window_checks.h"

namespace {

QApplication& App() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

TEST(DesktopLookPreference, StoredValueAndDamagedOnes) {
  const QString dir = NewTestDir("look");
  struct Case {
    const char* content;  // nullptr: no file
    bool on;
  } cases[] = {
      {nullptr, false},
      {"[MainWindow]\nAskBeforeDiscardingFrames=false\n", false},  // an older file: off
      {"[Appearance]\nUseDesktopLook=true\n", true},
      {"[Appearance]\nUseDesktopLook = TRUE \n", true},
      {"[Appearance]\nUseDesktopLook=1\n", true},
      {"[Appearance]\nUseDesktopLook=\"true\"\n", true},
      {"[Appearance]\nUseDesktopLook=false\n", false},
      {"[Appearance]\nUseDesktopLook=yes please\n", false},
      {"[Appearance]\nUseDesktopLook=2\n", false},
      {"[Appearance]\nUseDesktopLook=\n", false},
      {"[Appearance]\nUseDesktopLook=tr\xff\x01ue\n", false},
      {"[MainWindow]\nUseDesktopLook=true\n", false},  // another section's key
      {"\x89PNG\r\n\x1a\n\x00\x00garbage", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString file = dir + QStringLiteral("/p%1.ini").arg(n++);
    if (c.content) WriteWholeFile(file, QByteArray(c.content));
    EXPECT_EQ(UseDesktopLook(file), c.on) << (c.content ? c.content : "(no file)");
  }
}

TEST(DesktopLookPreference, StoredBesideTheOtherPreferences) {
  const QString file = NewTestDir("look") + QStringLiteral("/preferences.ini");
  WriteWholeFile(file, "[MainWindow]\nAskBeforeDiscardingFrames=false\n\n[SaveGIF]\nQuality=40\n");
  QString why;
  ASSERT_TRUE(SetUseDesktopLook(true, &why, file)) << why.toStdString();
  EXPECT_TRUE(UseDesktopLook(file));
  EXPECT_FALSE(AskBeforeDiscardingFrames(file));
  EXPECT_EQ(GIFQualityPreference(75, file), 40);
  ASSERT_TRUE(SetUseDesktopLook(false, &why, file));
  EXPECT_FALSE(UseDesktopLook(file));
  EXPECT_EQ(GIFQualityPreference(75, file), 40);

  // A folder that does not exist: refused with the file named.
  const QString lost = NewTestDir("look") + QStringLiteral("/missing/preferences.ini");
  EXPECT_FALSE(SetUseDesktopLook(true, &why, lost));
  EXPECT_TRUE(why.contains(QStringLiteral("preferences.ini"))) << why.toStdString();
  EXPECT_FALSE(UseDesktopLook(lost));
}

QImage Picture(QSize size) {
  QImage img(size, QImage::Format_RGB888);
  img.fill(QColor(90, 120, 150));
  return img;
}

// The style the test application started with, before any look was put on it.
QStyle* gStartStyle = nullptr;

class LookOfWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!gStartStyle) gStartStyle = App().style();
    Settings = new TSettings(NewTestDir("look") + "/kcp.dat", SettingsFileKey());
  }
  static void TearDownTestSuite() {
    delete Settings;
    Settings = nullptr;
    InstallTheme(App(), false);
    App().setPalette(QPalette());
  }
  void MakeMainWindow() {
    M = std::make_unique<TFormMain>();
    FormMain = M.get();
    M->Thumbnails->SetFrameSizeAndThumbSize(720, 528);
    for (int i = 0; i < 3; ++i) M->Thumbnails->AppendItem(Picture({720, 528}));
    M->resize(900, 650);
    M->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    M.reset();
    FormMain = nullptr;
  }
  // Every image button of the main window.
  QList<TVLImgBtn*> Buttons() const { return M->findChildren<TVLImgBtn*>(); }
  std::unique_ptr<TFormMain> M;
};

TEST_F(LookOfWindows, SkinIsWhatANewUserSees) {
  // No preferences file: the skin, as it always was.
  EXPECT_FALSE(UseDesktopLook());
  InstallTheme(App(), UseDesktopLook());
  MakeMainWindow();
  EXPECT_FALSE(UsesDesktopLook());
  EXPECT_FALSE(App().styleSheet().isEmpty());
  EXPECT_STREQ(App().style()->metaObject()->className(), "QStyleSheetStyle");  // the sheet over Fusion
  EXPECT_EQ(QApplication::font().pointSize(), 8);
  EXPECT_EQ(M->font().pointSize(), 8);
  EXPECT_FALSE(M->PanelPlayerBtnCenter->Picture().isNull());
  EXPECT_EQ(M->PanelThumbnail->width(), 220);
  EXPECT_EQ(M->BtnSingleCapture->size(), QSize(149, 32));
}

TEST_F(LookOfWindows, DesktopLookDropsTheSkin) {
  InstallTheme(App(), true);
  MakeMainWindow();
  EXPECT_TRUE(UsesDesktopLook());
  EXPECT_TRUE(App().styleSheet().isEmpty());
  EXPECT_EQ(App().style(), gStartStyle);
  EXPECT_EQ(DesktopStyle(), gStartStyle);
  EXPECT_EQ(QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  EXPECT_EQ(M->font(), QApplication::font());
  EXPECT_EQ(M->LabelStatusbar->font().pointSizeF(), QApplication::font().pointSizeF());
  EXPECT_TRUE(M->PanelPlayerBtnCenter->Picture().isNull());
  EXPECT_TRUE(M->PanelPlayerBtnRight->Picture().isNull());
  for (TVLImgBtn* b : Buttons()) {
    SCOPED_TRACE(b->objectName().toStdString());
    // An icon (the theme's or the button's own symbol), and the caption where the skin's
    // picture had one; either way something that says what the button does.
    EXPECT_FALSE(b->Icon().isNull());
    if (!b->Caption().isEmpty()) {
      EXPECT_GE(b->width(), b->sizeHint().width());
      EXPECT_GE(b->height(), b->sizeHint().height());
    }
  }
  for (TVLImgBtn* b : {M->BtnSingleCapture, M->BtnNext10, M->BtnEdit, M->BtnExport, M->BtnSetWallpaper}) {
    EXPECT_FALSE(b->Caption().isEmpty());
    EXPECT_EQ(b->Caption(), TSkinArt::Caption(b->objectName()));
  }

  // The style draws the button: nothing of the skin's picture is left on it.
  const QImage drawn = M->BtnSingleCapture->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const qreal dpr = drawn.devicePixelRatio();
  const QImage skin = TSkinArt::Image(QStringLiteral("BtnSingleCapture"), dpr).copy(0, qRound(32 * dpr), drawn.width(), drawn.height());
  EXPECT_NE(drawn.convertToFormat(QImage::Format_RGB32), skin.convertToFormat(QImage::Format_RGB32));
}

TEST_F(LookOfWindows, SettingsSwitchesAtOnceAndKeepsTheChoice) {
  InstallTheme(App(), false);
  MakeMainWindow();
  const QSize skinButton = M->BtnSingleCapture->size();
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    TFormSettings d(M.get());
    EXPECT_EQ(d.CheckBoxDesktopLook->isChecked(), !on);
    emit d.LabelDesktopLook->clicked();  // the label ticks its check box
    EXPECT_EQ(d.CheckBoxDesktopLook->isChecked(), on);
    d.BtnOK->click();
    EXPECT_EQ(UsesDesktopLook(), on);
    EXPECT_EQ(UseDesktopLook(), on);  // stored: the next start takes it
    EXPECT_EQ(App().styleSheet().isEmpty(), on);
    if (on) {
      EXPECT_EQ(M->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    } else {
      EXPECT_EQ(M->font().pointSize(), 8);
    }
    EXPECT_EQ(M->PanelPlayerBtnCenter->Picture().isNull(), on);
    if (!on) {
      EXPECT_EQ(M->BtnSingleCapture->size(), skinButton);
    }
  }
  // Cancel changes nothing.
  TFormSettings d(M.get());
  d.CheckBoxDesktopLook->setChecked(true);
  d.BtnCancel->click();
  EXPECT_FALSE(UsesDesktopLook());
  EXPECT_FALSE(UseDesktopLook());
}

// The desktop's font at 11 points and a dark palette, as a desktop theme gives them: every
// text of every window reads against what it is drawn on, and fits its widget (the GIF
// dialog's check boxes and the text watermark's font styles included, which widen or stack
// to their texts).
TEST_F(LookOfWindows, LargerFontAndDarkPaletteHold) {
  InstallTheme(App(), true);
  QFont big = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  big.setPointSize(11);
  App().setFont(big);
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(45, 45, 48));
  dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
  dark.setColor(QPalette::Base, QColor(30, 30, 32));
  dark.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  dark.setColor(QPalette::Button, QColor(60, 60, 64));
  dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
  dark.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
  dark.setColor(QPalette::ToolTipBase, QColor(50, 50, 54));
  dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
  for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(QPalette::Disabled, r, QColor(175, 175, 175));
  App().setPalette(dark);
  MakeMainWindow();
  CheckMainWindowAndDialogs(M.get(), {});
  CheckEditorAndPanels(M.get(), {});
}

}  // namespace
