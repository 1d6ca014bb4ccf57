#include "main/theme.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>

#include "app/atomic_file.h"
#include "controls/desktop_look.h"
#include "main/capture.h"
#include "main/fonts.h"

static void InitMainResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(kc_main);
    return true;
  }();
  (void)done;
}

QString ThemeStyleSheet() {
  InitMainResources();
  QFile f(QStringLiteral(":/kcp/%1.qss").arg(QLatin1String(kThemeName)));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

namespace {
// The style the application started with (from -style, QT_STYLE_OVERRIDE or the platform
// theme), taken on the first call. QApplication deletes the style it owns when another
// takes its place, so while the skin's Fusion is in use this one is kept out of its hands.
QStyle*& StartStyle() {
  static QStyle* style = nullptr;
  return style;
}
}  // namespace

QStyle* DesktopStyle() { return StartStyle(); }

void InstallTheme(QApplication& app, bool desktopLook) {
  static const bool taken = [&app] {
    StartStyle() = app.style();
    return true;
  }();
  (void)taken;
  QStyle* user = StartStyle();
  SetUsesDesktopLook(desktopLook);
  if (desktopLook) {
    app.setStyleSheet(QString());
    if (user && app.style() != user) app.setStyle(user);  // the application owns it again
    app.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return;
  }
  if (user) user->setParent(nullptr);
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  app.setFont(BaseFont());
  app.setStyleSheet(ThemeStyleSheet());
}

QString HelpPageResource() {
  InitMainResources();
  return QStringLiteral(":/kcp/help/index.html");
}

QString WriteHelpPage(const QString& folder) {
  QFile src(HelpPageResource());
  if (!src.open(QIODevice::ReadOnly)) return {};
  const QString path = folder + QStringLiteral("help.html");
  TAtomicFile out(path);
  return out.Open() && out.Write(src.readAll()) && out.Commit() ? path : QString();
}
