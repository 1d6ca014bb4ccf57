// The message boxes of the windowed application: modal Qt boxes.
#include <QApplication>
#include <QMessageBox>

#include "desktop/message_box.h"

void InstallQtMessageBoxes() {
  SetMsgBoxHandler([](TMsgKind kind, QWidget* owner, const QString& text, const QString& caption) {
    if (!owner) owner = QApplication::activeWindow();
    const QMessageBox::Icon icon = kind == TMsgKind::Error ? QMessageBox::Critical
                                   : kind == TMsgKind::Info ? QMessageBox::Information
                                                            : QMessageBox::Warning;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.exec();
  });
}
