#pragma once
// The About window: the product picture, the home page, the contact address and the version.
#include <QDialog>

class QLabel;
class TClickLabel;
class TVLImgPanel;

// The maker's contact address shown in the About window.

class TFormAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFormAbout(QWidget* owner);

  TVLImgPanel* panel_help;
  QWidget* panel_main;
  TClickLabel* lb_url;
  QLabel* lb_email;
  QLabel* lb_version;

  void FormShow();
  void lb_urlClick();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
