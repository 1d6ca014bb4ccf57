// Every window of the window tour in German (LC_ALL=de_DE.UTF-8, on Xvfb with openbox):
// no text left in English, and every text fits its widget.
//
// A word is English when it is a word of the application's English texts (the sources of
// translations/kinoclip_de.ts) or of Qt's dialogs, and no German text of the translation
// uses it (so "Export", "Position", "Transparent" pass). Tokens that are file names,
// patterns, paths or addresses are names and pass, as do the few names below.
#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <map>

#include "support/testenv.h"
#include "support/virtual_desktop.h"
#include "window_tour_client.h"

namespace {

// Names that are the same in every language.
const char* const kNames[] = {"Kinoclip", "Tahoma", "DejaVu", "Sans", "Serif", "KB", "MB"};
// English words of Qt's own dialogs (the file dialog, message boxes) that the application's
// texts do not have.
const char* const kQtWords[] = {"look", "in", "directory", "detail", "list", "view", "parent", "back", "forward",
                                "new", "create", "type", "files", "modified", "date", "kind", "computer", "recent",
                                "places", "choose", "yes", "no", "apply", "close", "reset", "help", "show", "hidden"};

QStringList Words(const QString& text) {
  QStringList words;
  for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    // file names, patterns, paths, web and mail addresses: names
    if (token.contains(QRegularExpression(QStringLiteral("[./@*\\\\]\\S")))) continue;
    for (const QString& w : token.split(QRegularExpression(QStringLiteral("[^\\p{L}']+")), Qt::SkipEmptyParts))
      if (w.size() >= 2) words << w.toLower().remove(QLatin1Char('\''));
  }
  return words;
}

struct TVocabulary {
  QSet<QString> English, German;
};

TVocabulary ReadVocabulary(QString* error) {
  TVocabulary v;
  QFile f(QStringLiteral(KC_SOURCE_DIR "/translations/kinoclip_de.ts"));
  QDomDocument doc;
  if (!f.open(QIODevice::ReadOnly) || !doc.setContent(&f)) {
    *error = QStringLiteral("cannot read ") + f.fileName();
    return v;
  }
  const QDomNodeList messages = doc.elementsByTagName(QStringLiteral("message"));
  for (int i = 0; i < messages.size(); ++i) {
    const QDomElement m = messages.at(i).toElement();
    for (const QString& w : Words(m.firstChildElement(QStringLiteral("source")).text())) v.English.insert(w);
    for (const QString& w : Words(m.firstChildElement(QStringLiteral("translation")).text())) v.German.insert(w);
  }
  for (const char* w : kQtWords) v.English.insert(QString::fromLatin1(w));
  for (const char* n : kNames) v.German.insert(QString::fromLatin1(n).toLower());
  return v;
}

TEST(GermanOnX, EveryWindowSpeaksGermanAndEveryTextFits) {
  TVirtualDesktop desktop;
  QString why;
  if (!desktop.Start(&why)) GTEST_SKIP() << why.toStdString();
  QString error;
  const TVocabulary vocabulary = ReadVocabulary(&error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_GT(vocabulary.English.size(), 300);
  // The check itself: an English caption is caught, its German one and a name are not.
  const auto englishWords = [&](const QString& t) {
    QStringList found;
    for (const QString& w : Words(t))
      if (vocabulary.English.contains(w) && !vocabulary.German.contains(w)) found << w;
    return found;
  };
  ASSERT_EQ(englishWords(QStringLiteral("Capture Next 10 Frames")), QStringList({"capture", "next", "frames"}));
  ASSERT_TRUE(englishWords(QStringLiteral("Export als animiertes GIF: movie-0001.png")).isEmpty());

  const QString out = NewTestDir(QStringLiteral("tour-de"));
  QProcessEnvironment extra;
  extra.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
  extra.insert(QStringLiteral("KC_TOUR_TEXTS"), QStringLiteral("1"));
  const TTourRun run = RunWindowTour(out, desktop.Display, extra);
  ASSERT_TRUE(run.Ended) << "the tour hung or crashed: " << run.Err.toStdString();
  const QString& text = run.Out;
  ASSERT_TRUE(text.contains(QStringLiteral("TOUR done"))) << text.toStdString();

  std::map<QString, int> textsOf;
  int checked = 0;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() != 5 || f[0] != QLatin1String("TEXT")) continue;
    const QString& window = f[1];
    const QString& kind = f[2];
    const QString& shown = f[4];
    ++textsOf[window];
    ++checked;
    const QStringList english = englishWords(shown);
    EXPECT_TRUE(english.isEmpty()) << window.toStdString() << " " << kind.toStdString() << " \"" << shown.toStdString()
                                   << "\" is English (" << english.join(QLatin1Char(' ')).toStdString() << ")";
    EXPECT_FALSE(f[3].startsWith(QLatin1String("cut")))
        << window.toStdString() << " " << kind.toStdString() << " \"" << shown.toStdString() << "\" is cut (needs/has "
        << f[3].mid(4).toStdString() << "); pictures in " << out.toStdString();
  }
  for (const QString& window : TourWindowNames())
    EXPECT_GT(textsOf[window], 0) << "no text listed for " << window.toStdString();
  EXPECT_GT(checked, 300);
}

}  // namespace
