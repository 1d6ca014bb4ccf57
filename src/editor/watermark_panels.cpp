/*
 * Builds the controls of the two watermark panels inside frames handed in by the caller, and turns
 * their settings into drawing parameters and preview pictures. The controls themselves are the
 * only store of the settings. A change in the text panel ends in PreviewNeeded; the listener then
 * calls RenderTextPreview with a picture free of preview text, and Params() reads all the controls
 * afresh. The image panel holds just a file name and an opacity, and reports the latter through
 * OpacityChanged. Both constructors set the starting values before connecting anything, so
 * building a panel asks for no preview.
 */
#include "editor/watermark_panels.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "controls/SkinArt.h"
#include "controls/VLImgBtn.h"

// The colours are 0xRRGGBB values, in the order the colour box shows them. Names are stored
// untranslated and only marked for translation; whoever shows one must translate it in the
// "WatermarkColors" context, as the text panel does.
const std::array<TNamedColor, 20>& WatermarkColorList() {
  static const std::array<TNamedColor, 20> list{{
      {QT_TRANSLATE_NOOP("WatermarkColors", "Black"), 0x000000}, {QT_TRANSLATE_NOOP("WatermarkColors", "Maroon"), 0x800000}, {QT_TRANSLATE_NOOP("WatermarkColors", "Green"), 0x008000},      {QT_TRANSLATE_NOOP("WatermarkColors", "Olive"), 0x808000},
      {QT_TRANSLATE_NOOP("WatermarkColors", "Navy"), 0x000080},  {QT_TRANSLATE_NOOP("WatermarkColors", "Purple"), 0x800080}, {QT_TRANSLATE_NOOP("WatermarkColors", "Teal"), 0x008080},       {QT_TRANSLATE_NOOP("WatermarkColors", "Gray"), 0x808080},
      {QT_TRANSLATE_NOOP("WatermarkColors", "Silver"), 0xC0C0C0}, {QT_TRANSLATE_NOOP("WatermarkColors", "Red"), 0xFF0000},   {QT_TRANSLATE_NOOP("WatermarkColors", "Lime"), 0x00FF00},       {QT_TRANSLATE_NOOP("WatermarkColors", "Yellow"), 0xFFFF00},
      {QT_TRANSLATE_NOOP("WatermarkColors", "Blue"), 0x0000FF},  {QT_TRANSLATE_NOOP("WatermarkColors", "Fuchsia"), 0xFF00FF}, {QT_TRANSLATE_NOOP("WatermarkColors", "Aqua"), 0x00FFFF},      {QT_TRANSLATE_NOOP("WatermarkColors", "White"), 0xFFFFFF},
      {QT_TRANSLATE_NOOP("WatermarkColors", "Money Green"), 0xC0DCC0}, {QT_TRANSLATE_NOOP("WatermarkColors", "Sky Blue"), 0xA6CAF0}, {QT_TRANSLATE_NOOP("WatermarkColors", "Cream"), 0xFFFBF0}, {QT_TRANSLATE_NOOP("WatermarkColors", "Medium Gray"), 0xA0A0A4},
  }};
  return list;
}

namespace {

QLabel* AddLabel(QVBoxLayout* lay, QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  lay->addWidget(l);
  return l;
}

// The range is one byte, so the text panel's value fits the top 8 bits of FontColor.
QSlider* NewTrackBar(QWidget* parent, int value) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setRange(0, 255);
  s->setValue(value);
  return s;
}

}  // namespace

// The frame must not have a layout yet, since Qt refuses to install a second one. The controls and
// this object are children of the frame and are deleted with it.
TTextWMPanel::TTextWMPanel(QFrame* panel) : QObject(panel), Panel(panel) {
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(8, 8, 8, 8);
  lay->setSpacing(4);

  AddLabel(lay, panel, tr("Text : "));
  EditText = new QLineEdit(tr("Sample Text"), panel);
  EditText->setObjectName(QStringLiteral("EditText"));
  lay->addWidget(EditText);

  AddLabel(lay, panel, tr("Font Name : "));
  // Empty until FillFonts is called; until then Params() reports an empty font name.
  ComboBoxFonts = new QComboBox(panel);
  ComboBoxFonts->setObjectName(QStringLiteral("ComboBoxFonts"));
  lay->addWidget(ComboBoxFonts);

  AddLabel(lay, panel, tr("Font Style : "));
  auto* styles = new QGridLayout;
  CheckBoxBold = new QCheckBox(tr("Bold"), panel);
  CheckBoxItalic = new QCheckBox(tr("Italic"), panel);
  CheckBoxUnderline = new QCheckBox(tr("Underline"), panel);
  CheckBoxStrikeOut = new QCheckBox(tr("Strike Out"), panel);
  // Two by two where the captions fit side by side in the panel (200 pixels wide, less its
  // margins), else one below the other.
  int widest = 0;
  for (QCheckBox* c : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderline, CheckBoxStrikeOut}) {
    // The panel has not been shown yet, so the style is applied now; without it the size hint
    // could be measured with the wrong font.
    c->ensurePolished();
    widest = std::max(widest, c->sizeHint().width());
  }
  // The limit is 184 pixels: a widest caption of 89 gives 2 * 89 + 6 = 184 and two columns, one of
  // 90 gives 186 and a single column. Longer translations thus switch the layout by themselves.
  const int columns = 2 * widest + 6 <= 200 - 16 ? 2 : 1;
  int at = 0;
  for (QCheckBox* c : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderline, CheckBoxStrikeOut}) {
    // With two columns the third box (at = 2) lands in row 1, column 0; with one column it lands
    // in row 2, column 0.
    styles->addWidget(c, at / columns, at % columns);
    ++at;
  }
  lay->addLayout(styles);

  AddLabel(lay, panel, tr("Font Size : "));
  ComboBoxFontSize = new QComboBox(panel);
  for (int s = 8; s <= 25; ++s) ComboBoxFontSize->addItem(QString::number(s));
  for (int s : {30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 100}) ComboBoxFontSize->addItem(QString::number(s));
  // The box is not editable, so this only selects an existing entry. If 16 were taken out of the
  // list, the first size, 8, would stay selected.
  ComboBoxFontSize->setCurrentText(QStringLiteral("16"));
  lay->addWidget(ComboBoxFontSize);

  AddLabel(lay, panel, tr("Font Color : "));
  ColorBox = new QComboBox(panel);
  for (const TNamedColor& c : WatermarkColorList()) {
    QPixmap swatch(16, 12);
    swatch.fill(QColor::fromRgb(c.RGB));
    ColorBox->addItem(QIcon(swatch), QCoreApplication::translate("WatermarkColors", c.Name), QVariant::fromValue(uint(c.RGB)));
  }
  // The start colour is red. It is looked up by value, so the list may be reordered; if the value
  // were removed, nothing would be selected and Params() would fall back to black.
  ColorBox->setCurrentIndex(ColorBox->findData(QVariant::fromValue(uint(0xFF0000))));
  lay->addWidget(ColorBox);

  auto* transRow = new QHBoxLayout;
  transRow->addWidget(new QLabel(tr("Transpance : "), panel));
  // Must match the slider's start value below, because the label is not updated until the slider
  // or another connected setting changes.
  LabelTrans = new QLabel(QStringLiteral("180"), panel);
  transRow->addStretch();
  transRow->addWidget(LabelTrans);
  lay->addLayout(transRow);
  TrackBarTrans = NewTrackBar(panel, 180);
  lay->addWidget(TrackBarTrans);

  AddLabel(lay, panel, tr("Position :  "));
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  // Listed row by row from top left to bottom right. The index is also the index into places,
  // PosButtons and the Pos array of the parameters, so all of them must keep the same order. Each
  // name serves both as the object name and as the key of the button's skin picture.
  static const char* const names[TextWMPosCount] = {"BtnTL", "BtnTM", "BtnTR", "BtnML", "BtnMM",
                                                    "BtnMR", "BtnBL", "BtnBM", "BtnBR"};
  // "Text at <place>" names the button; its tool tip names the place in a sentence.
  static const char* const places[TextWMPosCount][2] = {
      {QT_TR_NOOP("Text at Top Left"), QT_TR_NOOP("Put a copy of the text at the top left of the picture")},
      {QT_TR_NOOP("Text at Top Middle"), QT_TR_NOOP("Put a copy of the text at the top middle of the picture")},
      {QT_TR_NOOP("Text at Top Right"), QT_TR_NOOP("Put a copy of the text at the top right of the picture")},
      {QT_TR_NOOP("Text at Middle Left"), QT_TR_NOOP("Put a copy of the text at the middle left of the picture")},
      {QT_TR_NOOP("Text at Middle"), QT_TR_NOOP("Put a copy of the text at the middle of the picture")},
      {QT_TR_NOOP("Text at Middle Right"), QT_TR_NOOP("Put a copy of the text at the middle right of the picture")},
      {QT_TR_NOOP("Text at Bottom Left"), QT_TR_NOOP("Put a copy of the text at the bottom left of the picture")},
      {QT_TR_NOOP("Text at Bottom Middle"), QT_TR_NOOP("Put a copy of the text at the bottom middle of the picture")},
      {QT_TR_NOOP("Text at Bottom Right"), QT_TR_NOOP("Put a copy of the text at the bottom right of the picture")}};
  for (int k = 0; k < TextWMPosCount; ++k) {
    auto* b = new TVLImgBtn(panel);
    b->setObjectName(QString::fromLatin1(names[k]));
    b->setAccessibleName(tr(places[k][0]));
    b->setToolTip(tr(places[k][1]));
    b->SetPic(TSkinArt::Picture(QString::fromLatin1(names[k])));
    b->SetHoldDown(true);  // latching: stays down until clicked again
    b->setFixedSize(18, 18);
    // One button starts down. Several can be down together, as pressing one does not release the
    // others.
    b->SetDown(k == PosMM);
    // Index 5 gives row 1, column 2, the middle right button.
    grid->addWidget(b, k / 3, k % 3);
    PosButtons[size_t(k)] = b;
  }
  auto* gridRow = new QHBoxLayout;
  gridRow->addLayout(grid);
  gridRow->addStretch();
  lay->addLayout(gridRow);

  CheckBoxTile = new QCheckBox(tr("Tile"), panel);
  lay->addWidget(CheckBoxTile);
  lay->addStretch();

  auto* btns = new QHBoxLayout;
  BtnTextWMOK = new QPushButton(tr("OK"), panel);
  BtnTextWMCancel = new QPushButton(tr("Cancel"), panel);
  btns->addWidget(BtnTextWMOK);
  btns->addWidget(BtnTextWMCancel);
  lay->addLayout(btns);

  // These signals also fire when code changes a value, so setting one of these controls from code
  // asks for a preview as well. They share one slot, which ignores the new value and lets Params()
  // read it.
  connect(EditText, &QLineEdit::textChanged, this, &TTextWMPanel::EditTextChange);
  connect(ComboBoxFonts, &QComboBox::currentIndexChanged, this, &TTextWMPanel::EditTextChange);
  connect(ComboBoxFontSize, &QComboBox::currentIndexChanged, this, &TTextWMPanel::EditTextChange);
  connect(ColorBox, &QComboBox::currentIndexChanged, this, &TTextWMPanel::EditTextChange);
  connect(TrackBarTrans, &QSlider::valueChanged, this, &TTextWMPanel::EditTextChange);
  // Unlike the signals above, clicked is not sent by setChecked, so code that sets a box must ask
  // for the preview itself.
  for (QCheckBox* c : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderline, CheckBoxStrikeOut})
    connect(c, &QCheckBox::clicked, this, &TTextWMPanel::CheckBoxBoldClick);
  for (TVLImgBtn* b : PosButtons) connect(b, &TVLImgBtn::OnClick, this, &TTextWMPanel::CheckBoxBoldClick);
  connect(CheckBoxTile, &QCheckBox::clicked, this, &TTextWMPanel::CheckBoxTileClick);
}

QStringList TTextWMPanel::ScreenFonts() { return QFontDatabase::families(); }

void TTextWMPanel::FillFonts(const QStringList& names) {
  // Clearing, filling and selecting would each report a changed index and so ask for a preview
  // with a half-filled list.
  const QSignalBlocker block(ComboBoxFonts);
  ComboBoxFonts->clear();
  ComboBoxFonts->addItems(names);
  // Filling an empty box selects its first entry, so the index is set even when the font is
  // missing: -1 removes that selection, and Params() then gives an empty font name instead of an
  // arbitrary font.
  ComboBoxFonts->setCurrentIndex(int(names.indexOf(QStringLiteral("Tahoma"))));  // exact; -1: none
}

// Collects the current state of the controls, with a fallback for each list that has no usable
// selection. Used both for the preview and for the attributes of the confirmed edit, so the two
// agree as long as no control changes in between.
TTextWMParams TTextWMPanel::Params() const {
  TTextWMParams p;
  p.Text = EditText->text();
  p.FontName = ComboBoxFonts->currentIndex() >= 0 ? ComboBoxFonts->currentText() : QString();
  p.Bold = CheckBoxBold->isChecked();
  p.Italic = CheckBoxItalic->isChecked();
  p.UnderLine = CheckBoxUnderline->isChecked();
  p.StrikeOut = CheckBoxStrikeOut->isChecked();
  bool ok = false;
  const int size = ComboBoxFontSize->currentText().toInt(&ok);
  p.FontSize = ok ? size : 16;
  const uint rgb = ColorBox->currentIndex() >= 0 ? ColorBox->currentData().toUInt() : 0u;
  // The slider value becomes the top byte above the RGB colour: 180 (0xB4) with red gives
  // 0xB4FF0000. The cast to unsigned comes before the shift because values from 128 up would
  // overflow a signed int.
  p.FontColor = (uint32_t(TrackBarTrans->value() & 0xFF) << 24) | (rgb & 0xFFFFFFu);
  p.Tile = CheckBoxTile->isChecked();
  for (int k = 0; k < TextWMPosCount; ++k) p.Pos[size_t(k)] = PosButtons[size_t(k)]->Down();
  return p;
}

// Draws on a deep copy, so the caller's picture stays clean and can serve for the next preview.
QImage TTextWMPanel::RenderTextPreview(const QImage& tmp) const {
  // Qt keeps override cursors on a stack, so each set needs its restore. A return added between
  // the two calls would leave the wait cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QImage picture = tmp.copy();
  DrawTextWatermark(picture, Params());
  QApplication::restoreOverrideCursor();
  return picture;
}

// Serves the text, font, size, colour and slider controls alike. Dragging the slider gets here at
// each new value, so a running tool renders once per step.
void TTextWMPanel::EditTextChange() {
  LabelTrans->setText(QString::number(TrackBarTrans->value()));
  emit PreviewNeeded();
}

// Also the slot of the other style boxes and of the position buttons; they have no label to
// update.
void TTextWMPanel::CheckBoxBoldClick() { emit PreviewNeeded(); }

void TTextWMPanel::CheckBoxTileClick() {
  // The buttons are released before the signal, so the preview already sees them up. Pressing a
  // position button later does not untick Tile, so Params() can report both.
  if (CheckBoxTile->isChecked())
    for (TVLImgBtn* b : PosButtons) b->SetDown(false);
  emit PreviewNeeded();
}

TImgWMPanel::TImgWMPanel(QFrame* panel) : QObject(panel), Panel(panel) {
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(8, 8, 8, 8);
  lay->setSpacing(4);
  Label3 = new QLabel(tr("Image file : "), panel);
  lay->addWidget(Label3);
  auto* fileRow = new QHBoxLayout;
  EditImgFile = new QLineEdit(panel);
  // Disabled, so the user cannot type a path. The text comes from the code that loads the file,
  // which later reads it back as the watermark's file name.
  EditImgFile->setEnabled(false);
  BtnOpenImgFile = new QPushButton(QStringLiteral("..."), panel);
  BtnOpenImgFile->setObjectName(QStringLiteral("BtnOpenImgFile"));
  BtnOpenImgFile->setFixedWidth(std::max(28, BtnOpenImgFile->sizeHint().width()));  // narrow, yet never cut
  fileRow->addWidget(EditImgFile);
  fileRow->addWidget(BtnOpenImgFile);
  lay->addLayout(fileRow);
  auto* transRow = new QHBoxLayout;
  Label1 = new QLabel(tr("Transpance : "), panel);
  // Must match the slider's start value, as the label is only updated when the slider moves.
  LabelImgWmTrans = new QLabel(QStringLiteral("80"), panel);
  transRow->addWidget(Label1);
  transRow->addStretch();
  transRow->addWidget(LabelImgWmTrans);
  lay->addLayout(transRow);
  TrackBarImgWmTrans = NewTrackBar(panel, 80);
  lay->addWidget(TrackBarImgWmTrans);
  lay->addStretch();
  auto* btns = new QHBoxLayout;
  BtnImgWMOK = new QPushButton(tr("OK"), panel);
  BtnImgWMCancel = new QPushButton(tr("Cancel"), panel);
  btns->addWidget(BtnImgWMOK);
  btns->addWidget(BtnImgWMCancel);
  lay->addLayout(btns);
  connect(TrackBarImgWmTrans, &QSlider::valueChanged, this, &TImgWMPanel::TrackBarImgWmTransChange);
}

// The label is updated even when no watermark is pending. The signal carries the raw slider value,
// 0 to 255, not a percentage.
void TImgWMPanel::TrackBarImgWmTransChange() {
  LabelImgWmTrans->setText(QString::number(TrackBarImgWmTrans->value()));
  emit OpacityChanged(TrackBarImgWmTrans->value());
}

// Built at run time from the formats Qt can read here, so an added image plugin shows up by
// itself. With only bmp and png the result would be "All pictures (*.bmp *.png);;All files (*)".
// Qt splits the filters at ";;" and takes the patterns from the brackets, so a translation must
// keep both and the %1. "All files" lets the user pick something unreadable, which OpenImageFile
// answers with an error box.
QString PictureFileFilter() {
  QStringList pats;
  for (const QByteArray& f : QImageReader::supportedImageFormats()) pats << QStringLiteral("*.") + QString::fromLatin1(f);
  return QCoreApplication::translate("TImgWMPanel", "All pictures (%1);;All files (*)").arg(pats.join(QLatin1Char(' ')));
}
