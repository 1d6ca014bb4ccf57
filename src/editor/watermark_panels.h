#pragma once
// The controls of the frame editor's two watermark panels. Each class fills the panel it is
// given (the editor's PanelTextWM or PanelImgWM) and owns nothing but its controls, which
// the panel owns as children.
#include <QImage>
#include <QObject>
#include <QStringList>

#include <array>

#include "editor/Watermark.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TVLImgBtn;

// The colours of the colour list, in list order: name and RGB.
struct TNamedColor {
  const char* Name;
  uint32_t RGB;
};
const std::array<TNamedColor, 20>& WatermarkColorList();

class TTextWMPanel : public QObject {
  Q_OBJECT
 public:
  explicit TTextWMPanel(QFrame* panel);

  // The font list: the names in the order given; the first entry equal to "Tahoma" (exact,
  // case-sensitive) is selected, otherwise nothing is.
  void FillFonts(const QStringList& names);
  // The font list of this desktop (for FillFonts).
  static QStringList ScreenFonts();

  // The settings as the controls hold them: FontName empty when no font is selected, the
  // size 16 when the item is not a number, the colour with the opacity as its alpha.
  TTextWMParams Params() const;
  // The picture with the text drawn on a copy of tmp (hourglass while drawing).
  QImage RenderTextPreview(const QImage& tmp) const;

  // ---- handlers -------------------------------------------------------------------
  void EditTextChange();     // text, font, size, colour, transparency
  void CheckBoxBoldClick();  // the four styles and the nine positions
  void CheckBoxTileClick();  // releases every position when ticked

  QFrame* Panel;
  QLineEdit* EditText = nullptr;
  QComboBox* ComboBoxFonts = nullptr;
  QCheckBox* CheckBoxBold = nullptr;
  QCheckBox* CheckBoxItalic = nullptr;
  QCheckBox* CheckBoxUnderline = nullptr;
  QCheckBox* CheckBoxStrikeOut = nullptr;
  QComboBox* ComboBoxFontSize = nullptr;
  QComboBox* ColorBox = nullptr;
  QSlider* TrackBarTrans = nullptr;
  QLabel* LabelTrans = nullptr;
  // BtnTL, BtnTM, BtnTR, BtnML, BtnMM, BtnMR, BtnBL, BtnBM, BtnBR: latching picture buttons
  std::array<TVLImgBtn*, TextWMPosCount> PosButtons{};
  TVLImgBtn*& BtnTL = PosButtons[PosTL];
  TVLImgBtn*& BtnTM = PosButtons[PosTM];
  TVLImgBtn*& BtnTR = PosButtons[PosTR];
  TVLImgBtn*& BtnML = PosButtons[PosML];
  TVLImgBtn*& BtnMM = PosButtons[PosMM];
  TVLImgBtn*& BtnMR = PosButtons[PosMR];
  TVLImgBtn*& BtnBL = PosButtons[PosBL];
  TVLImgBtn*& BtnBM = PosButtons[PosBM];
  TVLImgBtn*& BtnBR = PosButtons[PosBR];
  QCheckBox* CheckBoxTile = nullptr;
  QPushButton* BtnTextWMOK = nullptr;
  QPushButton* BtnTextWMCancel = nullptr;

 signals:
  // A setting changed: the preview must be drawn again.
  void PreviewNeeded();
};

class TImgWMPanel : public QObject {
  Q_OBJECT
 public:
  explicit TImgWMPanel(QFrame* panel);

  // ---- handlers -------------------------------------------------------------------
  void TrackBarImgWmTransChange();

  QFrame* Panel;
  QLabel* Label3 = nullptr;
  QLineEdit* EditImgFile = nullptr;
  QPushButton* BtnOpenImgFile = nullptr;
  QLabel* Label1 = nullptr;
  QSlider* TrackBarImgWmTrans = nullptr;
  QLabel* LabelImgWmTrans = nullptr;
  QPushButton* BtnImgWMOK = nullptr;
  QPushButton* BtnImgWMCancel = nullptr;

 signals:
  void OpacityChanged(int alpha);
};

// The filter of the picture dialog: every format this system reads.
QString PictureFileFilter();
