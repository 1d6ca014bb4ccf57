/*
 * Paints the button strips, player bar pieces, about picture and single icons by name. A request
 * for a picture goes through a pixmap cache to Image, which asks for the logical size, scales the
 * painter and hands over to the drawing function for that kind of name. Buttons are described by
 * one constant table, the other pictures by a short list of sizes. The strips and the
 * free-standing glyphs share one icon routine, so both show the same shapes. Captions are
 * translated while drawing, and the same fitting rule serves both the drawing and the check that a
 * caption fits.
 */
#include "controls/SkinArt.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

// Every picture is drawn with vectors on a logical grid, scaled by the device pixel ratio,
// so a ratio of 2 gives twice the pixels with the same, sharp shapes.

namespace {

// Selects the shape in DrawIcon, so a new value needs a case there. icNone draws nothing, and
// Glyph answers it with a null image.
enum TIcon {
  icNone, icOpen, icPlay, icPause, icStop, icStep, icGear, icHelp, icAbout, icPos,
  icEdit, icExport, icWallpaper, icCamera, icStopRec, icCustom, icFilm
};

// The recipe for one button. Table() fills it by position and leaves off trailing fields, so the
// order of the fields and their defaults matter to its entries.
struct TArt {
  QSize Button;     // one state's size; strips are 4 x as high
  TIcon Icon;
  const char* Label = nullptr;  // drawn right of (or below) the icon, in the user's language
  int Pos = -1;     // for the position buttons: 0..8, row by row
  bool Dark = false;  // sits on the dark player bar
};

// Image also fills the whole picture with this colour first.
const QColor kWindow(240, 240, 240);
const QColor kLine(152, 151, 146);
const QColor kAccent(243, 175, 0);

// A pixel size, unlike a point size, does not depend on the screen's dots per inch, so the text
// keeps its place on the logical grid. Qt accepts only sizes above zero, hence the lower bound of
// 1.
QFont ArtFont(qreal px, bool bold) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(qMax(1, qRound(px)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// The art font at px pixels, made smaller (down to three quarters) where a caption in a
// longer language would be wider than width.
QFont FittingArtFont(const QString& text, qreal px, bool bold, qreal width) {
  QFont f = ArtFont(px, bold);
  // ArtFont rounds to whole pixels, so half steps can repeat a size: from 11 the loop tries 11,
  // 10.5, 10, 9.5, 9 and 8.5, which give fonts of 11, 11, 10, 10, 9 and 9 pixels. If none fits,
  // the last one is returned and the text is still too wide.
  for (qreal size = px; size > px * 0.75; size -= 0.5) {
    f = ArtFont(size, bold);
    if (QFontMetricsF(f).horizontalAdvance(text) <= width) break;
  }
  return f;
}

// Caption sizes: below the icon (the strip's buttons) and beside it (the capture buttons),
// and the width each has.
constexpr qreal kStackedPx = 11, kBesidePx = 12;
// Must agree with the text rectangles in DrawButtonState. A stacked caption keeps 1 free on each
// side, so a 66 wide button leaves 64. A caption beside the icon starts at 32 and ends 6 before
// the right edge, so 149 leaves 111.
qreal CaptionRoom(QSizeF button, bool stacked) { return stacked ? button.width() - 2 : button.width() - 38; }

const QHash<QString, TArt>& Table() {
  // The lambda runs once, at the first call. The hash is constant from then on, so iterators into
  // it stay valid between calls.
  static const QHash<QString, TArt> t = [] {
    QHash<QString, TArt> h;
    h.insert("BtnSettings", {QSize(16, 16), icGear});
    h.insert("BtnHelp", {QSize(16, 16), icHelp});
    h.insert("BtnAbout", {QSize(16, 16), icAbout});
    // The order of these names is the position number: BtnMR is entry 5, which DrawIcon reads as
    // row 1, column 2, both counted from 0.
    const char* pos[9] = {"BtnTL", "BtnTM", "BtnTR", "BtnML", "BtnMM", "BtnMR", "BtnBL", "BtnBM", "BtnBR"};
    for (int i = 0; i < 9; ++i) h.insert(pos[i], {QSize(18, 18), icPos, nullptr, i});
    h.insert("BtnOpen", {QSize(36, 29), icOpen, nullptr, -1, true});
    h.insert("BtnPlay", {QSize(36, 29), icPlay, nullptr, -1, true});
    h.insert("BtnPause", {QSize(36, 29), icPause, nullptr, -1, true});
    h.insert("BtnStop", {QSize(36, 29), icStop, nullptr, -1, true});
    h.insert("BtnStep", {QSize(36, 29), icStep, nullptr, -1, true});
    // QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the English
    // literal in the table. The lookup happens later, under the same context "TSkinArt"; with
    // another context the translation would not be found.
    h.insert("BtnEdit", {QSize(66, 42), icEdit, QT_TRANSLATE_NOOP("TSkinArt", "Edit")});
    h.insert("BtnExport", {QSize(66, 42), icExport, QT_TRANSLATE_NOOP("TSkinArt", "Export")});
    h.insert("BtnSetWallpaper", {QSize(66, 42), icWallpaper, QT_TRANSLATE_NOOP("TSkinArt", "Wallpaper")});
    h.insert("BtnSingleCapture", {QSize(149, 32), icCamera, QT_TRANSLATE_NOOP("TSkinArt", "Single Capture")});
    h.insert("BtnStopCapture", {QSize(149, 32), icStopRec, QT_TRANSLATE_NOOP("TSkinArt", "Stop Capture")});
    h.insert("BtnCustomCapture", {QSize(149, 32), icCustom, QT_TRANSLATE_NOOP("TSkinArt", "Custom Capture")});
    h.insert("BtnNext10", {QSize(232, 32), icFilm, QT_TRANSLATE_NOOP("TSkinArt", "Capture Next 10 Frames")});
    h.insert("BtnNext50", {QSize(232, 32), icFilm, QT_TRANSLATE_NOOP("TSkinArt", "Capture Next 50 Frames")});
    return h;
  }();
  return t;
}

// The player bar's vertical gradient, shared by its pieces and the player buttons' corners.
QLinearGradient BarGradient(qreal top, qreal height) {
  // top may lie above the painted area. A player button 29 high passes -(44 - 29) / 2 = -7.5, so
  // its background shows the middle of the 44 high bar and matches a button centred on it.
  QLinearGradient g(0, top, 0, top + height);
  g.setColorAt(0.0, QColor(86, 88, 92));
  g.setColorAt(0.08, QColor(70, 72, 76));
  g.setColorAt(1.0, QColor(38, 39, 42));
  return g;
}

// Shapes are given as fractions of s, the shorter side of r, around its centre, so one description
// serves every size. pos matters to icPos alone and must then be 0 to 8. The outer save and
// restore keep pen, brush, font and rotation changes from reaching the caller.
void DrawIcon(QPainter& p, TIcon icon, const QRectF& r, const QColor& ink, int pos) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = qMin(r.width(), r.height());
  const QPointF c = r.center();
  // A ninth of the icon: 2 for the 18 wide icon of a captioned button. The minimum of 1 keeps the
  // lines of small icons visible.
  QPen pen(ink, qMax(1.0, s / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (icon) {
    case icPlay: {
      QPainterPath t;
      t.moveTo(c.x() - s * 0.32, c.y() - s * 0.4);
      t.lineTo(c.x() + s * 0.42, c.y());
      t.lineTo(c.x() - s * 0.32, c.y() + s * 0.4);
      t.closeSubpath();
      p.fillPath(t, ink);
      break;
    }
    case icPause:
      // The two bars span -0.34 to -0.10 and 0.10 to 0.34 of s, mirrored about the centre.
      p.fillRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.38, s * 0.24, s * 0.76), ink);
      p.fillRect(QRectF(c.x() + s * 0.10, c.y() - s * 0.38, s * 0.24, s * 0.76), ink);
      break;
    case icStop:
      p.fillRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.34, s * 0.68, s * 0.68), ink);
      break;
    case icStep: {
      QPainterPath t;
      t.moveTo(c.x() - s * 0.4, c.y() - s * 0.38);
      t.lineTo(c.x() + s * 0.16, c.y());
      t.lineTo(c.x() - s * 0.4, c.y() + s * 0.38);
      t.closeSubpath();
      p.fillPath(t, ink);
      p.fillRect(QRectF(c.x() + s * 0.2, c.y() - s * 0.38, s * 0.18, s * 0.76), ink);
      break;
    }
    case icOpen: {
      QPainterPath f;  // an open folder
      const qreal l = c.x() - s * 0.45, t = c.y() - s * 0.34, w = s * 0.9, h = s * 0.7;
      f.moveTo(l, t + h);
      f.lineTo(l, t);
      f.lineTo(l + w * 0.35, t);
      f.lineTo(l + w * 0.45, t + h * 0.16);
      f.lineTo(l + w * 0.9, t + h * 0.16);
      f.lineTo(l + w * 0.9, t + h * 0.36);
      p.setPen(pen);
      p.drawPath(f);
      // The outline of the back stops at t + 0.36 h, the upper edge of this filled front, which
      // also supplies the missing lower edge.
      QPainterPath front;
      front.moveTo(l, t + h);
      front.lineTo(l + w * 0.18, t + h * 0.36);
      front.lineTo(l + w, t + h * 0.36);
      front.lineTo(l + w * 0.82, t + h);
      front.closeSubpath();
      p.fillPath(front, ink);
      break;
    }
    case icGear: {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      for (int i = 0; i < 8; ++i) {
        // Each tooth starts from the unrotated matrix; without this pair the angles would add up
        // from one tooth to the next.
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        p.drawRect(QRectF(-s * 0.09, -s * 0.46, s * 0.18, s * 0.22));
        p.restore();
      }
      // The teeth reach inward to 0.24 s and so overlap the ring's outer radius of 0.32 s, leaving
      // no gap. The inner circle stays empty because a painter path fills by the odd-even rule by
      // default.
      QPainterPath ring;
      ring.addEllipse(c, s * 0.32, s * 0.32);
      ring.addEllipse(c, s * 0.13, s * 0.13);
      p.drawPath(ring);
      break;
    }
    case icHelp:
    case icAbout: {
      p.setPen(ink);
      p.setFont(ArtFont(s * 0.85, true));
      p.drawText(r, Qt::AlignCenter, icon == icHelp ? QStringLiteral("?") : QStringLiteral("i"));
      break;
    }
    case icPos: {
      // The label box with a dot where the text goes.
      const QRectF box(c.x() - s * 0.36, c.y() - s * 0.36, s * 0.72, s * 0.72);
      p.setPen(QPen(ink, qMax(1.0, s / 14.0)));
      p.setBrush(Qt::NoBrush);
      p.drawRect(box);
      const qreal cell = box.width() / 3.0;
      // The column is pos % 3 and the row pos / 3, and 0.5 moves to the middle of the cell: pos 5
      // puts the dot 2.5 cells from the left and 1.5 from the top.
      const QPointF dot(box.left() + cell * (pos % 3 + 0.5), box.top() + cell * (pos / 3 + 0.5));
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawEllipse(dot, cell * 0.42, cell * 0.42);
      break;
    }
    case icEdit: {
      // The pencil is described lying along the x axis with its tip to the left; the turn by -45
      // degrees brings the tip to the lower left. Gaps of 0.04 s separate the tip, the shaft and
      // the end piece.
      p.translate(c);
      p.rotate(-45);
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRect(QRectF(-s * 0.3, -s * 0.1, s * 0.52, s * 0.2));
      QPainterPath tip;
      tip.moveTo(-s * 0.34, -s * 0.1);
      tip.lineTo(-s * 0.48, 0);
      tip.lineTo(-s * 0.34, s * 0.1);
      tip.closeSubpath();
      p.drawPath(tip);
      p.drawRect(QRectF(s * 0.26, -s * 0.1, s * 0.12, s * 0.2));
      break;
    }
    case icExport: {
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // The frame is left open at its upper right corner, where the arrow drawn next passes out of
      // it.
      p.drawPolyline(QPolygonF({QPointF(c.x() - s * 0.1, c.y() - s * 0.38), QPointF(c.x() - s * 0.4, c.y() - s * 0.38),
                                QPointF(c.x() - s * 0.4, c.y() + s * 0.4), QPointF(c.x() + s * 0.38, c.y() + s * 0.4),
                                QPointF(c.x() + s * 0.38, c.y() + s * 0.1)}));
      p.drawLine(QPointF(c.x() - s * 0.05, c.y() + s * 0.05), QPointF(c.x() + s * 0.42, c.y() - s * 0.42));
      p.drawPolyline(QPolygonF({QPointF(c.x() + s * 0.08, c.y() - s * 0.42), QPointF(c.x() + s * 0.42, c.y() - s * 0.42),
                                QPointF(c.x() + s * 0.42, c.y() - s * 0.08)}));
      break;
    }
    case icWallpaper: {
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      const QRectF scr(c.x() - s * 0.45, c.y() - s * 0.4, s * 0.9, s * 0.6);
      p.drawRect(scr);
      p.drawLine(QPointF(c.x(), scr.bottom()), QPointF(c.x(), c.y() + s * 0.38));
      p.drawLine(QPointF(c.x() - s * 0.22, c.y() + s * 0.4), QPointF(c.x() + s * 0.22, c.y() + s * 0.4));
      QPainterPath hill;  // a landscape on the screen
      hill.moveTo(scr.left() + s * 0.06, scr.bottom() - s * 0.06);
      hill.lineTo(scr.left() + s * 0.32, scr.top() + s * 0.22);
      hill.lineTo(scr.left() + s * 0.5, scr.bottom() - s * 0.2);
      hill.lineTo(scr.left() + s * 0.62, scr.top() + s * 0.3);
      hill.lineTo(scr.right() - s * 0.06, scr.bottom() - s * 0.06);
      hill.closeSubpath();
      p.fillPath(hill, ink);
      break;
    }
    case icCamera:
    case icCustom: {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      QPainterPath body;
      body.addRoundedRect(QRectF(c.x() - s * 0.48, c.y() - s * 0.28, s * 0.96, s * 0.66), s * 0.1, s * 0.1);
      body.addRect(QRectF(c.x() - s * 0.18, c.y() - s * 0.42, s * 0.36, s * 0.16));
      // Cutting the lens out of the body and then drawing a smaller disc leaves a ring of
      // background between 0.12 and 0.22 s.
      QPainterPath lens;
      lens.addEllipse(QPointF(c.x(), c.y() + s * 0.05), s * 0.22, s * 0.22);
      p.drawPath(body.subtracted(lens));
      p.drawEllipse(QPointF(c.x(), c.y() + s * 0.05), s * 0.12, s * 0.12);
      if (icon == icCustom) {  // a small cog: the options come first
        p.setBrush(ink);
        p.drawEllipse(QPointF(c.x() + s * 0.36, c.y() - s * 0.36), s * 0.1, s * 0.1);
      }
      break;
    }
    case icStopRec:
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(c.x() - s * 0.34, c.y() - s * 0.34, s * 0.68, s * 0.68), s * 0.08, s * 0.08);
      break;
    case icFilm: {
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      QPainterPath strip;
      const QRectF fr(c.x() - s * 0.32, c.y() - s * 0.46, s * 0.64, s * 0.92);
      strip.addRect(fr);
      for (int i = 0; i < 4; ++i) {
        const qreal y = fr.top() + fr.height() * (0.08 + i * 0.24);
        strip.addRect(QRectF(fr.left() + s * 0.05, y, s * 0.08, s * 0.1));
        strip.addRect(QRectF(fr.right() - s * 0.13, y, s * 0.08, s * 0.1));
      }
      strip.addRect(QRectF(fr.left() + s * 0.18, fr.top() + s * 0.08, s * 0.28, s * 0.34));
      strip.addRect(QRectF(fr.left() + s * 0.18, fr.top() + s * 0.5, s * 0.28, s * 0.34));
      // The perforations and the two frames lie inside the strip and do not overlap each other, so
      // the odd-even rule leaves them all unpainted and the background shows through.
      strip.setFillRule(Qt::OddEvenFill);
      p.drawPath(strip);
      break;
    }
    case icNone:
      break;
  }
  p.restore();
}

// One state of a button, in logical coordinates, at (0, 0) to (size).
void DrawButtonState(QPainter& p, const TArt& a, int state) {
  const QSizeF sz = a.Button;
  const QRectF all(QPointF(0, 0), sz);
  // Background around the rounded face: the window colour, or the bar's gradient.
  if (a.Dark)
    p.fillRect(all, BarGradient(-(44 - sz.height()) / 2.0, 44));
  else
    p.fillRect(all, kWindow);

  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The 16 and 18 pixel buttons get the smaller radius, so that the rounding does not eat up their
  // short sides.
  const qreal radius = qMin(sz.width(), sz.height()) < 20 ? 2.5 : 4.0;
  // A pen 1 wide is centred on its path. The inset of a half puts that path on pixel centres at
  // ratio 1, so the border covers one row of pixels instead of spreading over two.
  const QRectF face = all.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(0, 0, 0, sz.height());
  QColor border, ink;
  switch (state) {
    case 0:  // disabled: flat and faded
      g.setColorAt(0, QColor(236, 236, 236));
      g.setColorAt(1, QColor(228, 228, 228));
      border = QColor(200, 200, 198);
      ink = QColor(124, 124, 122);  // faded, yet 3:1 against the face
      break;
    case 1:  // normal
      g.setColorAt(0, QColor(255, 255, 255));
      g.setColorAt(1, QColor(218, 218, 214));
      border = kLine;
      ink = QColor(48, 48, 48);
      break;
    case 2:  // hovered: warm and lit
      g.setColorAt(0, QColor(255, 248, 226));
      g.setColorAt(1, QColor(255, 214, 120));
      border = kAccent;
      ink = QColor(24, 24, 24);
      break;
    default:  // pressed: the accent, sunk
      g.setColorAt(0, QColor(206, 146, 0));
      g.setColorAt(1, QColor(243, 175, 0));
      border = QColor(150, 104, 0);
      ink = QColor(24, 24, 24);  // dark on the accent reads at 4.5:1 and more
      break;
  }
  // Setting a colour at 0 or 1 again replaces the stop chosen in the switch. Hovered and pressed
  // are not overridden, so those two faces look the same on the bar as elsewhere.
  if (a.Dark && state == 1) {  // on the player bar the resting face is dark
    g.setColorAt(0, QColor(104, 106, 112));
    g.setColorAt(1, QColor(58, 60, 64));
    border = QColor(28, 28, 30);
    ink = QColor(236, 236, 236);
  } else if (a.Dark && state == 0) {
    g.setColorAt(0, QColor(74, 75, 78));
    g.setColorAt(1, QColor(60, 61, 64));
    border = QColor(40, 40, 42);
    ink = QColor(150, 151, 154);
  }
  p.setPen(QPen(border, 1.0));
  p.setBrush(g);
  p.drawRoundedRect(face, radius, radius);
  if (state == 1 || state == 2) {  // a highlight along the top edge
    // At 1.5 the line lies in the row just inside the border, and it ends where the rounded
    // corners begin.
    p.setPen(QPen(QColor(255, 255, 255, a.Dark ? 60 : 200), 1.0));
    p.drawLine(QPointF(radius, 1.5), QPointF(sz.width() - radius, 1.5));
  }
  // This also drops the gradient brush of the face. DrawIcon strokes the open folder without
  // setting a brush, so the folder's outline would otherwise be filled with it.
  p.restore();

  // A pressed button moves its icon and caption down by 1, while the face stays where it is.
  const QPointF shift = state == 3 ? QPointF(0, 1) : QPointF(0, 0);
  // An 18 by 18 button leaves 14 by 14 for the icon; a 36 by 29 player button leaves 24 by 17, of
  // which DrawIcon uses 17 as its scale.
  const qreal pad = sz.height() < 20 ? 2.0 : 6.0;
  if (!a.Label) {
    DrawIcon(p, a.Icon, all.adjusted(pad, pad, -pad, -pad).translated(shift), ink, a.Pos);
    return;
  }
  // Separates the two captioned layouts: buttons 42 high are stacked, those 32 high have the
  // caption beside the icon. CaptionFits repeats this threshold, and the two must change together.
  const bool stacked = sz.height() >= 40;  // the strip's buttons: icon above the label
  if (stacked) {
    const QRectF icon(sz.width() / 2 - 9, 4, 18, 18);
    DrawIcon(p, a.Icon, icon.translated(shift), ink, a.Pos);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString label = QCoreApplication::translate("TSkinArt", a.Label);
    p.setFont(FittingArtFont(label, kStackedPx, false, CaptionRoom(sz, true)));
    p.setPen(ink);
    p.drawText(QRectF(0, 23, sz.width(), 16).translated(shift), Qt::AlignHCenter | Qt::AlignVCenter, label);
    p.restore();
  } else {
    // The icon is 18 high, so a height of 32 puts it at 7. It ends at 26, clear of the caption's
    // start at 32.
    const QRectF icon(8, (sz.height() - 18) / 2, 18, 18);
    DrawIcon(p, a.Icon, icon.translated(shift), ink, a.Pos);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString label = QCoreApplication::translate("TSkinArt", a.Label);
    p.setFont(FittingArtFont(label, kBesidePx, true, CaptionRoom(sz, false)));
    p.setPen(ink);
    p.drawText(QRectF(32, 0, sz.width() - 38, sz.height()).translated(shift), Qt::AlignHCenter | Qt::AlignVCenter, label);
    p.restore();
  }
}

// The vertical positions are fixed and rely on the height of 160 from PieceSize; the strip and the
// text rectangles take their width from sz.
void DrawAbout(QPainter& p, QSizeF sz) {
  QLinearGradient bg(0, 0, 0, sz.height());
  bg.setColorAt(0, QColor(52, 54, 60));
  bg.setColorAt(1, QColor(24, 25, 28));
  p.fillRect(QRectF(QPointF(0, 0), sz), bg);
  p.setRenderHint(QPainter::Antialiasing);
  // A film strip across the lower part, its frames lit in the accent colour.
  const QRectF strip(0, 100, sz.width(), 44);
  p.fillRect(strip, QColor(14, 14, 16));
  for (qreal x = 6; x < sz.width(); x += 16) {
    p.fillRect(QRectF(x, strip.top() + 4, 8, 5), QColor(210, 210, 205));
    p.fillRect(QRectF(x, strip.bottom() - 9, 8, 5), QColor(210, 210, 205));
  }
  // Seven frames 48 wide at a spacing of 56: the last begins at 8 + 6 * 56 = 344 and ends at 392,
  // just inside the width of 394. Number 3 is the middle one and is lit.
  for (int i = 0; i < 7; ++i) {
    const QRectF fr(8 + i * 56, strip.top() + 12, 48, 20);
    QLinearGradient g(fr.topLeft(), fr.bottomRight());
    g.setColorAt(0, i == 3 ? kAccent : QColor(90, 110, 140));
    g.setColorAt(1, i == 3 ? QColor(255, 224, 140) : QColor(50, 64, 90));
    p.fillRect(fr, g);
  }
  p.setPen(QColor(255, 255, 255));
  p.setFont(ArtFont(40, true));
  p.drawText(QRectF(20, 12, sz.width() - 40, 54), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kinoclip"));
  p.setPen(kAccent);
  p.setFont(ArtFont(13, false));
  p.drawText(QRectF(22, 64, sz.width() - 40, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QCoreApplication::translate("TSkinArt", "Still frames out of video files"));
}

// Every piece starts with the same gradient over the full height of 44, so the pieces join without
// a visible seam. PlayerBarTile has no branch of its own and consists of that gradient alone.
void DrawBarPiece(QPainter& p, const QString& name, QSizeF sz) {
  p.fillRect(QRectF(QPointF(0, 0), sz), BarGradient(0, 44));
  p.setRenderHint(QPainter::Antialiasing);
  if (name == QLatin1String("PlayerBarLeft")) {
    p.fillRect(QRectF(0, 0, 1, sz.height()), QColor(20, 20, 22));
    p.fillRect(QRectF(1, 0, 1, sz.height()), QColor(110, 112, 116));
  } else if (name == QLatin1String("PlayerBarRight")) {
    // A sunk display for the play time.
    const QRectF d(6, 8, sz.width() - 14, sz.height() - 16);
    p.setPen(QPen(QColor(16, 16, 18), 1.0));
    p.setBrush(QColor(12, 24, 20));
    p.drawRoundedRect(d.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Mirrors the left piece's edge: the light line is at 118 and the dark one outermost at 119
    // for a width of 120.
    p.fillRect(QRectF(sz.width() - 2, 0, 1, sz.height()), QColor(110, 112, 116));
    p.fillRect(QRectF(sz.width() - 1, 0, 1, sz.height()), QColor(20, 20, 22));
  }
}

// An unknown name gets a default QSize, which is not valid; Image relies on that to return a null
// image. A name added here also belongs in Names.
QSize PieceSize(const QString& name) {
  if (name == QLatin1String("PlayerBarLeft")) return {10, 44};
  if (name == QLatin1String("PlayerBarTile")) return {19, 44};
  if (name == QLatin1String("PlayerBarRight")) return {120, 44};
  if (name == QLatin1String("AboutPicture")) return {394, 160};
  return {};
}

}  // namespace

QStringList TSkinArt::Names() {
  // A hash gives its keys in no fixed order, so the list is sorted after the pictures outside the
  // table have been added.
  QStringList n = Table().keys();
  n << "PlayerBarLeft" << "PlayerBarTile" << "PlayerBarRight" << "AboutPicture";
  n.sort();
  return n;
}

QSize TSkinArt::LogicalSize(const QString& name) {
  auto it = Table().find(name);
  // A button's picture holds its four states one below the other: BtnEdit, 66 by 42, gives 66 by
  // 168.
  if (it != Table().end()) return QSize(it->Button.width(), it->Button.height() * 4);
  return PieceSize(name);
}

QImage TSkinArt::Image(const QString& name, qreal dpr) {
  const QSize ls = LogicalSize(name);
  if (!ls.isValid() || dpr <= 0) return QImage();
  // A fractional ratio is rounded to whole device pixels: the 19 wide tile at 1.5 comes to 28.5
  // and becomes 29.
  QImage img(qRound(ls.width() * dpr), qRound(ls.height() * dpr), QImage::Format_ARGB32_Premultiplied);
  img.fill(kWindow);
  {
    // The enclosing block ends the painter before img is converted below.
    QPainter p(&img);
    p.scale(dpr, dpr);
    auto it = Table().find(name);
    if (it != Table().end()) {
      for (int state = 0; state < 4; ++state) {
        p.save();
        p.translate(0, state * it->Button.height());
        // The clip is set after the translation, so it is in the state's own coordinates. It keeps
        // a state's drawing from running into the neighbouring ones, which lie directly above and
        // below.
        p.setClipRect(QRect(QPoint(0, 0), it->Button));
        DrawButtonState(p, *it, state);
        p.restore();
      }
    } else if (name == QLatin1String("AboutPicture")) {
      DrawAbout(p, ls);
    } else {
      DrawBarPiece(p, name, ls);
    }
  }
  // The picture was filled with an opaque colour first, so no transparency is lost by dropping the
  // alpha channel.
  QImage out = img.convertToFormat(QImage::Format_RGB888);
  // The ratio is set only after painting. QPainter applies an image's ratio by itself, so setting
  // it earlier would scale the drawing twice together with p.scale.
  out.setDevicePixelRatio(dpr);
  return out;
}

qreal TSkinArt::ScreenRatio() {
  const QScreen* sc = QGuiApplication::primaryScreen();
  // Rounds up to a whole ratio, so 1.25 gives 2 and the picture has pixels to spare. Subtracting
  // 1e-6 keeps a tiny rounding error, such as 2.0000001, from becoming 3. Without a screen the
  // answer is 1.
  return sc ? std::max<qreal>(1.0, std::ceil(sc->devicePixelRatio() - 1e-6)) : 1.0;
}

QPixmap TSkinArt::Picture(const QString& name, qreal dpr) {
  // Zero or less asks for the screen's ratio. This comes before the key is built, so such a call
  // and one that names the same ratio share a cache entry.
  if (dpr <= 0) dpr = ScreenRatio();
  // Entries stay for the rest of the run, so a captioned button keeps the language it was first
  // drawn in. The key joins name and ratio, as in "BtnPlay@2".
  static QHash<QString, QPixmap> cache;
  const QString key = name + QLatin1Char('@') + QString::number(dpr);
  auto it = cache.find(key);
  if (it != cache.end()) return *it;
  QPixmap pm = QPixmap::fromImage(Image(name, dpr));
  pm.setDevicePixelRatio(dpr);
  cache.insert(key, pm);
  return pm;
}

QImage TSkinArt::Glyph(const QString& name, const QColor& ink, int side, qreal dpr) {
  auto it = Table().find(name);
  // Only buttons have an icon, so the bar pieces and the about picture give a null image here, as
  // unknown names do.
  if (it == Table().end() || it->Icon == icNone || side <= 0 || dpr <= 0) return QImage();
  const int px = qRound(side * dpr);
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.scale(dpr, dpr);
    // A sixteenth stays free on each side: 1 of 16, leaving 14 for the icon, or 3 of 48, leaving
    // 42.
    const qreal pad = side / 16.0;
    DrawIcon(p, it->Icon, QRectF(pad, pad, side - 2 * pad, side - 2 * pad), ink, it->Pos);
  }
  img.setDevicePixelRatio(dpr);
  return img;
}

QIcon TSkinArt::GlyphIcon(const QString& name, const QColor& ink, const QColor& disabledInk) {
  QIcon icon;
  for (int side : {16, 22, 32, 48}) {
    for (qreal dpr : {1.0, 2.0}) {
      const QImage normal = Glyph(name, ink, side, dpr);
      // An unknown name fails in the first round, so the caller gets an empty icon and not a
      // partly filled one. The disabled image uses the same name, side and ratio and therefore
      // needs no test of its own.
      if (normal.isNull()) return QIcon();
      icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
      icon.addPixmap(QPixmap::fromImage(Glyph(name, disabledInk, side, dpr)), QIcon::Disabled);
    }
  }
  return icon;
}

QString TSkinArt::Caption(const QString& name) {
  const auto it = Table().constFind(name);
  // A button without a label and an unknown name both give an empty string.
  return it == Table().cend() || !it->Label ? QString() : QCoreApplication::translate("TSkinArt", it->Label);
}

bool TSkinArt::CaptionFits(const QString& name) {
  const auto it = Table().constFind(name);
  // With no caption there is nothing that could be too wide.
  if (it == Table().cend() || !it->Label) return true;
  const bool stacked = it->Button.height() >= 40;
  const qreal px = stacked ? kStackedPx : kBesidePx;
  const QString label = Caption(name);
  // Uses the same size, weight and room as DrawButtonState: stacked captions are regular, those
  // beside the icon bold. Otherwise the answer would be about a layout that is not drawn.
  const QFont f = FittingArtFont(label, px, !stacked, CaptionRoom(it->Button, stacked));
  // FittingArtFont returns its smallest font even when the text does not fit, so the width has to
  // be measured again here.
  return f.pixelSize() >= qRound(px * 0.75) && QFontMetricsF(f).horizontalAdvance(label) <= CaptionRoom(it->Button, stacked);
}
