#pragma once
// Small controls of the main window and its dialogs: a label that reports clicks and the
// position bar that jumps to the clicked point.
#include <QLabel>
#include <QObject>
#include <QSlider>

// A label with a click notification (the texts beside radio buttons and check boxes).
class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// The position bar: no tick marks, a left click moves the thumb to the click point.
// MouseDown comes before the move a click makes, MouseUp after the release.
class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TTrackBar(QWidget* parent = nullptr);
 signals:
  void MouseDown();
  void MouseUp();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};
