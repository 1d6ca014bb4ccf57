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
// The style's name as the application got it (from -style, QT_STYLE_OVERRIDE or the platform
// theme), taken on the first call, before the theme replaces the style.
QString& UserStyleName() {
  static QString name;
  return name;
}
}  // namespace

QString DesktopStyleName() { return UserStyleName(); }

void InstallTheme(QApplication& app, bool desktopLook) {
  static const bool taken = [&app] {
    if (QStyle* s = app.style()) UserStyleName() = s->name();
    return true;
  }();
  (void)taken;
  SetUsesDesktopLook(desktopLook);
  if (desktopLook) {
    app.setStyleSheet(QString());
    QStyle* current = app.style();
    if (!UserStyleName().isEmpty() && (!current || current->name().compare(UserStyleName(), Qt::CaseInsensitive) != 0))
      if (QStyle* user = QStyleFactory::create(UserStyleName())) app.setStyle(user);
    app.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return;
  }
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
