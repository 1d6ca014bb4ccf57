/*
 * Holds the program's web addresses and support address, and reads a version from an ELF file.
 * GetVersionText maps the file, finds the note section by name and walks its records; whatever
 * does not fit the expected layout yields an empty string.
 */
#include "app/program_info.h"

#include <QFile>

#include <cstring>
#include <elf.h>

QString OnlineHelpURL;
QString HomePageURL;

QString SupportEmail() { return QStringLiteral(KC_SUPPORT_EMAIL); }

QString GetVersionText(const QString& programFile) {
  // The record is the ELF note "Kinoclip" in section .note.kinoclip.version.
  QFile f(programFile);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  const qint64 size = f.size();
  uchar* map = f.map(0, size);
  if (!map || size < qint64(sizeof(Elf64_Ehdr))) return QString();
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(map);
  if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return QString();
  // Subtracting from size, rather than adding off and len, keeps huge header values from wrapping
  // around.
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
    // The length limit keeps the comparison inside the string table.
    if (qstrncmp(name, ".note.kinoclip.version", int(strtab.sh_size - sh[i].sh_name)) != 0) continue;
    uint64_t off = 0;
    while (off + sizeof(Elf64_Nhdr) <= sh[i].sh_size) {
      const auto* nh = reinterpret_cast<const Elf64_Nhdr*>(map + sh[i].sh_offset + off);
      const uint64_t nameOff = off + sizeof(Elf64_Nhdr);
      // Name and descriptor are each padded to 4 bytes, so a 9-byte name takes 12.
      const uint64_t descOff = nameOff + ((uint64_t(nh->n_namesz) + 3) & ~uint64_t(3));
      const uint64_t next = descOff + ((uint64_t(nh->n_descsz) + 3) & ~uint64_t(3));
      if (next > sh[i].sh_size) break;
      // The 9 counts the eight letters and the closing NUL; the descriptor must hold the 4 bytes
      // copied below.
      if (nh->n_namesz == 9 && std::memcmp(map + sh[i].sh_offset + nameOff, "Kinoclip", 9) == 0 && nh->n_descsz >= 4) {
        uint32_t ms;
        std::memcpy(&ms, map + sh[i].sh_offset + descOff, 4);
        // The high half comes first: 0x00020005 gives "2.5".
        return QStringLiteral("%1.%2").arg(ms >> 16).arg(ms & 0xFFFF);
      }
      off = next;
    }
  }
  return QString();
}
