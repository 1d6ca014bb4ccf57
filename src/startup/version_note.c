/* The program's version record: an ELF note that GetVersionText reads back from the
   executable file. Name "Kinoclip", type 1, descriptor = file version, most significant
   32 bits (major << 16 | minor) then least significant 32 bits. */
#include <stdint.h>

struct kc_version_note_t {
  uint32_t namesz, descsz, type;
  char name[12];
  uint32_t desc[2];
};

__attribute__((used, section(".note.kinoclip.version"), aligned(4)))
static const struct kc_version_note_t kc_version_note = {
  9, 8, 1, "Kinoclip",
  { ((uint32_t)KC_VERSION_MAJOR << 16) | (uint32_t)KC_VERSION_MINOR, 0 }
};
