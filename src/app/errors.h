#pragma once
// The error a command raises when it cannot go on; its text is one sentence for the user,
// shown by the general error handler (or by the command's own message box).
#include <QString>
#include <stdexcept>

class KcError : public std::runtime_error {
 public:
  explicit KcError(const QString& text) : std::runtime_error(text.toStdString()), Text(text) {}
  QString Text;
};
