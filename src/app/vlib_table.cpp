// Registers the media libraries that vlibs.S carries as resources "vlib1".."vlib8"
// of type "vlibfile".
#include "app/Resources.h"

extern "C" {
#define KC_DECL(i) extern const unsigned char kc_vlib##i##_begin[], kc_vlib##i##_end[];
KC_DECL(1) KC_DECL(2) KC_DECL(3) KC_DECL(4) KC_DECL(5) KC_DECL(6) KC_DECL(7) KC_DECL(8)
#undef KC_DECL
}

namespace {
const char* const kFiles[] = {KC_VLIB_FILES};

// The size is the distance between the two symbols; resource names count from 1 and kFiles from 0,
// hence i - 1.
#define KC_ROW(i) {"vlibfile", "vlib" #i, kFiles[i - 1], kc_vlib##i##_begin, size_t(kc_vlib##i##_end - kc_vlib##i##_begin)}
const TResourceEntry kTable[] = {KC_ROW(1), KC_ROW(2), KC_ROW(3), KC_ROW(4),
                                 KC_ROW(5), KC_ROW(6), KC_ROW(7), KC_ROW(8)};
#undef KC_ROW

// Constructing this object registers the table; it stands below kTable, which its constructor
// reads.
struct Registrar {
  Registrar() { RegisterResources(kTable, int(sizeof kTable / sizeof kTable[0])); }
} registrar;
}  // namespace
