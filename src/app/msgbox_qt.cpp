// Modal message boxes and the general error handler of the windowed application.
#include <QApplication>
#include <QMessageBox>

#include "app/KcApplication.h"
#include "app/kcp_common.h"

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

bool TKcApplication::notify(QObject* receiver, QEvent* event) {
  // An error raised inside a command and not handled there ends that command; its
  // text is shown and the application keeps running.
  try {
    return QApplication::notify(receiver, event);
  } catch (const KcError& e) {
    ErrorBox(nullptr, e.Text, QStringLiteral("Error"));
  } catch (const std::exception& e) {
    ErrorBox(nullptr, QString::fromLocal8Bit(e.what()), QStringLiteral("Error"));
  }
  return false;
}
