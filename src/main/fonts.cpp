/*
 * Picks one font family at first use and builds the window font and the time stamp font from it.
 */
#include "main/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

QString BaseFontFamily() {
  // The lambda runs once, at the first call, and needs the application object; a font installed
  // later goes unnoticed.
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families)
      if (f.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0) return f;
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    const QString picked = QFontInfo(sans).family();
    return picked.isEmpty() ? QStringLiteral("sans-serif") : picked;
  }();
  return family;
}

QFont BaseFont() {
  QFont f(BaseFontFamily());
  f.setPointSize(8);
  return f;
}

QFont TimeStampFont() {
  QFont f(BaseFontFamily());
  f.setPixelSize(11);
  f.setBold(true);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}
