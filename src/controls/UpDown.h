#pragma once
// Up-down arrows bound to a number box: each click steps the number in the box by
// Increment within Min..Max, starting from the typed number (brought into the range) or,
// when the box holds none, from the last position. Typed numbers are not limited.
#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit* associate, int min, int max, int increment, QWidget* parent);
  QLineEdit* Associate() const { return FAssociate; }
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Increment() const { return FIncrement; }
  QToolButton* Up() const { return FUp; }
  QToolButton* Down() const { return FDown; }
  int Position() const;
  // Sets the position (brought into the range) and writes it into the box.
  void SetPosition(int value);
  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Step(int direction);
  QLineEdit* FAssociate;
  int FMin, FMax, FIncrement;
  int FPosition;
  QToolButton* FUp;
  QToolButton* FDown;
};
