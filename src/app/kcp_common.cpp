#include "app/kcp_common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <memory>
#include <random>

#include "app/atomic_file.h"

TSettings* Settings = nullptr;
QString OnlineHelpURL;
QString HomePageURL;

QString SupportEmail() { return QStringLiteral(KC_SUPPORT_EMAIL); }

// ---- sizes, versions, names -------------------------------------------------------------

QString GIFSizeText(qint64 n) {
  const qint64 k = n / 1024;
  if (k < 1024) return QString::number(k) + QStringLiteral(" KB");
  return QLocale().toString(double(n) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}

QString GetVersionText(const QString& programFile) {
  // The record is the ELF note "Kinoclip" in section .note.kinoclip.version.
  QFile f(programFile);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  const qint64 size = f.size();
  uchar* map = f.map(0, size);
  if (!map || size < qint64(sizeof(Elf64_Ehdr))) return QString();
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(map);
  if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return QString();
  const auto inFile = [size](uint64_t off, uint64_t len) { return off <= uint64_t(size) && len <= uint64_t(size) - off; };
  if (eh->e_shentsize != sizeof(Elf64_Shdr) || !inFile(eh->e_shoff, uint64_t(eh->e_shnum) * sizeof(Elf64_Shdr)) ||
      eh->e_shstrndx >= eh->e_shnum)
    return QString();
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(map + eh->e_shoff);
  const Elf64_Shdr& strtab = sh[eh->e_shstrndx];
  if (!inFile(strtab.sh_offset, strtab.sh_size)) return QString();
  for (int i = 0; i < eh->e_shnum; ++i) {
    if (sh[i].sh_name >= strtab.sh_size || !inFile(sh[i].sh_offset, sh[i].sh_size)) continue;
    const char* name = reinterpret_cast<const char*>(map + strtab.sh_offset + sh[i].sh_name);
    if (qstrncmp(name, ".note.kinoclip.version", int(strtab.sh_size - sh[i].sh_name)) != 0) continue;
    uint64_t off = 0;
    while (off + sizeof(Elf64_Nhdr) <= sh[i].sh_size) {
      const auto* nh = reinterpret_cast<const Elf64_Nhdr*>(map + sh[i].sh_offset + off);
      const uint64_t nameOff = off + sizeof(Elf64_Nhdr);
      const uint64_t descOff = nameOff + ((uint64_t(nh->n_namesz) + 3) & ~uint64_t(3));
      const uint64_t next = descOff + ((uint64_t(nh->n_descsz) + 3) & ~uint64_t(3));
      if (next > sh[i].sh_size) break;
      if (nh->n_namesz == 9 && std::memcmp(map + sh[i].sh_offset + nameOff, "Kinoclip", 9) == 0 && nh->n_descsz >= 4) {
        uint32_t ms;
        std::memcpy(&ms, map + sh[i].sh_offset + descOff, 4);
        return QStringLiteral("%1.%2").arg(ms >> 16).arg(ms & 0xFFFF);
      }
      off = next;
    }
  }
  return QString();
}

QString RandomName(uint16_t length) {
  static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ00112233445566778899";
  static std::mt19937_64 gen;
  gen.seed(uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> pick(0, 45);
  QString out;
  out.reserve(length);
  for (int i = 0; i < length; ++i) out += QLatin1Char(kSymbols[pick(gen)]);
  return out;
}

// ---- bitmaps ---------------------------------------------------------------------------------

namespace {
bool directFormat(QImage::Format f) {
  return f == QImage::Format_RGB888 || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32;
}
}  // namespace

void BlendBitmap(const QImage& S0, QImage& D, int X, int Y, int alpha, uint32_t transparent) {
  if (S0.isNull() || D.isNull()) return;
  const QImage S = directFormat(S0.format()) ? S0 : S0.convertToFormat(QImage::Format_RGB32);
  if (!directFormat(D.format())) D = D.convertToFormat(QImage::Format_RGB32);
  const uint32_t key = transparent & 0xFFFFFF;
  const bool s24 = S.format() == QImage::Format_RGB888, d24 = D.format() == QImage::Format_RGB888;
  const int a = alpha, na = 255 - alpha;
  const int i0 = std::max(0, -X), i1 = std::min(S.width(), D.width() - X);
  const int j0 = std::max(0, -Y), j1 = std::min(S.height(), D.height() - Y);
  for (int j = j0; j < j1; ++j) {
    const uchar* sl = S.constScanLine(j);
    uchar* dl = D.scanLine(Y + j);
    for (int i = i0; i < i1; ++i) {
      int pr, pg, pb;
      if (s24) { pr = sl[3 * i]; pg = sl[3 * i + 1]; pb = sl[3 * i + 2]; }
      else { const QRgb p = reinterpret_cast<const QRgb*>(sl)[i]; pr = qRed(p); pg = qGreen(p); pb = qBlue(p); }
      if (key != 0 && uint32_t((pr << 16) | (pg << 8) | pb) == key) continue;
      const int x = X + i;
      if (d24) {
        uchar* q = dl + 3 * x;
        q[0] = uchar((a * pr + na * q[0]) / 256);
        q[1] = uchar((a * pg + na * q[1]) / 256);
        q[2] = uchar((a * pb + na * q[2]) / 256);
      } else {
        QRgb& q = reinterpret_cast<QRgb*>(dl)[x];
        q = qRgba((a * pr + na * qRed(q)) / 256, (a * pg + na * qGreen(q)) / 256, (a * pb + na * qBlue(q)) / 256, qAlpha(q));
      }
    }
  }
}

QImage StretchNearest(const QImage& src0, int w, int h) {
  if (w <= 0 || h <= 0 || src0.isNull()) return QImage();
  const QImage src = directFormat(src0.format()) ? src0 : src0.convertToFormat(QImage::Format_RGB32);
  if (src.width() == w && src.height() == h) return src;
  QImage out(w, h, src.format());
  if (out.isNull()) return out;  // no memory for it
  const int sw = src.width(), sh = src.height();
  std::vector<int> xs(w);
  for (int x = 0; x < w; ++x) xs[x] = int(int64_t(x) * sw / w);
  const bool b24 = src.format() == QImage::Format_RGB888;
  int lastSy = -1;
  for (int y = 0; y < h; ++y) {
    const int sy = int(int64_t(y) * sh / h);
    uchar* dl = out.scanLine(y);
    if (sy == lastSy) {  // a repeated row
      std::memcpy(dl, out.constScanLine(y - 1), size_t(out.bytesPerLine()));
      continue;
    }
    lastSy = sy;
    const uchar* sl = src.constScanLine(sy);
    if (b24) {
      for (int x = 0; x < w; ++x) {
        const uchar* p = sl + 3 * xs[x];
        dl[3 * x] = p[0]; dl[3 * x + 1] = p[1]; dl[3 * x + 2] = p[2];
      }
    } else {
      const QRgb* s = reinterpret_cast<const QRgb*>(sl);
      QRgb* d = reinterpret_cast<QRgb*>(dl);
      for (int x = 0; x < w; ++x) d[x] = s[xs[x]];
    }
  }
  return out;
}

void StretchBitmap(QImage& B, int W, int H) {
  QImage t = StretchNearest(B, W, H);
  if (t.isNull()) { B = QImage(); return; }
  B = t.format() == QImage::Format_RGB32 ? t : t.convertToFormat(QImage::Format_RGB32);
}


// ---- the settings object ----------------------------------------------------------------------

TSettings::TSettings(const QString& settingsFileName, const TAESKey256& key) : TCustomSettings(settingsFileName, key) {
  Initialize();
  // A damaged file can still give a readable stream (the cipher has no integrity check):
  // a folder that is not one any more starts the dialogs where a fresh installation would.
  OpenVideoFilePath = ExistingFolderOrEmpty(OpenVideoFilePath);
  SaveGIFFilePath = ExistingFolderOrEmpty(SaveGIFFilePath);
}

TSettings::~TSettings() {
  try {
    WriteSettingsToFile();
  } catch (const KcError& e) {
    ErrorBox(nullptr, e.Text, QStringLiteral("Error"));
  }
}

QString TSettings::ClassName() const { return QStringLiteral("TSettings"); }

QList<TPropertyInfo> TSettings::Properties() {
  return {
      {QStringLiteral("GrabInterval"), TPropertyInfo::Integer, &GrabInterval, nullptr, nullptr},
      {QStringLiteral("OpenVideoFilePath"), TPropertyInfo::Text, nullptr, &OpenVideoFilePath, nullptr},
      {QStringLiteral("SaveGIFFilePath"), TPropertyInfo::Text, nullptr, &SaveGIFFilePath, nullptr},
      {QStringLiteral("AddTimeWatermark"), TPropertyInfo::Boolean, nullptr, nullptr, &AddTimeWatermark},
  };
}

void TSettings::ReadSettingsDefaultValue() {
  GrabInterval = 200;
  AddTimeWatermark = false;
}

void TSettings::ExtractDllLib() { ExtractDllLibTo(KcpDataFolder()); }

