/*
 * Turns a settings object's properties into an enciphered file and back. Both directions go
 * through Properties(), whose entries point at the object's own fields, so reading writes straight
 * into them. Writing builds the plain stream, enciphers it, appends its sealed length and replaces
 * the file in one step. Reading undoes this in reverse order, and a KcError on the way leads to
 * the default values.
 */
#include "app/CustomSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/atomic_file.h"
#include "app/crypto.h"
#include "app/errors.h"
#include "app/folders.h"
#include "app/keys.h"
#include "app/program_info.h"
#include "desktop/message_box.h"

namespace {

// SettingsStream puts one of these tags before each value and ReadSettingsStream chooses the
// decoding by it. The numbers are part of the file format: changing one makes existing files
// unreadable.
enum : uint8_t {
  vaNull = 0, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaFalse = 8, vaTrue = 9,
  vaLString = 12, vaWString = 18, vaUTF8String = 20
};

// Reads forward through a byte array and throws KcError instead of passing its end. It holds a
// reference, so the array must outlive the reader.
class StreamReader {
 public:
  explicit StreamReader(const QByteArray& d) : d_(d) {}
  uint8_t byte() { need(1); return uint8_t(d_[pos_++]); }
  QByteArray bytes(qint64 n) {
    // Lengths come from signed fields of the file. A negative one would pass need() and move the
    // position backwards, so it is refused first.
    if (n < 0) fail();
    need(n);
    QByteArray b = d_.mid(pos_, n);
    pos_ += n;
    return b;
  }
  // Reads a little-endian signed number of 1 to 8 bytes. The value is moved to the top of 64 bits
  // and back so that its sign bit spreads: the single byte FE becomes FE shifted left by 56, then
  // -2.
  int64_t sint(int size) {
    QByteArray b = bytes(size);
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[i]);
    // sign-extend
    int shift = 64 - 8 * size;
    return int64_t(v << shift) >> shift;
  }
  [[noreturn]] static void fail() { throw KcError(QStringLiteral("The settings stream is damaged.")); }

 private:
  void need(qint64 n) { if (pos_ + n > d_.size()) fail(); }
  const QByteArray& d_;
  qint64 pos_ = 0;
};

// The contents of the settings file, read only when it is a regular file of at most
// kMaxSettingsFileSize bytes. Links, FIFOs and devices are never followed or read, and
// nothing here can block. Throws KcError otherwise.
QByteArray readSettingsFile(const QString& fileName) {
  QByteArray data;
  if (ReadRegularFile(fileName, kMaxSettingsFileSize, &data) != TReadResult::Read)
    throw KcError(QStringLiteral("The settings file is not one of ours."));
  return data;
}

// Low byte first, the order sint expects. The unsigned cast keeps the two's complement bits, so -2
// in one byte is FE.
void putInt(QByteArray& s, int64_t v, int size) {
  for (int i = 0; i < size; ++i) s.append(char((uint64_t(v) >> (8 * i)) & 0xFF));
}

// The length has a single byte, so a name may take at most 255 bytes. A property's name must not
// be empty either, because the reader takes a zero length as the end of the properties.
void putShortName(QByteArray& s, const QByteArray& name) {
  s.append(char(uint8_t(name.size())));
  s.append(name);
}

}  // namespace

// Nothing is read here: the defaults and the property list are pure virtual and can be used only
// once the subclass is being constructed, hence the separate Initialize.
TCustomSettings::TCustomSettings(const QString& settingsFileName, const TAESKey256& key)
    : FSettingsFileName(settingsFileName), FAESKey(key), FVersion(GetVersionText(GetProgramFile())) {}

void TCustomSettings::Initialize() {
  if (QFileInfo::exists(FSettingsFileName))
    ReadSettingsFromFile();
  else
    ReadSettingsDefaultValue();
}

QByteArray TCustomSettings::SettingsStream() {
  QByteArray s("TPF0");
  putShortName(s, ClassName().toLatin1());
  putShortName(s, QByteArray());
  for (const TPropertyInfo& p : Properties()) {
    switch (p.Kind) {
      case TPropertyInfo::Integer: {
        putShortName(s, p.Name.toUtf8());
        // The smallest size that holds the value is used: 100 takes one byte, 200 takes two (C8
        // 00) and 40000 takes four.
        int32_t v = *p.Int;
        if (v >= -128 && v <= 127) { s.append(char(vaInt8)); putInt(s, v, 1); }
        else if (v >= -32768 && v <= 32767) { s.append(char(vaInt16)); putInt(s, v, 2); }
        else { s.append(char(vaInt32)); putInt(s, v, 4); }
        break;
      }
      case TPropertyInfo::Text: {
        const QString& t = *p.Str;
        // On reading, a text that is absent leaves its field as it stood.
        if (t.isEmpty()) break;  // empty texts are not stored
        putShortName(s, p.Name.toUtf8());
        const QByteArray u8 = t.toUtf8();
        const qint64 n = t.size();
        // UTF-8 is used only where it is shorter than UTF-16, with n counted in 16-bit units.
        // "abc" has 3 bytes against 6 and goes out as vaString; "né" has 3 against 4 and becomes
        // vaUTF8String; "é" alone has 2 against 2 and is stored wide.
        if (u8.size() < 2 * n) {
          bool high = false;
          for (char c : u8) high |= uint8_t(c) >= 128;
          if (high) { s.append(char(vaUTF8String)); putInt(s, u8.size(), 4); }
          else if (u8.size() > 255) { s.append(char(vaLString)); putInt(s, u8.size(), 4); }
          else { s.append(char(vaString)); putInt(s, u8.size(), 1); }
          s.append(u8);
        } else {
          s.append(char(vaWString));
          // The count is in 16-bit units, not bytes; the reader doubles it.
          putInt(s, n, 4);
          for (QChar c : t) putInt(s, c.unicode(), 2);
        }
        break;
      }
      case TPropertyInfo::Boolean:
        putShortName(s, p.Name.toUtf8());
        s.append(char(*p.Bool ? vaTrue : vaFalse));
        break;
    }
  }
  s.append(char(vaNull));  // end of the properties
  s.append(char(vaNull));  // end of the (empty) list of owned objects
  return s;
}

void TCustomSettings::ReadSettingsStream(const QByteArray& plain) {
  StreamReader r(plain);
  if (r.bytes(4) != "TPF0") StreamReader::fail();
  r.bytes(r.byte());  // class name
  r.bytes(r.byte());  // object name
  // The list needs a name of its own because prop points into it during the loop.
  const QList<TPropertyInfo> props = Properties();
  for (;;) {
    const uint8_t n = r.byte();
    if (n == 0) break;
    const QString name = QString::fromUtf8(r.bytes(n));
    const TPropertyInfo* prop = nullptr;
    for (const auto& p : props)
      if (p.Name.compare(name, Qt::CaseInsensitive) == 0) prop = &p;
    // One unknown name rejects the whole stream. Renaming or removing a property therefore makes
    // ReadSettingsFromFile fall back to the defaults for files written before.
    if (!prop) StreamReader::fail();
    const uint8_t type = r.byte();
    switch (prop->Kind) {
      case TPropertyInfo::Integer:
        if (type == vaInt8) *prop->Int = int32_t(r.sint(1));
        else if (type == vaInt16) *prop->Int = int32_t(r.sint(2));
        else if (type == vaInt32) *prop->Int = int32_t(r.sint(4));
        else StreamReader::fail();
        break;
      case TPropertyInfo::Text:
        if (type == vaString) *prop->Str = QString::fromLatin1(r.bytes(r.byte()));
        else if (type == vaLString) *prop->Str = QString::fromLatin1(r.bytes(r.sint(4)));
        else if (type == vaUTF8String) *prop->Str = QString::fromUtf8(r.bytes(r.sint(4)));
        else if (type == vaWString) {
          const int64_t count = r.sint(4);
          if (count < 0) StreamReader::fail();
          // The size is checked against the remaining bytes here, before the string is allocated,
          // so a huge count fails without taking memory.
          const QByteArray b = r.bytes(2 * count);
          QString t(qsizetype(count), Qt::Uninitialized);
          for (int64_t i = 0; i < count; ++i)
            t[qsizetype(i)] = QChar(char16_t(uint8_t(b[qsizetype(2 * i)]) | (uint8_t(b[qsizetype(2 * i + 1)]) << 8)));
          *prop->Str = t;
        } else StreamReader::fail();
        break;
      case TPropertyInfo::Boolean:
        if (type == vaFalse) *prop->Bool = false;
        else if (type == vaTrue) *prop->Bool = true;
        else StreamReader::fail();
        break;
    }
  }
  if (r.byte() != 0) StreamReader::fail();  // no owned objects
}

void TCustomSettings::ReadSettingsFromFile() {
  // Thrown outside the try block, so a missing file name reaches the caller and does not turn into
  // defaults.
  if (FSettingsFileName.isEmpty()) throw KcError(QStringLiteral("No Settings File"));
  try {
    const QByteArray data = readSettingsFile(FSettingsFileName);
    if (data.size() < 32) throw KcError(QStringLiteral("too short"));
    const QString trailer = QString::fromLatin1(data.right(32));
    const QByteArray plainBody = AesEcbDecipher(data.left(data.size() - 32), FAESKey);
    bool ok = false;
    const uint32_t L = UnsealText(trailer).toUInt(&ok, 16);
    // The deciphered body can be longer than the stream, as ECB works in whole 16-byte blocks. L
    // gives the true length and may not exceed what is there.
    if (!ok || L > uint32_t(plainBody.size())) throw KcError(QStringLiteral("bad size"));
    ReadSettingsStream(plainBody.left(L));
  } catch (const KcError&) {
    // Some properties may already hold values from the damaged stream, so ReadSettingsDefaultValue
    // has to assign all of them.
    ReadSettingsDefaultValue();
  }
}

void TCustomSettings::WriteSettingsToFile() {
  if (FSettingsFileName.isEmpty()) throw KcError(QStringLiteral("No Settings File"));
  const QFileInfo info(FSettingsFileName);
  if (!QDir().mkpath(info.absolutePath())) {
    ErrorBox(nullptr, QCoreApplication::translate("Settings", "CANNOT Create DAT File, contact author!"), QStringLiteral("Error"));
    return;
  }
  const QByteArray plain = SettingsStream();
  // Always eight hex digits, so 300 bytes give "0000012C". The reader relies on the sealed form
  // being exactly 32 characters at the end of the file.
  const QString size = QStringLiteral("%1").arg(uint32_t(plain.size()), 8, 16, QLatin1Char('0')).toUpper();
  const QByteArray trailer = SealText(size).toLatin1();
  const QByteArray body = AesEcbEncipher(plain, FAESKey);
  // A new file beside the old one, renamed over it once complete: a crash or a full
  // disk leaves the previous settings file as it was. A link (or anything else that is
  // not a plain file) at the name is left alone: the reader did not take it either.
  TAtomicFile f(FSettingsFileName, TAtomicFile::TOther::LeaveAlone);
  // Commit is reached only after both writes succeed. Failure here ends in a message box, not an
  // exception, which matters to subclasses that save from their destructor.
  if (!f.Open() || !f.Write(body) || !f.Write(trailer) || !f.Commit()) {
    ErrorBox(nullptr,
             QCoreApplication::translate("Settings", "The settings file %1 could not be written: %2.")
                 .arg(QDir::toNativeSeparators(FSettingsFileName), f.ErrorString()),
             QStringLiteral("Error"));
  }
}
