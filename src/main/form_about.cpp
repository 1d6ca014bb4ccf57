/*
 * Builds a frameless modal dialog of fixed size with a picture above and a text panel below. As it
 * has no title bar, a click closes it: the picture's click signal and a left button release on the
 * panel, caught by the event filter, both end in accept(). The constructor fills in the fixed
 * texts, while the version is read each time the dialog is shown.
 */
#include "main/form_about.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include "app/kcp_common.h"
#include "app/program_info.h"
#include "controls/SkinArt.h"
#include "controls/VLImgPanel.h"
#include "controls/desktop_look.h"
#include "desktop/shell_open.h"
#include "main/capture.h"
#include "main/main_widgets.h"
#include "main/fonts.h"


TFormAbout::TFormAbout(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(tr("About"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(396, 233);
  setModal(true);
  if (!UsesDesktopLook()) setFont(BaseFont());  // the desktop look keeps the desktop's font

  panel_help = new TVLImgPanel(this);
  panel_help->setObjectName(QStringLiteral("panel_help"));
  // The picture spans 1 to 395 of 396 pixels and the panel below ends at 161 + 71 = 232 of 233,
  // which leaves a one-pixel border.
  panel_help->setGeometry(1, 1, 394, 160);
  panel_help->SetDrawStyle(suiStretch);
  panel_help->SetPicture(TSkinArt::Picture(QStringLiteral("AboutPicture")));
  panel_help->setCursor(Qt::PointingHandCursor);
  connect(panel_help, &TVLCustomPanel::OnClick, this, &QDialog::accept);

  panel_main = new QWidget(this);
  panel_main->setObjectName(QStringLiteral("panel_main"));
  panel_main->setGeometry(1, 161, 394, 71);
  panel_main->installEventFilter(this);

  auto caption = [this](const QString& text, int y) {
    auto* l = new QLabel(text, panel_main);
    l->adjustSize();
    l->move(20, y);
    // Mouse events fall through the text to panel_main, so a click on it closes the dialog too.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
  };
  QLabel* home = caption(tr("Homepage:"), 10);
  lb_url = new TClickLabel(HomePageURL, panel_main);
  lb_url->setObjectName(QStringLiteral("lb_url"));
  lb_url->setCursor(Qt::PointingHandCursor);
  lb_url->adjustSize();
  // Relies on both adjustSize calls: the address starts 8 pixels after the translated caption, and
  // lb_email takes over the same x.
  lb_url->move(home->x() + home->width() + 8, 10);
  connect(lb_url, &TClickLabel::clicked, this, &TFormAbout::lb_urlClick);

  QLabel* contact = caption(tr("Contact:"), 30);
  lb_email = new QLabel(SupportEmail(), panel_main);
  lb_email->setObjectName(QStringLiteral("lb_email"));
  lb_email->setAttribute(Qt::WA_TransparentForMouseEvents);
  lb_email->setTextInteractionFlags(Qt::NoTextInteraction);
  lb_email->adjustSize();
  lb_email->move(lb_url->x(), 30);
  (void)contact;

  lb_version = new QLabel(panel_main);
  lb_version->setObjectName(QStringLiteral("lb_version"));
  lb_version->setAttribute(Qt::WA_TransparentForMouseEvents);
  lb_version->setGeometry(20, 50, 360, 16);
}

void TFormAbout::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void TFormAbout::FormShow() {
  // Without a Settings object the text ends after the caption.
  lb_version->setText(tr("Version:  ") + (Settings ? Settings->Version() : QString()));
}

void TFormAbout::lb_urlClick() { ShellOpen(this, HomePageURL); }

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel_main && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
