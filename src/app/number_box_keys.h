#pragma once
// Which key presses a number box (a text box that holds only the digits 0 to 9) lets in.
#include <QString>
#include <cstdint>

class QKeyEvent;

// A non-empty text of the digits 0 to 9 only.
bool IsDigitText(const QString& text);

// Whether key may reach a number box. It may when it types a digit, is Backspace, types
// nothing (arrows, Home, End, Delete, Shift with them), is a key of the dialog (Tab,
// Shift+Tab, Return, Enter, Escape) or one of the editing shortcuts: select all, copy,
// cut, undo, redo, and paste when clipboardText is digits only. Any other key press is
// dropped by the box with the system beep.
bool NumberBoxKeyPasses(const QKeyEvent& key, const QString& clipboardText);

// A typed character a number box keeps: the digits 0 to 9 and Backspace (code 8).
bool IsNumberBoxChar(QChar c);
// The box's text as a decimal 32-bit number, or fallback when it is empty or not one.
int32_t ReadBoxNumber(const QString& text, int32_t fallback);
