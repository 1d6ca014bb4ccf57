#include "main/form_settings.h"

#include <QCheckBox>
#include <QPushButton>

#include "app/kcp_common.h"
#include "controls/fit_text.h"
#include "main/main_widgets.h"

TFormSettings* FormSettings = nullptr;

TFormSettings::TFormSettings(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FormSettings"));
  setWindowTitle(tr("Settings"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(414, 224);
  setModal(true);

  CheckBoxAddWatermark = new QCheckBox(this);
  CheckBoxAddWatermark->setObjectName(QStringLiteral("CheckBoxAddWatermark"));
  CheckBoxAddWatermark->setGeometry(40, 70, 20, 22);
  LabelAddWatermark = new TClickLabel(tr("Add time watermark to captured frames"), this);
  LabelAddWatermark->setObjectName(QStringLiteral("LabelAddWatermark"));
  LabelAddWatermark->adjustSize();
  LabelAddWatermark->move(64, 70 + (22 - LabelAddWatermark->height()) / 2);

  BtnOK = new QPushButton(tr("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setGeometry(414 - 2 * 90 - 24, 224 - 50, 84, 28);
  WidenToText(BtnOK);
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(tr("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setGeometry(414 - 90 - 18, 224 - 50, 84, 28);
  WidenToText(BtnCancel);

  connect(LabelAddWatermark, &TClickLabel::clicked, this, &TFormSettings::LabelAddWatermarkClick);
  connect(BtnOK, &QPushButton::clicked, this, &TFormSettings::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormSettings::BtnCancelClick);
  FormCreate();
}

void TFormSettings::FormCreate() { CheckBoxAddWatermark->setChecked(Settings && Settings->AddTimeWatermark); }

void TFormSettings::LabelAddWatermarkClick() { CheckBoxAddWatermark->toggle(); }

void TFormSettings::BtnOKClick() {
  if (Settings) Settings->AddTimeWatermark = CheckBoxAddWatermark->isChecked();
  accept();
}

void TFormSettings::BtnCancelClick() { reject(); }
