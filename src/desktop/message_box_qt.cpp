// The message boxes of the windowed application: modal Qt boxes.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include "desktop/message_box.h"

namespace {
// The usual captions, passed in English by the callers, shown in the user's language.
[[maybe_unused]] const char* const kCaptions[] = {QT_TRANSLATE_NOOP("MessageBox", "Error"),
                                                  QT_TRANSLATE_NOOP("MessageBox", "Information"),
                                                  QT_TRANSLATE_NOOP("MessageBox", "Warning"),
                                                  QT_TRANSLATE_NOOP("MessageBox", "Done")};
}  // namespace

void InstallQtMessageBoxes() {
  SetMsgBoxHandler([](TMsgKind kind, QWidget* owner, const QString& text, const QString& caption) {
    if (!owner) owner = QApplication::activeWindow();
    const QMessageBox::Icon icon = kind == TMsgKind::Error ? QMessageBox::Critical
                                   : kind == TMsgKind::Info ? QMessageBox::Information
                                                            : QMessageBox::Warning;
    const QString shown = QCoreApplication::translate("MessageBox", caption.toUtf8().constData());
    QMessageBox box(icon, shown, text, QMessageBox::Ok, owner);
    box.exec();
  });
}
