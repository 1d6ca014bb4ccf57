#include "app/preferences.h"

#include <optional>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDir>

#include "app/atomic_file.h"
#include "app/folders.h"

namespace {

const QByteArray kSection = "MainWindow";
const QByteArray kAskDiscard = "AskBeforeDiscardingFrames";
const QByteArray kGIFSection = "SaveGIF";
const QByteArray kGIFQuality = "Quality";
const QByteArray kLookSection = "Appearance";
const QByteArray kDesktopLook = "UseDesktopLook";
const QByteArray kShotsSection = "Shots";
const QByteArray kShotThreshold = "Threshold";

// The file's lines when it is ours to read (a regular file within the size bound); none
// otherwise, so that the defaults apply.
QByteArrayList readLines(const QString& fileName) {
  QByteArray data;
  if (ReadRegularFile(fileName, kMaxPreferencesFileSize, &data) != TReadResult::Read || data.isEmpty()) return {};
  QByteArrayList lines = data.split('\n');
  if (lines.last().isEmpty()) lines.removeLast();  // the final line break
  return lines;
}

QByteArray sectionOf(const QByteArray& line) {
  const QByteArray t = line.trimmed();
  return t.startsWith('[') && t.endsWith(']') ? t.mid(1, t.size() - 2).trimmed() : QByteArray();
}

bool isSection(const QByteArray& line) { return !sectionOf(line).isEmpty(); }

// The index of key's line in section, or -1; *end is where the section's last entry ends.
qsizetype findKey(const QByteArrayList& lines, const QByteArray& section, const QByteArray& key, qsizetype* end = nullptr) {
  bool inSection = false;
  qsizetype found = -1;
  if (end) *end = -1;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (isSection(lines[i])) {
      inSection = sectionOf(lines[i]) == section;
      if (inSection && end) *end = i + 1;
      continue;
    }
    if (!inSection) continue;
    const QByteArray t = lines[i].trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#')) continue;
    if (end) *end = i + 1;
    const qsizetype eq = t.indexOf('=');
    if (eq > 0 && t.left(eq).trimmed() == key) found = i;
  }
  return found;
}

QByteArray valueOf(const QByteArray& line) {
  QByteArray v = line.mid(line.indexOf('=') + 1).trimmed();
  if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
  return v;
}

// The stored value of key in section, or none when the file or the key is not there.
std::optional<QByteArray> storedValue(const QString& fileName, const QByteArray& section, const QByteArray& key) {
  const QByteArrayList lines = readLines(fileName);
  const qsizetype at = findKey(lines, section, key);
  if (at < 0) return std::nullopt;
  return valueOf(lines[at]);
}

// Sets key in section to value and replaces the file whole; every other line stays as it is.
bool storeValue(const QString& fileName, const QByteArray& section, const QByteArray& key, const QByteArray& value,
                QString* error) {
  QByteArrayList lines = readLines(fileName);
  const QByteArray entry = key + '=' + value;
  qsizetype end = -1;
  const qsizetype at = findKey(lines, section, key, &end);
  if (at >= 0) {
    lines[at] = entry;
  } else if (end >= 0) {
    lines.insert(end, entry);
  } else {
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QByteArray();
    lines << '[' + section + ']' << entry;
  }
  TAtomicFile file(fileName, TAtomicFile::TOther::LeaveAlone);
  if (file.Open() && file.Write(lines.join('\n') + '\n') && file.Commit()) return true;
  if (error)
    *error = QCoreApplication::translate("Settings", "The preferences file %1 could not be written: %2.")
                 .arg(QDir::toNativeSeparators(fileName), file.ErrorString());
  return false;
}

}  // namespace

QString PreferencesFileName() { return KcpDataFolder() + QStringLiteral("preferences.ini"); }

int RemoveDataFolderLeftovers(const QString& folder) {
  const int removed = RemoveAbandonedLeftovers(folder);
  // Earlier versions wrote preferences.ini through a library that locked it with this file,
  // which stays (empty) when the program is killed at that moment.
  return removed + (RemoveAbandonedFile(folder + QStringLiteral("preferences.ini.lock")) ? 1 : 0);
}

bool AskBeforeDiscardingFrames(const QString& fileName) {
  const std::optional<QByteArray> stored = storedValue(fileName, kSection, kAskDiscard);
  if (!stored) return true;
  // As the file's earlier writer read it: anything but an empty text, "0" or "false" is true.
  const QByteArray v = stored->toLower();
  return !(v.isEmpty() || v == "0" || v == "false");
}

bool SetAskBeforeDiscardingFrames(bool ask, const QString& fileName) { return SetAskBeforeDiscardingFrames(ask, nullptr, fileName); }

bool SetAskBeforeDiscardingFrames(bool ask, QString* error, const QString& fileName) {
  return storeValue(fileName, kSection, kAskDiscard, ask ? "true" : "false", error);
}

int GIFQualityPreference(int fallback, const QString& fileName) {
  const std::optional<QByteArray> stored = storedValue(fileName, kGIFSection, kGIFQuality);
  if (!stored) return fallback;
  bool ok = false;
  const int q = stored->toInt(&ok);
  return ok && q >= 1 && q <= 100 ? q : fallback;
}

bool SetGIFQualityPreference(int quality, const QString& fileName) {
  return storeValue(fileName, kGIFSection, kGIFQuality, QByteArray::number(quality), nullptr);
}

bool UseDesktopLook(const QString& fileName) {
  const std::optional<QByteArray> stored = storedValue(fileName, kLookSection, kDesktopLook);
  if (!stored) return false;
  const QByteArray v = stored->toLower();
  return v == "true" || v == "1";
}

bool SetUseDesktopLook(bool on, QString* error, const QString& fileName) {
  return storeValue(fileName, kLookSection, kDesktopLook, on ? "true" : "false", error);
}

double ShotThresholdPreference(double fallback, const QString& fileName) {
  const std::optional<QByteArray> stored = storedValue(fileName, kShotsSection, kShotThreshold);
  if (!stored) return fallback;
  bool ok = false;
  const double t = stored->toDouble(&ok);
  return ok && t >= 0.01 && t <= 1 ? t : fallback;
}

bool SetShotThresholdPreference(double threshold, const QString& fileName) {
  return storeValue(fileName, kShotsSection, kShotThreshold, QByteArray::number(threshold, 'g', 4), nullptr);
}
