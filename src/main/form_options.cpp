/*
 * Lets the user choose one of three capture modes by radio button and type the numbers for it. The
 * constructor lays out each row from left to right by the measured width of its translated texts,
 * then widens the dialog if they need it. Clicking a text selects its row, because the radio
 * buttons carry no text of their own. OK reads the boxes of the checked row and starts that
 * capture on the object given to the constructor; Cancel starts nothing.
 */
#include "main/form_options.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <initializer_list>

#include "controls/digits_only.h"
#include "controls/fit_text.h"
#include "main/capture.h"
#include "main/main_widgets.h"
#include "app/number_box_keys.h"

// The dialog keeps capture without owning it, and BtnOKClick uses it unchecked, so it must be
// non-null and outlive the dialog.
TFormOptions::TFormOptions(QWidget* owner, TFrameCapture* capture) : QDialog(owner), FCapture(capture) {
  setObjectName(QStringLiteral("FormOptions"));
  setWindowTitle(tr("Options"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(414, 271);
  setModal(true);

  auto edit = [this](const QString& name, const QString& text, int x, int y, int w) {
    auto* e = new QLineEdit(text, this);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 22);
    e->setAlignment(Qt::AlignCenter);
    TDigitsOnly::Install(e);
    return e;
  };
  auto label = [this](const QString& name, const QString& text, int x, int y) {
    auto* l = new TClickLabel(text, this);
    l->setObjectName(name);
    l->adjustSize();
    // Centres the text in the 22 pixel row of the edit boxes: a label 16 high moves down by 3.
    l->move(x, y + (22 - l->height()) / 2);
    return l;
  };

  RB1 = new QRadioButton(this);
  RB1->setObjectName(QStringLiteral("RB1"));
  RB1->setGeometry(30, 56, 20, 22);
  RB2 = new QRadioButton(this);
  RB2->setObjectName(QStringLiteral("RB2"));
  RB2->setGeometry(30, 116, 20, 22);
  RB3 = new QRadioButton(this);
  RB3->setObjectName(QStringLiteral("RB3"));
  RB3->setGeometry(30, 180, 20, 22);
  // The three share one parent, so Qt's auto-exclusivity clears the others when one is checked.
  RB1->setChecked(true);

  Label1 = label(QStringLiteral("Label1"), tr("Capture next "), 54, 56);
  Edit1 = edit(QStringLiteral("Edit1"), QStringLiteral("10"), Label1->x() + Label1->width() + 4, 56, 50);
  Label2 = label(QStringLiteral("Label2"), tr("frames every "), Edit1->x() + 58, 56);
  Edit2 = edit(QStringLiteral("Edit2"), QStringLiteral("5"), Label2->x() + Label2->width() + 4, 56, 50);
  Label3 = label(QStringLiteral("Label3"), tr("frames"), Edit2->x() + 58, 56);
  Label4 = label(QStringLiteral("Label4"), tr("Capture one frame every  "), 54, 116);
  Edit3 = edit(QStringLiteral("Edit3"), QStringLiteral("1000"), Label4->x() + Label4->width() + 4, 116, 64);
  Label5 = label(QStringLiteral("Label5"), tr("milliseconds"), Edit3->x() + 72, 116);
  auto* note = new QLabel(tr("1 second = 1000 millisenconds"), this);
  note->setObjectName(QStringLiteral("LabelNote"));
  note->adjustSize();
  note->move(54, 150);
  Label6 = label(QStringLiteral("Label6"), tr("Capture the first frame of every shot until "), 54, 180);
  Edit4 = edit(QStringLiteral("Edit4"), QStringLiteral("10"), Label6->x() + Label6->width() + 4, 180, 50);
  Label7 = label(QStringLiteral("Label7"), tr("frames"), Edit4->x() + 58, 180);

  // Wider than the usual 414 pixels where a language's sentences need it.
  int W = 414;
  // A text that ends at 430 gives a width of 430 + 24 = 454; shorter ones leave 414.
  for (QWidget* w : std::initializer_list<QWidget*>{Label3, Label5, note}) W = std::max(W, w->x() + w->width() + 24);
  setFixedSize(W, 271);

  BtnOK = new QPushButton(tr("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  // Both buttons are placed from the right edge: at 414 wide, OK covers 210 to 294 and Cancel 306
  // to 390.
  BtnOK->setGeometry(W - 2 * 90 - 24, 271 - 50, 84, 28);
  WidenToText(BtnOK);
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(tr("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setGeometry(W - 90 - 18, 271 - 50, 84, 28);
  WidenToText(BtnCancel);

  // "Capture next ", "frames every " and "frames" select the first mode.
  for (TClickLabel* l : {Label1, Label2, Label3}) connect(l, &TClickLabel::clicked, this, &TFormOptions::Label2Click);
  connect(Label4, &TClickLabel::clicked, this, &TFormOptions::Label5Click);
  for (TClickLabel* l : {Label6, Label7}) connect(l, &TClickLabel::clicked, this, &TFormOptions::Label6Click);
  connect(BtnOK, &QPushButton::clicked, this, &TFormOptions::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormOptions::BtnCancelClick);
}

void TFormOptions::Label2Click() {
  // Check the new button first: Qt refuses to uncheck the checked button of an exclusive group.
  RB1->setChecked(true);
  RB2->setChecked(false);
}

void TFormOptions::Label5Click() {
  RB2->setChecked(true);
  RB1->setChecked(false);
}

void TFormOptions::Label6Click() {
  RB3->setChecked(true);
  RB1->setChecked(false);
  RB2->setChecked(false);
}

void TFormOptions::BtnOKClick() {
  if (RB1->isChecked()) {
    // The second argument repeats the number the box starts with, here and in the other modes, so
    // a new default has to be changed in both places.
    const int32_t N = ReadBoxNumber(Edit1->text(), 10);
    const int32_t M = ReadBoxNumber(Edit2->text(), 5);
    FCapture->StartCaptureByFrame(N, M);
  } else if (RB2->isChecked()) {
    FCapture->StartCaptureByTime(ReadBoxNumber(Edit3->text(), 1000));
  } else if (RB3->isChecked()) {
    FCapture->StartCaptureByShots(ReadBoxNumber(Edit4->text(), 10));
  }
  accept();
}

void TFormOptions::BtnCancelClick() { reject(); }
