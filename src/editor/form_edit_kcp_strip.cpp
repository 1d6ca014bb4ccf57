// How the frame editor reaches the frame strip, and the ways into the editor.
#include "app/kcp_common.h"
#include "editor/form_edit_kcp.h"

#if __has_include("strip/thumbnails.h")
#include "strip/thumbnails.h"
#define KC_EDITOR_HAS_STRIP 1
#endif

#ifdef KC_EDITOR_HAS_STRIP
#error "wire the strip"
#else
// Without a strip the editor shows the one frame it was given.
int TFormEditKCP::FrameCount() const { return ThumbBox ? 1 : 0; }
QImage TFormEditKCP::FrameImage(int) const { return {}; }
void TFormEditKCP::SetFrameImage(int, const QImage&) {}
void OpenFrameEditor(TThumbnails*, int, QWidget*) {}
void EditSelectedFrames(TThumbnails*, QWidget* owner) { InfoBox(owner, QStringLiteral("No Captured Frames Selected")); }
#endif
