// The window tour: starts the application's windows as the user meets them, on the X server
// named by DISPLAY (under a window manager), opens every window and menu in turn, takes
// each one as the X server shows it (ImageMagick's import of the root window, not Qt's own
// drawing) and says for each whether it came out blank.
//
//   kc_window_tour OUTPUT_FOLDER [LARGE_PICTURE]
//
// With LARGE_PICTURE (a frame larger than the editor's room) the tour ends with the editor
// scrolled on it and the contact-sheet dialog with "Fit all frames" on.
// Writes OUTPUT_FOLDER/NN-name.png for every window and prints one line per window:
//   WINDOW name ok|blank detail
// then "TOUR done". The exit code is 0 when the tour ran to its end (blank windows included).
// The windows speak the system's language (LANG, LC_ALL). With KC_TOUR_TEXTS=1 it also
// prints every text each window shows (PrintTexts).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <QGuiApplication>
#include <xcb/xcb.h>
#include <cstdlib>
#include <cstdio>
#include <functional>

#include "app/folders.h"
#include "app/keys.h"
#include "desktop/message_box.h"
#include "startup/KcApplication.h"
#include "app/kcp_common.h"
#include "app/translations.h"
#include "window_tour_texts.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_wm.h"
#include "editor/watermark_panels.h"
#include "export/save_gif.h"
#include "main/form_options.h"
#include "main/theme.h"
#include "main/unit_main.h"
#include "export/save_thumb.h"
#include "strip/thumbnails.h"

namespace {

QString gOut;
int gShot = 0;
int gBlank = 0;

bool WaitUntil(const std::function<bool()>& cond, int limitMs = 15000) {
  QElapsedTimer t;
  t.start();
  while (!cond()) {
    if (t.elapsed() > limitMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The screen as the X server holds it.
QImage GrabScreen() {
  const QString file = gOut + QStringLiteral("/screen.png");
  QFile::remove(file);
  QProcess p;
  p.start(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"), file});
  // import waits on the X server only; the application's own events may wait meanwhile.
  if (!p.waitForFinished(30000)) return {};
  return QImage(file);
}

// A window is blank when one colour covers nearly all of it: nothing but its background
// (or black) was put on the screen.
bool Blank(const QImage& img, QString* detail) {
  if (img.isNull() || img.width() < 4 || img.height() < 4) {
    *detail = QStringLiteral("nothing grabbed");
    return true;
  }
  QHash<QRgb, int> count;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ++count[img.pixel(x, y) | 0xff000000u];
  QRgb top = 0;
  int most = 0;
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    if (it.value() > most) most = it.value(), top = it.key();
  const double share = double(most) / (double(img.width()) * img.height());
  *detail = QStringLiteral("%1x%2 colours=%3 main=#%4 share=%5")
                .arg(img.width())
                .arg(img.height())
                .arg(count.size())
                .arg(top & 0xffffff, 6, 16, QLatin1Char('0'))
                .arg(share, 0, 'f', 4);
  return share > 0.995 || count.size() < 3;
}

// Returns once the X server holds w as it is drawn now: its window exposed (mapped, by the
// window manager for a managed one), painted once more in full, and a round trip to the
// server made, which every request sent before it (the picture's) has been carried out by.
void ShownOnServer(QWidget* w) {
  QWidget* top = w->window();
  WaitUntil([&] { return top->windowHandle() && top->windowHandle()->isExposed(); });
  QApplication::processEvents();  // layouts and updates asked for until now
  top->repaint();
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    xcb_connection_t* c = x11->connection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
}

// Takes the window w as the X server shows it and reports it.
// On a busy machine the window manager may still be placing a window (or the server still
// drawing it) after the round trip, so a blank picture is taken again until the window shows
// drawn or ten seconds have passed; a window that is never drawn still counts as blank.
void Shoot(QWidget* w, const QString& name) {
  QImage img;
  QString detail;
  bool blank = true;
  QElapsedTimer since;
  since.start();
  do {
    if (!img.isNull()) QApplication::processEvents(QEventLoop::AllEvents, 100);
    ShownOnServer(w);
    const QImage screen = GrabScreen();
    const qreal dpr = w->devicePixelRatioF();
    const QRect logical(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QRect device(QPoint(qRound(logical.x() * dpr), qRound(logical.y() * dpr)),
                       QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr)));
    img = screen.copy(device.intersected(screen.rect()));
    blank = Blank(img, &detail);
  } while (blank && since.elapsed() < 10000);
  if (blank) ++gBlank;
  img.save(QStringLiteral("%1/%2-%3.png").arg(gOut).arg(++gShot, 2, 10, QLatin1Char('0')).arg(name));
  std::printf("WINDOW %s %s %s\n", qPrintable(name), blank ? "blank" : "ok", qPrintable(detail));
  if (qEnvironmentVariableIntValue("KC_TOUR_TEXTS") == 1) PrintTexts(w, name);
  std::fflush(stdout);
}

QSet<QWidget*> VisibleTops() {
  QSet<QWidget*> s;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) s.insert(w);
  return s;
}

QWidget* NewTop(const QSet<QWidget*>& before) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !before.contains(w) && w->windowHandle() && w->windowHandle()->isExposed()) return w;
  return nullptr;
}

void Close(QWidget* w) {
  if (auto* m = qobject_cast<QMenu*>(w)) m->hide();
  else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  else w->close();
}

// Runs open (which may run a modal loop of its own), takes the window it brings up, runs
// inside on it (further windows opened from this one), and closes it.
void Visit(const QString& name, const std::function<void()>& open, const std::function<void(QWidget*)>& inside = {}) {
  const QSet<QWidget*> before = VisibleTops();
  bool done = false;
  QTimer::singleShot(0, qApp, [&] {
    QWidget* w = nullptr;
    if (!WaitUntil([&] { return (w = NewTop(before)) != nullptr; })) {
      std::printf("WINDOW %s blank never shown\n", qPrintable(name));
      ++gBlank;
    } else {
      w->raise();
      w->activateWindow();
      Shoot(w, name);
      if (inside) inside(w);
      Close(w);
    }
    done = true;
  });
  open();
  WaitUntil([&] { return done; }, 60000);
  QApplication::processEvents();  // what closing the window posted
}

QImage Picture(int n, QSize size) {
  QImage img(size, QImage::Format_RGB888);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      img.setPixel(x, y, qRgb((x * 255 / size.width() + n * 40) & 255, (y * 255 / size.height()) & 255, (n * 70) & 255));
  return img;
}

void MainWindowTour(TFormMain* M, const QString& round) {
  auto tag = [&](const char* s) { return round + QLatin1Char('-') + QLatin1String(s); };
  TFormMain::PopupMenus = true;
  Visit(tag("export-menu"), [&] { M->BtnExportClick(); });
  Visit(tag("wallpaper-menu"), [&] { M->BtnSetWallpaperClick(); });
  Visit(tag("settings"), [&] { M->BtnSettingsClick(); });
  Visit(tag("options"), [&] {  // the dialog itself: Custom Capture opens it only with a video
    TFormOptions dlg(M, M);
    dlg.exec();
  });
  Visit(tag("about"), [&] { M->BtnAboutClick(); });
  Visit(tag("open-video"), [&] { TFormMain::ChooseVideoFile(M, QDir::homePath()); });
  Visit(tag("export-frames"), [&] { M->CustomItem4Click(); }, [&](QWidget* d) {
    // the format list opened
    if (auto* cb = d->findChild<QComboBox*>()) {
      cb->showPopup();
      if (QWidget* pop = cb->view() ? cb->view()->window() : nullptr) Shoot(pop, tag("export-frames-formats"));
      cb->hidePopup();
    }
  });
  Visit(tag("save-gif"), [&] { M->CustomItem5Click(); }, [&](QWidget* d) {
    auto* gif = qobject_cast<TFormSaveGIF*>(d);
    if (gif && gif->AskComplete) Visit(tag("gif-complete-box"), [&] { gif->AskComplete(); });
  });
  Visit(tag("contact-sheet"), [&] { M->CustomItem6Click(); });
  Visit(tag("select-images"), [&] { M->Thumbnails->InsertExternalImages(); });
  Visit(tag("strip-menu"), [&] {
    TThumbItem* tile = M->Thumbnails->Items(0);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), tile->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(tile, &e);
  });
  Visit(tag("info-box"), [&] { InfoBox(M, QCoreApplication::translate("TFormEditKCP", "No Captured Frames Selected")); });
}

void EditorTour(TFormMain* M) {
  Visit(QStringLiteral("editor"), [&] { OpenFrameEditor(M->Thumbnails, 1, M); }, [&](QWidget* w) {
    auto* E = qobject_cast<TFormEditKCP*>(w);
    if (!E) return;
    Visit(QStringLiteral("editor-percent-menu"), [&] { E->BtnResize_1Click(); });
    E->BtnCropClick();
    Visit(QStringLiteral("editor-crop-menu"), [&] {
      if (QMenu* m = E->Image1MouseDown(Qt::RightButton)) m->popup(E->Image1->mapToGlobal(E->Image1->rect().center()));
    });
    E->EndCropMode();
    E->BtnResizeClick();
    Visit(QStringLiteral("editor-resize-menu"), [&] {
      if (QMenu* m = E->Image1MouseDown(Qt::RightButton)) m->popup(E->Image1->mapToGlobal(E->Image1->rect().center()));
    });
    E->ImageResizeClick();
    E->BtnAddTextWM->click();
    WaitUntil([&] { return !E->PanelBtn->isVisible(); });
    Shoot(E, QStringLiteral("editor-text-watermark"));
    if (auto* tools = WatermarkToolsOf(E)) {
      tools->TextPanel->BtnTextWMOK->click();  // one recorded action: closing asks
      WaitUntil([&] { return E->PanelBtn->isVisible() && !E->PanelTextWM->isVisible(); });
      E->BtnAddImgWM->click();
      WaitUntil([&] { return !E->PanelBtn->isVisible(); });
      Shoot(E, QStringLiteral("editor-image-watermark"));
      Visit(QStringLiteral("editor-watermark-file"), [&] { tools->ImgPanel->BtnOpenImgFile->click(); });
      tools->ImgPanel->BtnImgWMCancel->click();
      WaitUntil([&] { return E->PanelBtn->isVisible() && !E->PanelImgWM->isVisible(); });
    }
    Visit(QStringLiteral("editor-save-prompt"), [&] { E->close(); });
  });
}

// A frame larger than the editor's room (given as a picture file): the editor scrolled
// half way, and the contact-sheet dialog with "Fit all frames" on.
void LargeFrameTour(TFormMain* M, const QString& pictureFile) {
  const QImage large(pictureFile);
  if (large.isNull()) {
    std::printf("WINDOW editor-large-frame blank cannot read %s\n", qPrintable(pictureFile));
    ++gBlank;
    return;
  }
  M->Thumbnails->AppendItem(large.convertToFormat(QImage::Format_RGB888));
  const int index = M->Thumbnails->ItemsCount();
  Visit(QStringLiteral("editor-large-frame"), [&] { OpenFrameEditor(M->Thumbnails, index, M); }, [&](QWidget* w) {
    auto* E = qobject_cast<TFormEditKCP*>(w);
    if (!E) return;
    for (QScrollBar* bar : {E->ImageScroll->horizontalScrollBar(), E->ImageScroll->verticalScrollBar()})
      bar->setValue(bar->maximum() / 2);
    E->BtnCropClick();
    Shoot(E, QStringLiteral("editor-large-frame-crop"));
    E->EndCropMode();
  });
  Visit(QStringLiteral("contact-sheet-fit-all"), [&] { M->CustomItem6Click(); }, [&](QWidget* d) {
    if (auto* sheet = qobject_cast<TFormSaveThumb*>(d)) {
      sheet->CheckBoxFitAll->setChecked(true);
      sheet->TeEdit_columns->setText(QStringLiteral("3"));
      Shoot(sheet, QStringLiteral("contact-sheet-fit-all-on"));
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kc_window_tour OUTPUT_FOLDER [LARGE_PICTURE]\n");
    return 2;
  }
  TKcApplication app(argc, argv);
  InstallTranslations(QLocale::system(), {QStringLiteral(KC_TRANSLATIONS_DIR)});
  gOut = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOut);
  InstallQtMessageBoxes();
  Settings = new TSettings(KcpDataFolder() + QStringLiteral("kcp.dat"), SettingsFileKey());
  QApplication::setApplicationName(QStringLiteral("Kinoclip"));
  InstallTheme(app);
  auto* M = new TFormMain;
  FormMain = M;
  M->show();
  if (!WaitUntil([&] { return M->windowHandle() && M->windowHandle()->isExposed(); })) {
    std::printf("WINDOW main blank never shown\n");
    return 0;
  }
  const QSize frame(720, 528);
  M->Thumbnails->SetFrameSizeAndThumbSize(frame.width(), frame.height());
  for (int n = 0; n < 6; ++n) M->Thumbnails->AppendItem(Picture(n, frame));
  M->Thumbnails->SetSelect(M->Thumbnails->Items(0), true);
  Shoot(M, QStringLiteral("main"));

  MainWindowTour(M, QStringLiteral("before"));
  EditorTour(M);
  Shoot(M, QStringLiteral("main-after-editor"));
  MainWindowTour(M, QStringLiteral("after"));
  if (argc > 2) LargeFrameTour(M, QString::fromLocal8Bit(argv[2]));

  std::printf("TOUR done blank=%d\n", gBlank);
  std::fflush(stdout);
  delete M;
  delete Settings;
  Settings = nullptr;
  return 0;
}
