#pragma once
// For the tests that run the window tour (kc_window_tour): the windows it must show, and
// running it on an X display.
#include <QProcess>
#include <QStringList>

#include "support/testenv.h"

// Every window and menu the window tour must show: the main window's before and after the
// editor has been opened, and the editor's own.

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

struct TTourRun {
  bool Ended = false;  // ran to its end within ten minutes, without crashing
  QString Out, Err;
};

// The tour on X display (a fresh home), pictures into out; extra adds to its environment.
inline TTourRun RunWindowTour(const QString& out, const QString& display, const QProcessEnvironment& extra = {}) {
  QProcessEnvironment env = HomeEnvironment(NewTestDir(QStringLiteral("tour-home")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), display);
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.insert(extra);
  QProcess tour;
  tour.setProcessEnvironment(env);
  tour.start(QStringLiteral(KC_BINARY_DIR "/tests/main/kc_window_tour"), {out});
  TTourRun r;
  r.Ended = tour.waitForStarted(30000) && tour.waitForFinished(600000) && tour.exitStatus() == QProcess::NormalExit;
  r.Out = QString::fromUtf8(tour.readAllStandardOutput());
  r.Err = QString::fromUtf8(tour.readAllStandardError());
  return r;
}
