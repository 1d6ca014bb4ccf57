#include "main/theme.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include "app/atomic_file.h"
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

void InstallTheme(QApplication& app) {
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
