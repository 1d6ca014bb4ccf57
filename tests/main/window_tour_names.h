#pragma once
// Every window and menu the window tour must show: the main window's before and after the
// editor has been opened, and the editor's own.
#include <QStringList>

inline QStringList TourWindowNames() {
  QStringList names{QStringLiteral("main"), QStringLiteral("main-after-editor")};
  for (const char* round : {"before", "after"})
    for (const char* w : {"export-menu", "wallpaper-menu", "settings", "options", "about", "open-video", "export-frames",
                          "export-frames-formats", "save-gif", "gif-complete-box", "contact-sheet", "select-images",
                          "strip-menu", "info-box"})
      names << QString::fromLatin1(round) + QLatin1Char('-') + QString::fromLatin1(w);
  for (const char* w : {"editor", "editor-percent-menu", "editor-crop-menu", "editor-resize-menu", "editor-text-watermark",
                        "editor-image-watermark", "editor-watermark-file", "editor-save-prompt"})
    names << QString::fromLatin1(w);
  return names;
}
