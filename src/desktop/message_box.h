#pragma once
// Message boxes, behind one seam: the windowed application installs modal boxes
// (InstallQtMessageBoxes, kc_ui), tests install a recorder; with none, boxes go to
// standard error.
#include <QString>
#include <functional>

class QWidget;

enum class TMsgKind { Error, Info, Warning };
using TMsgBoxHandler = std::function<void(TMsgKind, QWidget* owner, const QString& text, const QString& caption)>;
void SetMsgBoxHandler(TMsgBoxHandler handler);
void ErrorBox(QWidget* owner, const QString& text, const QString& caption = QStringLiteral("Error"));
void InfoBox(QWidget* owner, const QString& text, const QString& caption = QStringLiteral("Information"));
void WarningBox(QWidget* owner, const QString& text, const QString& caption = QStringLiteral("Warning"));

// Makes ErrorBox, InfoBox and WarningBox show modal message boxes (kc_ui).
void InstallQtMessageBoxes();
