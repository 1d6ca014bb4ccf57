// The checks that every window's texts are readable and not cut (tests/main/window_checks.h).
#include "window_checks.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include <QFileDialog>
#include <QMessageBox>

#include "controls/VLImgBtn.h"
#include "controls/desktop_look.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_changed.h"
#include "editor/form_edit_kcp_wm.h"
#include "editor/watermark_panels.h"
#include "export/form_export_frames.h"
#include "export/save_gif.h"
#include "main/form_about.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/unit_main.h"
#include "export/save_thumb.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"
#include "support/widget_text.h"

// Turns one 0 to 255 channel into linear light from 0 to 1. Dark values take the straight branch:
// 10 / 255 = 0.0392 is divided by 12.92, while 11 already goes through the power curve.
static double Channel(int c) {
  const double s = c / 255.0;
  return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
static double Luminance(QColor c) { return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue()); }
// The order of the two colours does not matter, as the lighter one always goes on top. Black and
// white give 1.05 / 0.05 = 21 and equal colours give 1; the added 0.05 also keeps the divisor
// above zero.
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts exact pixel values, so the smoothed edges of letters scatter over many entries while a
// flat background gathers in one. A rectangle wholly outside the picture leaves nothing to count
// and yields black.
QColor MainColour(const QImage& img, QRect r) {
  r = r.intersected(img.rect());
  QHash<QRgb, int> n;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++n[img.pixel(x, y)];
  QRgb best = 0;
  // Starting below zero lets the first entry win; a tie goes to whichever colour the hash happens
  // to list first.
  int most = -1;
  for (auto it = n.cbegin(); it != n.cend(); ++it)
    if (it.value() > most) most = it.value(), best = it.key();
  return QColor::fromRgb(best);
}

// The background is read from a grabbed picture, but the text colour comes from the widget's
// palette, so a colour set while painting goes unnoticed. Failures are only recorded and the loop
// goes on; the window is left shown.
void CheckWindow(QWidget* win, const QString& name, bool widths) {
  SCOPED_TRACE(name.toStdString());
  win->show();
  QApplication::processEvents();
  for (bool enabled : {true, false}) {
    win->setEnabled(enabled);
    QApplication::processEvents();
    // RGB32 makes every pixel opaque, so equal colours fall under one key in MainColour.
    const QImage shot = win->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = shot.devicePixelRatio();
    int checked = 0;
    for (QWidget* w : win->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(win) || w->width() <= 0 || w->height() <= 0) continue;
      if (auto* b = qobject_cast<TVLImgBtn*>(w)) {
        // The style draws an image button's caption in its own colours: only its width.
        if (enabled && widths && UsesDesktopLook() && !b->Caption().isEmpty()) {
          EXPECT_GE(b->width(), b->sizeHint().width()) << "\"" << b->Caption().toStdString() << "\" is cut";
        }
        continue;
      }
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QRadioButton*>(w) && !qobject_cast<QCheckBox*>(w) &&
          !qobject_cast<QPushButton*>(w) && !qobject_cast<QLineEdit*>(w))
        continue;
      // Skips the inner parts of line edits and combo boxes, such as an editable combo box's own
      // line edit.
      if (qobject_cast<QLineEdit*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
      const QString text = WidgetText(w).trimmed();
      if (text.isEmpty()) continue;
      // The picture is in device pixels, widgets in logical ones: at a ratio of 2, a 100x30 widget
      // at (10, 20) becomes 200x60 at (20, 40).
      const QRect r(w->mapTo(win, QPoint(0, 0)) * dpr, w->size() * dpr);
      // inside the widget's own border, if it draws one
      const int in = qobject_cast<QLabel*>(w) ? 0 : qRound(3 * dpr);
      const QColor back = MainColour(shot, r.adjusted(in, in, -in, -in));
      // Asking for the Active group keeps the result independent of which window has the focus.
      // The widget's own state decides, so one that is disabled during the enabled pass is held to
      // 3.0 instead of 4.5.
      const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
      const QColor fore = w->palette().color(group, w->foregroundRole());
      const double need = w->isEnabled() ? 4.5 : 3.0;
      EXPECT_GE(Contrast(fore, back), need) << w->metaObject()->className() << " \"" << text.toStdString() << "\" ("
                                            << w->objectName().toStdString() << ") " << fore.name().toStdString() << " on "
                                            << back.name().toStdString() << (w->isEnabled() ? "" : ", disabled");
      if (enabled && widths) {
        EXPECT_GE(w->width(), NeededTextWidth(w)) << "\"" << text.toStdString() << "\" is cut";
      }
      ++checked;
    }
    // Without this, a window in which no text was found would pass unnoticed. Image buttons do not
    // count towards it.
    EXPECT_GT(checked, 0);
  }
  win->setEnabled(true);
}

void CheckMainWindowAndDialogs(TFormMain* main, const QStringList& widthsLeftOut) {
  // The name is both the label in failure messages and the key looked up in widthsLeftOut, so the
  // two spellings must match exactly.
  const auto check = [&](QWidget* w, const char* name) {
    CheckWindow(w, QString::fromLatin1(name), !widthsLeftOut.contains(QLatin1String(name)));
  };
  check(main, "main window");
  {
    TFormSettings d(main);
    check(&d, "Settings");
  }
  {
    TFormOptions d(main, main);
    check(&d, "Options");
  }
  {
    TFormAbout d(main);
    check(&d, "About");
  }
  {
    auto* d = new TFormExportFrames(main->Thumbnails->Model(), main);
    check(d, "Export captured frames");
    delete d;
  }
  {
    TFormSaveGIF d(main->Thumbnails->Model(), main);
    check(&d, "Save As GIF Image");
  }
  {
    auto* d = new TFormSaveThumb(main->Thumbnails->Model(), main);
    check(d, "contact sheet");
    delete d;
  }
  {
    QMessageBox box(QMessageBox::Information, "Information", "No Captured Frames Selected", QMessageBox::Ok, main);
    check(&box, "message box");
  }
  {
    QFileDialog d(main, "Select Images");
    // A native dialog would have no Qt child widgets for CheckWindow to find.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    check(&d, "file dialog");
  }
}

// Takes one editor through its states in turn, cancelling each watermark panel before opening the
// next. The strip must hold at least one frame, and a failed ASSERT ends the walk there.
void CheckEditorAndPanels(TFormMain* main, const QStringList& widthsLeftOut) {
  const auto check = [&](QWidget* w, const char* name) {
    CheckWindow(w, QString::fromLatin1(name), !widthsLeftOut.contains(QLatin1String(name)));
  };
  TFormEditKCP E(main);
  E.FormInit(main->Thumbnails->Items(0)->Bitmap(), 1, main->Thumbnails);
  check(&E, "editor");
  TWatermarkTools* tools = WatermarkToolsOf(&E);
  ASSERT_NE(tools, nullptr);
  E.BtnAddTextWM->click();
  ASSERT_TRUE(WaitFor([&] { return !E.PanelBtn->isVisible(); }));
  check(&E, "text watermark panel");
  tools->TextPanel->BtnTextWMCancel->click();
  // Waits for both halves of the swap, since the next step clicks a button on the returning panel.
  ASSERT_TRUE(WaitFor([&] { return E.PanelBtn->isVisible() && !E.PanelTextWM->isVisible(); }));
  E.BtnAddImgWM->click();
  ASSERT_TRUE(WaitFor([&] { return !E.PanelBtn->isVisible(); }));
  check(&E, "image watermark panel");
  tools->ImgPanel->BtnImgWMCancel->click();
  ASSERT_TRUE(WaitFor([&] { return E.PanelBtn->isVisible() && !E.PanelImgWM->isVisible(); }));
  // Declared after its parent E, the prompt is destroyed first; otherwise the editor would try to
  // delete an object that lives on the stack.
  TFormChanged prompt(&E);
  check(&prompt, "Save prompt");
  E.hide();
}
