/*
 * Sets the wallpaper by turning a picture path and a style into the arguments of external tools
 * and judging success by their exit codes. SetDesktopWallpaper works out the desktop from the
 * environment, and SetDesktopWallpaperOn picks the helper for it, with feh as the last resort.
 * Each helper maps the style through styleIndex to its tool's own value and quotes the path as
 * that tool needs. Every command goes through run to one shared, replaceable runner, which blocks
 * the caller until the tool ends or times out.
 */
#include "desktop/wallpaper_commands.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QUrl>

namespace {

TCommandRunner& runner() {
  static TCommandRunner r = DefaultCommandRunner();
  return r;
}

// Exit code 0 is the only success for the callers; -1 stands for a tool that gave no exit code.
int run(const QString& program, const QStringList& args, QByteArray* output = nullptr) {
  return runner() ? runner()(program, args, output) : -1;
}

// A GVariant string literal: gsettings parses its value argument as GVariant text.
QString gvariantString(const QString& s) {
  QString t = s;
  // Backslashes are doubled first; done second, the step would also double those just put before
  // the quotes. For example it's becomes 'it\'s'.
  t.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A JavaScript string literal (JSON's quoting), so the path cannot change the script.
QString jsString(const QString& s) {
  const QByteArray j = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);  // ["..."]
  // Takes off the array's brackets, which are there because the text is made from a JSON array:
  // ["a"] is 5 bytes, and the 3 from index 1 are "a" with its quotes.
  return QString::fromUtf8(j.mid(1, j.size() - 2));
}

// GNOME, Cinnamon and Plasma get this form, with a space written as %20; MATE, XFCE and feh get
// the plain path.
QString fileUri(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// Gives the index into the three-entry tables of the helpers, in the order tile, centre, stretch.
// Any unknown style counts as centre, so the index stays within 0 to 2.
int styleIndex(int nStyle) { return nStyle == wsTile ? 0 : (nStyle == wsStretch ? 2 : 1); }

bool gsettingsWallpaper(const QString& schema, const QString& key, const QString& value, bool dark, int nStyle) {
  static const char* const kOptions[] = {"wallpaper", "centered", "stretched"};
  const QString gs = QStringLiteral("gsettings");
  if (run(gs, {QStringLiteral("set"), schema, key, gvariantString(value)}) != 0) return false;
  // The result is ignored: a schema without the dark key must not make the whole call fail.
  if (dark) run(gs, {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), gvariantString(value)});
  return run(gs, {QStringLiteral("set"), schema, QStringLiteral("picture-options"),
                  gvariantString(QLatin1String(kOptions[styleIndex(nStyle)]))}) == 0;
}

bool plasmaWallpaper(const QString& path, int nStyle) {
  // FillMode of the image wallpaper: 3 tiled, 6 centred, 0 stretched.
  static const int kFill[] = {3, 6, 0};
  const QString script = QStringLiteral(
                             "var all = desktops();\n"
                             "for (var i = 0; i < all.length; i++) {\n"
                             "  var d = all[i];\n"
                             "  d.wallpaperPlugin = \"org.kde.image\";\n"
                             "  d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                             "  d.writeConfig(\"Image\", %1);\n"
                             "  d.writeConfig(\"FillMode\", %2);\n"
                             "}\n")
                             .arg(jsString(fileUri(path)))
                             .arg(kFill[styleIndex(nStyle)]);
  // Without --print-reply dbus-send does not wait for an answer, so exit code 0 tells that the
  // message was sent, not how the script ended. The string: prefix is the type of the argument.
  return run(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--dest=org.kde.plasmashell"),
                                    QStringLiteral("--type=method_call"), QStringLiteral("/PlasmaShell"),
                                    QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script}) == 0;
}

bool xfceWallpaper(const QString& path, int nStyle) {
  // image-style: 1 centred, 2 tiled, 3 stretched.
  static const int kStyle[] = {2, 1, 3};
  const QString xq = QStringLiteral("xfconf-query");
  const QString channel = QStringLiteral("xfce4-desktop");
  QByteArray listing;
  // XFCE keeps one last-image property for each backdrop, so the channel is listed to find them
  // all. A failed listing returns false, which leads the caller to feh.
  if (run(xq, {QStringLiteral("-c"), channel, QStringLiteral("-l")}, &listing) != 0) return false;
  QStringList images;
  for (const QByteArray& line : listing.split('\n')) {
    const QString p = QString::fromUtf8(line.trimmed());
    if (p.startsWith(QLatin1String("/backdrop/")) && p.endsWith(QLatin1String("/last-image"))) images << p;
  }
  // A desktop that has never had a backdrop set lists none: set the first monitor's.
  if (images.isEmpty()) images << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
  bool set = true;
  for (const QString& image : images) {
    // Cuts the 11 characters of /last-image, leaving the backdrop's folder, where image-style lies
    // beside it.
    const QString base = image.left(image.size() - int(qstrlen("/last-image")));
    // The command stands before && set so that it still runs for the remaining backdrops after one
    // has failed; one failure makes the result false. With -n and -t the property is created if it
    // does not exist yet.
    set = run(xq, {QStringLiteral("-c"), channel, QStringLiteral("-p"), image, QStringLiteral("-n"), QStringLiteral("-t"),
             QStringLiteral("string"), QStringLiteral("-s"), path}) == 0 && set;
    run(xq, {QStringLiteral("-c"), channel, QStringLiteral("-p"), base + QStringLiteral("/image-style"), QStringLiteral("-n"),
             QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), QString::number(kStyle[styleIndex(nStyle)])});
  }
  return set;
}

bool fehWallpaper(const QString& path, int nStyle) {
  static const char* const kMode[] = {"--bg-tile", "--bg-center", "--bg-scale"};
  return run(QStringLiteral("feh"), {QLatin1String(kMode[styleIndex(nStyle)]), path}) == 0;
}

}  // namespace

// Compares without regard to case: "ubuntu:GNOME" passes over the unknown first entry and gives
// Gnome. An empty or wholly unknown list gives Other, for which feh alone is tried.
TDesktopKind DesktopKindOf(const QString& xdg) {
  for (const QString& part : xdg.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString d = part.trimmed().toUpper();
    if (d == QLatin1String("KDE")) return TDesktopKind::Plasma;
    if (d == QLatin1String("XFCE")) return TDesktopKind::Xfce;
    if (d == QLatin1String("X-CINNAMON") || d == QLatin1String("CINNAMON")) return TDesktopKind::Cinnamon;
    if (d == QLatin1String("MATE")) return TDesktopKind::Mate;
    if (d == QLatin1String("GNOME") || d == QLatin1String("GNOME-CLASSIC") || d == QLatin1String("GNOME-FLASHBACK") ||
        d == QLatin1String("UNITY") || d == QLatin1String("BUDGIE") || d == QLatin1String("BUDGIE-DESKTOP") ||
        d == QLatin1String("PANTHEON") || d == QLatin1String("COSMIC"))
      return TDesktopKind::Gnome;
  }
  return TDesktopKind::Other;
}

TCommandRunner DefaultCommandRunner() {
  return [](const QString& program, const QStringList& args, QByteArray* output) -> int {
    QProcess p;
    // When the output is wanted, error text is kept apart from it so that it cannot mix into the
    // parsed listing; otherwise the tool's errors go to this program's standard error.
    p.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p.start(program, args, QIODevice::ReadOnly);
    if (!p.waitForStarted(5000)) return -1;
    // A tool still running after 10 seconds is killed and counts as failed; the short second wait
    // lets it end before the QProcess is destroyed.
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished(1000);
      return -1;
    }
    if (output) *output = p.readAllStandardOutput();
    // A crashed tool has no meaningful exit code, so it gives -1 and cannot pass for success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  };
}

void SetWallpaperCommandRunner(TCommandRunner r) { runner() = r ? std::move(r) : DefaultCommandRunner(); }

bool SetDesktopWallpaperOn(TDesktopKind desktop, const QString& path0, int nStyle) {
  const QString path = QFileInfo(path0).absoluteFilePath();  // never taken for an option
  bool set = false;
  switch (desktop) {
    case TDesktopKind::Gnome:
      set = gsettingsWallpaper(QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"), fileUri(path), true, nStyle);
      break;
    case TDesktopKind::Cinnamon:
      set = gsettingsWallpaper(QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), fileUri(path), false, nStyle);
      break;
    case TDesktopKind::Mate:
      set = gsettingsWallpaper(QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), path, false, nStyle);
      break;
    case TDesktopKind::Plasma: set = plasmaWallpaper(path, nStyle); break;
    case TDesktopKind::Xfce: set = xfceWallpaper(path, nStyle); break;
    case TDesktopKind::Other: break;
  }
  // feh sets the root window's picture of any X11 desktop: the way of other desktops, and
  // the second try where the desktop's own tool is missing or refused.
  return set || fehWallpaper(path, nStyle);
}

bool SetDesktopWallpaper(const QString& path, int nStyle) {
  return SetDesktopWallpaperOn(DesktopKindOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP")), path, nStyle);
}
