#pragma once
// The checks that every window's texts are readable and not cut, shared by the theme's test
// and the desktop look's.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;
class TFormMain;

// The WCAG contrast ratio of two colours, 1 to 21.
double Contrast(QColor a, QColor b);
// The colour that covers most of the rectangle r of the picture: what the text sits on.
QColor MainColour(const QImage& img, QRect r);
// Checks every text of window win (shown): contrast against what it is drawn on, enabled
// and then disabled, and (with widths) that its width holds it; of an image button in the
// desktop look, the width of its caption and icon as the style draws them.
void CheckWindow(QWidget* win, const QString& name, bool widths = true);
// CheckWindow on the main window (shown, with frames in its strip) and on each of its
// dialogs; on the frame editor with its watermark panels and its "Save" prompt. The windows
// named in widthsLeftOut are checked for contrast only.
void CheckMainWindowAndDialogs(TFormMain* main, const QStringList& widthsLeftOut = {});
void CheckEditorAndPanels(TFormMain* main, const QStringList& widthsLeftOut = {});
