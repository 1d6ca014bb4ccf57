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
#include "strip/save_thumb.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"
#include "support/widget_text.h"

namespace {

double Channel(int c) {
  const double s = c / 255.0;
  return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
double Luminance(QColor c) { return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue()); }
// The WCAG contrast ratio of two colours, 1 to 21.
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Contrast, RatioFollowsTheFormula) {
  EXPECT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(Contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_NEAR(Contrast(QColor(0xf0, 0xf0, 0xf0), QColor(0xf0, 0xf0, 0xf0)), 1.0, 1e-9);
}

// The colour that covers most of the rectangle r of the picture: what the text sits on.
QColor MainColour(const QImage& img, QRect r) {
  r = r.intersected(img.rect());
  QHash<QRgb, int> n;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++n[img.pixel(x, y)];
  QRgb best = 0;
  int most = -1;
  for (auto it = n.cbegin(); it != n.cend(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return QColor::fromRgb(best);
}

// Checks every text of window win (shown): contrast against what it is drawn on, enabled
// and then disabled, and that its width holds it.
void CheckWindow(QWidget* win, const QString& name) {
  SCOPED_TRACE(name.toStdString());
  win->show();
  QApplication::processEvents();
  for (bool enabled : {true, false}) {
    win->setEnabled(enabled);
    QApplication::processEvents();
    const QImage shot = win->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = shot.devicePixelRatio();
    int checked = 0;
    for (QWidget* w : win->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(win) || w->width() <= 0 || w->height() <= 0) continue;
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w) &&
          !qobject_cast<QPushButton*>(w) && !qobject_cast<QLineEdit*>(w))
        continue;
      if (qobject_cast<QLineEdit*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
      const QString text = WidgetText(w).trimmed();
      if (text.isEmpty()) continue;
      const QRect r(w->mapTo(win, QPoint(0, 0)) * dpr, w->size() * dpr);
      // inside the widget's own border, if it draws one
      const int in = qobject_cast<QLabel*>(w) ? 0 : qRound(3 * dpr);
      const QColor back = MainColour(shot, r.adjusted(in, in, -in, -in));
      const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
      const QColor fore = w->palette().color(group, w->foregroundRole());
      const double need = w->isEnabled() ? 4.5 : 3.0;
      EXPECT_GE(Contrast(fore, back), need) << w->metaObject()->className() << " \"" << text.toStdString() << "\" ("
                                            << w->objectName().toStdString() << ") " << fore.name().toStdString() << " on "
                                            << back.name().toStdString() << (w->isEnabled() ? "" : ", disabled");
      if (enabled) {
        EXPECT_GE(w->width(), NeededTextWidth(w)) << "\"" << text.toStdString() << "\" is cut";
      }
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
  win->setEnabled(true);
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

TEST_F(ThemedWindows, MainWindowAndItsDialogs) {
  CheckWindow(M.get(), "main window");
  {
    TFormSettings d(M.get());
    CheckWindow(&d, "Settings");
  }
  {
    TFormOptions d(M.get(), M.get());
    CheckWindow(&d, "Options");
  }
  {
    TFormAbout d(M.get());
    CheckWindow(&d, "About");
  }
  {
    auto* d = new TFormExportFrames(M->Thumbnails->Model(), M.get());
    CheckWindow(d, "Export captured frames");
    delete d;
  }
  {
    TFormSaveGIF d(M->Thumbnails->Model(), M.get());
    CheckWindow(&d, "Save As GIF Image");
  }
  {
    auto* d = new TFormSaveThumb(M->Thumbnails, M.get());
    CheckWindow(d, "contact sheet");
    delete d;
  }
  {
    QMessageBox box(QMessageBox::Information, "Information", "No Captured Frames Selected", QMessageBox::Ok, M.get());
    CheckWindow(&box, "message box");
  }
  {
    QFileDialog d(M.get(), "Select Images");
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    CheckWindow(&d, "file dialog");
  }
}

TEST_F(ThemedWindows, EditorAndItsPanels) {
  TFormEditKCP E(M.get());
  E.FormInit(M->Thumbnails->Items(0)->Bitmap(), 1, M->Thumbnails);
  CheckWindow(&E, "editor");
  TWatermarkTools* tools = WatermarkToolsOf(&E);
  ASSERT_NE(tools, nullptr);
  E.BtnAddTextWM->click();
  ASSERT_TRUE(WaitFor([&] { return !E.PanelBtn->isVisible(); }));
  CheckWindow(&E, "text watermark panel");
  tools->TextPanel->BtnTextWMCancel->click();
  ASSERT_TRUE(WaitFor([&] { return E.PanelBtn->isVisible() && !E.PanelTextWM->isVisible(); }));
  E.BtnAddImgWM->click();
  ASSERT_TRUE(WaitFor([&] { return !E.PanelBtn->isVisible(); }));
  CheckWindow(&E, "image watermark panel");
  tools->ImgPanel->BtnImgWMCancel->click();
  ASSERT_TRUE(WaitFor([&] { return E.PanelBtn->isVisible() && !E.PanelImgWM->isVisible(); }));
  TFormChanged prompt(&E);
  CheckWindow(&prompt, "Save prompt");
  E.hide();
}

}  // namespace
