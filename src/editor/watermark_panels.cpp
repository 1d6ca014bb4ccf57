#include "editor/watermark_panels.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

const std::array<TNamedColor, 20>& WatermarkColorList() {
  static const std::array<TNamedColor, 20> list{{
      {"Black", 0x000000}, {"Maroon", 0x800000}, {"Green", 0x008000},      {"Olive", 0x808000},
      {"Navy", 0x000080},  {"Purple", 0x800080}, {"Teal", 0x008080},       {"Gray", 0x808080},
      {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},   {"Lime", 0x00FF00},       {"Yellow", 0xFFFF00},
      {"Blue", 0x0000FF},  {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},      {"White", 0xFFFFFF},
      {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xA6CAF0}, {"Cream", 0xFFFBF0}, {"Medium Gray", 0xA0A0A4},
  }};
  return list;
}

namespace {

QLabel* AddLabel(QVBoxLayout* lay, QWidget* parent, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  lay->addWidget(l);
  return l;
}

QSlider* NewTrackBar(QWidget* parent, int value) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setRange(0, 255);
  s->setValue(value);
  return s;
}

}  // namespace

TTextWMPanel::TTextWMPanel(QFrame* panel) : QObject(panel), Panel(panel) {
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(8, 8, 8, 8);
  lay->setSpacing(4);

  AddLabel(lay, panel, "Text : ");
  EditText = new QLineEdit(QStringLiteral("Sample Text"), panel);
  EditText->setObjectName(QStringLiteral("EditText"));
  lay->addWidget(EditText);

  AddLabel(lay, panel, "Font Name : ");
  ComboBoxFonts = new QComboBox(panel);
  ComboBoxFonts->setObjectName(QStringLiteral("ComboBoxFonts"));
  lay->addWidget(ComboBoxFonts);

  AddLabel(lay, panel, "Font Style : ");
  auto* styles = new QGridLayout;
  CheckBoxBold = new QCheckBox(QStringLiteral("Bold"), panel);
  CheckBoxItalic = new QCheckBox(QStringLiteral("Italic"), panel);
  CheckBoxUnderline = new QCheckBox(QStringLiteral("Underline"), panel);
  CheckBoxStrikeOut = new QCheckBox(QStringLiteral("Strike Out"), panel);
  styles->addWidget(CheckBoxBold, 0, 0);
  styles->addWidget(CheckBoxItalic, 0, 1);
  styles->addWidget(CheckBoxUnderline, 1, 0);
  styles->addWidget(CheckBoxStrikeOut, 1, 1);
  lay->addLayout(styles);

  AddLabel(lay, panel, "Font Size : ");
  ComboBoxFontSize = new QComboBox(panel);
  for (int s = 8; s <= 25; ++s) ComboBoxFontSize->addItem(QString::number(s));
  for (int s : {30, 35, 40, 45, 50, 55, 60, 70, 80, 90, 100}) ComboBoxFontSize->addItem(QString::number(s));
  ComboBoxFontSize->setCurrentText(QStringLiteral("16"));
  lay->addWidget(ComboBoxFontSize);

  AddLabel(lay, panel, "Font Color : ");
  ColorBox = new QComboBox(panel);
  for (const TNamedColor& c : WatermarkColorList()) {
    QPixmap swatch(16, 12);
    swatch.fill(QColor::fromRgb(c.RGB));
    ColorBox->addItem(QIcon(swatch), QString::fromLatin1(c.Name), QVariant::fromValue(uint(c.RGB)));
  }
  ColorBox->setCurrentText(QStringLiteral("Red"));
  lay->addWidget(ColorBox);

  auto* transRow = new QHBoxLayout;
  transRow->addWidget(new QLabel(QStringLiteral("Transpance : "), panel));
  LabelTrans = new QLabel(QStringLiteral("180"), panel);
  transRow->addStretch();
  transRow->addWidget(LabelTrans);
  lay->addLayout(transRow);
  TrackBarTrans = NewTrackBar(panel, 180);
  lay->addWidget(TrackBarTrans);

  AddLabel(lay, panel, "Position :  ");
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  static const char* const names[TextWMPosCount] = {"BtnTL", "BtnTM", "BtnTR", "BtnML", "BtnMM",
                                                    "BtnMR", "BtnBL", "BtnBM", "BtnBR"};
  static const char* const places[TextWMPosCount] = {"Top Left",     "Top Middle",    "Top Right",
                                                     "Middle Left",  "Middle",        "Middle Right",
                                                     "Bottom Left",  "Bottom Middle", "Bottom Right"};
  for (int k = 0; k < TextWMPosCount; ++k) {
    auto* b = new TVLImgBtn(panel);
    b->setObjectName(QString::fromLatin1(names[k]));
    b->setAccessibleName(QStringLiteral("Text at %1").arg(QLatin1String(places[k])));
    b->setToolTip(QStringLiteral("Put a copy of the text at the %1 of the picture").arg(QString::fromLatin1(places[k]).toLower()));
    b->SetPic(TSkinArt::Picture(QString::fromLatin1(names[k])));
    b->SetHoldDown(true);  // latching: stays down until clicked again
    b->setFixedSize(18, 18);
    b->SetDown(k == PosMM);
    grid->addWidget(b, k / 3, k % 3);
    PosButtons[size_t(k)] = b;
  }
  auto* gridRow = new QHBoxLayout;
  gridRow->addLayout(grid);
  gridRow->addStretch();
  lay->addLayout(gridRow);

  CheckBoxTile = new QCheckBox(QStringLiteral("Tile"), panel);
  lay->addWidget(CheckBoxTile);
  lay->addStretch();

  auto* btns = new QHBoxLayout;
  BtnTextWMOK = new QPushButton(QStringLiteral("OK"), panel);
  BtnTextWMCancel = new QPushButton(QStringLiteral("Cancel"), panel);
  btns->addWidget(BtnTextWMOK);
  btns->addWidget(BtnTextWMCancel);
  lay->addLayout(btns);

  connect(EditText, &QLineEdit::textChanged, this, &TTextWMPanel::EditTextChange);
  connect(ComboBoxFonts, &QComboBox::currentIndexChanged, this, &TTextWMPanel::EditTextChange);
  connect(ComboBoxFontSize, &QComboBox::currentIndexChanged, this, &TTextWMPanel::EditTextChange);
  connect(ColorBox, &QComboBox::currentIndexChanged, this, &TTextWMPanel::EditTextChange);
  connect(TrackBarTrans, &QSlider::valueChanged, this, &TTextWMPanel::EditTextChange);
  for (QCheckBox* c : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderline, CheckBoxStrikeOut})
    connect(c, &QCheckBox::clicked, this, &TTextWMPanel::CheckBoxBoldClick);
  for (TVLImgBtn* b : PosButtons) connect(b, &TVLImgBtn::OnClick, this, &TTextWMPanel::CheckBoxBoldClick);
  connect(CheckBoxTile, &QCheckBox::clicked, this, &TTextWMPanel::CheckBoxTileClick);
}

QStringList TTextWMPanel::ScreenFonts() { return QFontDatabase::families(); }

void TTextWMPanel::FillFonts(const QStringList& names) {
  const QSignalBlocker block(ComboBoxFonts);
  ComboBoxFonts->clear();
  ComboBoxFonts->addItems(names);
  ComboBoxFonts->setCurrentIndex(int(names.indexOf(QStringLiteral("Tahoma"))));  // exact; -1: none
}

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
  p.FontColor = (uint32_t(TrackBarTrans->value() & 0xFF) << 24) | (rgb & 0xFFFFFFu);
  p.Tile = CheckBoxTile->isChecked();
  for (int k = 0; k < TextWMPosCount; ++k) p.Pos[size_t(k)] = PosButtons[size_t(k)]->Down();
  return p;
}

QImage TTextWMPanel::RenderTextPreview(const QImage& tmp) const {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QImage picture = tmp.copy();
  DrawTextWatermark(picture, Params());
  QApplication::restoreOverrideCursor();
  return picture;
}

void TTextWMPanel::EditTextChange() {
  LabelTrans->setText(QString::number(TrackBarTrans->value()));
  emit PreviewNeeded();
}

void TTextWMPanel::CheckBoxBoldClick() { emit PreviewNeeded(); }

void TTextWMPanel::CheckBoxTileClick() {
  if (CheckBoxTile->isChecked())
    for (TVLImgBtn* b : PosButtons) b->SetDown(false);
  emit PreviewNeeded();
}

TImgWMPanel::TImgWMPanel(QFrame* panel) : QObject(panel), Panel(panel) {
  auto* lay = new QVBoxLayout(panel);
  lay->setContentsMargins(8, 8, 8, 8);
  lay->setSpacing(4);
  Label3 = new QLabel(QStringLiteral("Image file : "), panel);
  lay->addWidget(Label3);
  auto* fileRow = new QHBoxLayout;
  EditImgFile = new QLineEdit(panel);
  EditImgFile->setEnabled(false);
  BtnOpenImgFile = new QPushButton(QStringLiteral("..."), panel);
  BtnOpenImgFile->setObjectName(QStringLiteral("BtnOpenImgFile"));
  BtnOpenImgFile->setFixedWidth(std::max(28, BtnOpenImgFile->sizeHint().width()));  // narrow, yet never cut
  fileRow->addWidget(EditImgFile);
  fileRow->addWidget(BtnOpenImgFile);
  lay->addLayout(fileRow);
  auto* transRow = new QHBoxLayout;
  Label1 = new QLabel(QStringLiteral("Transpance : "), panel);
  LabelImgWmTrans = new QLabel(QStringLiteral("80"), panel);
  transRow->addWidget(Label1);
  transRow->addStretch();
  transRow->addWidget(LabelImgWmTrans);
  lay->addLayout(transRow);
  TrackBarImgWmTrans = NewTrackBar(panel, 80);
  lay->addWidget(TrackBarImgWmTrans);
  lay->addStretch();
  auto* btns = new QHBoxLayout;
  BtnImgWMOK = new QPushButton(QStringLiteral("OK"), panel);
  BtnImgWMCancel = new QPushButton(QStringLiteral("Cancel"), panel);
  btns->addWidget(BtnImgWMOK);
  btns->addWidget(BtnImgWMCancel);
  lay->addLayout(btns);
  connect(TrackBarImgWmTrans, &QSlider::valueChanged, this, &TImgWMPanel::TrackBarImgWmTransChange);
}

void TImgWMPanel::TrackBarImgWmTransChange() {
  LabelImgWmTrans->setText(QString::number(TrackBarImgWmTrans->value()));
  emit OpacityChanged(TrackBarImgWmTrans->value());
}

QString PictureFileFilter() {
  QStringList pats;
  for (const QByteArray& f : QImageReader::supportedImageFormats()) pats << QStringLiteral("*.") + QString::fromLatin1(f);
  return QStringLiteral("All pictures (%1);;All files (*)").arg(pats.join(QLatin1Char(' ')));
}
