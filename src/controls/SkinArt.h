#pragma once
// The application's pictures, painted by code at run time: every button's state strip
// (disabled, normal, hovered, pressed stacked vertically), the player bar pieces and the
// About picture. Same input, same pixels.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QStringList>

class TSkinArt {
 public:
  // Every picture name:
  //   16 x 64 strips:  "BtnSettings", "BtnHelp", "BtnAbout"
  //   18 x 72 strips:  "BtnTL", "BtnTM", "BtnTR", "BtnML", "BtnMM", "BtnMR", "BtnBL", "BtnBM", "BtnBR"
  //   36 x 116 strips: "BtnOpen", "BtnPlay", "BtnPause", "BtnStop", "BtnStep"
  //   66 x 168 strips: "BtnEdit", "BtnExport", "BtnSetWallpaper"
  //   149 x 128:       "BtnSingleCapture", "BtnStopCapture", "BtnCustomCapture"
  //   232 x 128:       "BtnNext10", "BtnNext50"
  //   player bar:      "PlayerBarLeft" (10 x 44), "PlayerBarTile" (19 x 44), "PlayerBarRight" (120 x 44)
  //   About:           "AboutPicture" (394 x 160)
  static QStringList Names();
  // Logical size of a picture; an invalid size for an unknown name.
  static QSize LogicalSize(const QString& name);
  // The picture painted at dpr device pixels per logical pixel, with that device pixel
  // ratio set (24-bit RGB888 without alpha). Null for an unknown name.
  static QImage Image(const QString& name, qreal dpr = 2.0);
  // The same as a pixmap, cached per name and ratio (needs a GUI application). A ratio of 0
  // takes the primary screen's, rounded up to a whole number (so 1.25 and 1.5 get 2), which
  // keeps every state row on whole device pixels.
  static QPixmap Picture(const QString& name, qreal dpr = 0);
  static qreal ScreenRatio();
  // A button's symbol alone (no face, no caption) in ink on a transparent ground, side x side
  // logical pixels at dpr; null for a name without a symbol. The desktop look draws it on
  // the style's buttons where the icon theme has no icon.
  static QImage Glyph(const QString& name, const QColor& ink, int side, qreal dpr = 1.0);
  // The symbol as an icon in a few sizes: normal in ink, disabled in disabledInk.
  static QIcon GlyphIcon(const QString& name, const QColor& ink, const QColor& disabledInk);
  // The caption painted on a button, in the user's language (empty for none), and whether
  // it fits the button's room in a font no smaller than three quarters of the usual one.
  static QString Caption(const QString& name);
  static bool CaptionFits(const QString& name);
};
