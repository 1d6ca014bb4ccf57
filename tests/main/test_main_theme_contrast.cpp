// Readable texts under the "kcp" theme: every label, radio button, check box, button and
// edit box of every window has a contrast ratio of at least 4.5:1 (WCAG AA) between the
// colour the applied style gives its text and what it is drawn on, and at least 3:1 when
// disabled; and no text is cut by the width it was given.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <functional>
#include <memory>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "controls/SkinArt.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_changed.h"
#include "editor/form_edit_kcp_wm.h"
#include "editor/watermark_panels.h"
#include "export/form_export_frames.h"
#include "export/save_gif.h"
#include "main/form_about.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/theme.h"
#include "main/unit_main.h"
#include "export/save_thumb.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"
#include "window_checks.h"

namespace {

TEST(Contrast, RatioFollowsTheFormula) {
  EXPECT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(Contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_NEAR(Contrast(QColor(0xf0, 0xf0, 0xf0), QColor(0xf0, 0xf0, 0xf0)), 1.0, 1e-9);
}

// The painted buttons with captions: in each state row (disabled, normal, hovered, pressed)
// the ink that contrasts most with the face, against the face (the row's main colour).
TEST(Contrast, PaintedButtonCaptions) {
  for (const char* name : {"BtnSingleCapture", "BtnStopCapture", "BtnCustomCapture", "BtnNext10", "BtnNext50", "BtnEdit",
                           "BtnExport", "BtnSetWallpaper"}) {
    const QImage img = TSkinArt::Image(QString::fromLatin1(name), 2.0).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull()) << name;
    const int rowH = img.height() / 4;
    for (int state = 0; state < 4; ++state) {
      const QRect row(4, state * rowH + 4, img.width() - 8, rowH - 8);  // inside the rounded border
      const QColor face = MainColour(img, row);
      double best = 1;
      for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) best = std::max(best, Contrast(face, QColor::fromRgb(img.pixel(x, y))));
      EXPECT_GE(best, state == 0 ? 3.0 : 4.5) << name << " state " << state << " face " << face.name().toStdString();
    }
  }
}

QImage Picture(QSize size) {
  QImage img(size, QImage::Format_RGB888);
  img.fill(QColor(90, 120, 150));
  return img;
}

class ThemedWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallTheme(*static_cast<QApplication*>(QCoreApplication::instance()));
    Settings = new TSettings(NewTestDir("contrast") + "/kcp.dat", SettingsFileKey());
  }
  static void TearDownTestSuite() {
    delete Settings;
    Settings = nullptr;
  }
  void SetUp() override {
    M = std::make_unique<TFormMain>();
    FormMain = M.get();
    M->Thumbnails->SetFrameSizeAndThumbSize(720, 528);
    for (int i = 0; i < 3; ++i) M->Thumbnails->AppendItem(Picture({720, 528}));
    M->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    M.reset();
    FormMain = nullptr;
  }
  std::unique_ptr<TFormMain> M;
};

TEST_F(ThemedWindows, MainWindowAndItsDialogs) { CheckMainWindowAndDialogs(M.get()); }

TEST_F(ThemedWindows, EditorAndItsPanels) { CheckEditorAndPanels(M.get()); }

}  // namespace
