/*
 * Edits two choices, the time watermark and the desktop look, and puts them into effect when OK is
 * pressed. FormCreate loads the current values into the check boxes at the end of the constructor.
 * OK writes the watermark choice to Settings, closes the dialog and switches the look if it
 * differs from the one in use; Cancel leaves both as they were.
 */
#include "main/form_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "app/kcp_common.h"
#include "app/preferences.h"
#include "controls/desktop_look.h"
#include "controls/fit_text.h"
#include "desktop/message_box.h"
#include "main/main_widgets.h"
#include "main/theme.h"
#include "main/unit_main.h"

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
  CheckBoxDesktopLook = new QCheckBox(this);
  CheckBoxDesktopLook->setObjectName(QStringLiteral("CheckBoxDesktopLook"));
  CheckBoxDesktopLook->setGeometry(40, 102, 20, 22);
  LabelDesktopLook = new TClickLabel(tr("Use the desktop's look"), this);
  LabelDesktopLook->setObjectName(QStringLiteral("LabelDesktopLook"));
  LabelDesktopLook->adjustSize();
  LabelDesktopLook->move(64, 102 + (22 - LabelDesktopLook->height()) / 2);
  LabelDesktopLook->setToolTip(tr("The style, colours, icons and font of your desktop instead of Kinoclip's own"));
  // The check box has no text, so assistive technology would otherwise find no name for it.
  CheckBoxDesktopLook->setAccessibleName(LabelDesktopLook->text());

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
  connect(LabelDesktopLook, &TClickLabel::clicked, CheckBoxDesktopLook, &QCheckBox::toggle);
  connect(BtnOK, &QPushButton::clicked, this, &TFormSettings::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormSettings::BtnCancelClick);
  // Comes last because it sets both check boxes, which must exist by then.
  FormCreate();
}

void TFormSettings::FormCreate() {
  // Without a Settings object the box starts unchecked.
  CheckBoxAddWatermark->setChecked(Settings && Settings->AddTimeWatermark);
  CheckBoxDesktopLook->setChecked(UsesDesktopLook());
}

void TFormSettings::LabelAddWatermarkClick() { CheckBoxAddWatermark->toggle(); }

void TFormSettings::BtnOKClick() {
  if (Settings) Settings->AddTimeWatermark = CheckBoxAddWatermark->isChecked();
  const bool desktop = CheckBoxDesktopLook->isChecked();
  accept();
  // An unchanged choice skips the theme installation and the write to the preferences.
  if (desktop != UsesDesktopLook()) ApplyDesktopLook(desktop);
}

void TFormSettings::ApplyDesktopLook(bool on) {
  // The theme goes in before ApplyLook, which measures its controls with the application's font.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) InstallTheme(*app, on);
  if (FormMain) FormMain->ApplyLook();
  QString why;
  // BtnOKClick has already hidden this dialog through accept(), so the warning belongs to the
  // parent window where there is one.
  if (!SetUseDesktopLook(on, &why)) WarningBox(parentWidget() ? parentWidget() : this, why, tr("Warning"));
}

void TFormSettings::BtnCancelClick() { reject(); }
