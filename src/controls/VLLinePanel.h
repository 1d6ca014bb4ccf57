#pragma once
// Line panel: a container whose border is up to three nested one-pixel rings in
// BorderColor1 (outer), BorderColor2 and BorderColor3; BorderWidth is the number of rings.
#include <QColor>
#include <QWidget>

class TVLLinePanel : public QWidget {
  Q_OBJECT
  // The panel colour; a style sheet sets it as qproperty-Color.
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)
 public:
  explicit TVLLinePanel(QWidget* parent = nullptr);

  void SetBorderColor(int index, const QColor& c);  // index 0..2, invalidates
  QColor BorderColor1() const { return FColors[0]; }
  QColor BorderColor2() const { return FColors[1]; }
  void SetBorderColor1(const QColor& c) { SetBorderColor(0, c); }
  void SetBorderColor2(const QColor& c) { SetBorderColor(1, c); }
  void SetBorderColor3(const QColor& c) { SetBorderColor(2, c); }
  // Number of rings (only three are ever drawn); also keeps children inside the border.
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int w);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& c) { FColor = c; update(); }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& c) { FCaption = c; update(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor FColors[3] = {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)};
  int FBorderWidth = 0;
  QColor FColor = QColor(240, 240, 240);
  QString FCaption;
};
