/*
 * Keeps one process-wide handler that ErrorBox, InfoBox and WarningBox forward to, each with its
 * own kind.
 */
#include "desktop/message_box.h"

#include <cstdio>

namespace {
TMsgBoxHandler& msgBoxHandler() {
  static TMsgBoxHandler h = [](TMsgKind, QWidget*, const QString& text, const QString& caption) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
  };
  return h;
}
}  // namespace

// The handler must not be empty, since calling an empty std::function throws
// std::bad_function_call at the next box.
void SetMsgBoxHandler(TMsgBoxHandler handler) { msgBoxHandler() = std::move(handler); }
void ErrorBox(QWidget* owner, const QString& text, const QString& caption) { msgBoxHandler()(TMsgKind::Error, owner, text, caption); }
void InfoBox(QWidget* owner, const QString& text, const QString& caption) { msgBoxHandler()(TMsgKind::Info, owner, text, caption); }
void WarningBox(QWidget* owner, const QString& text, const QString& caption) { msgBoxHandler()(TMsgKind::Warning, owner, text, caption); }

