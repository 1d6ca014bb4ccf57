#pragma once
// Picture panel: a container that paints a picture once, stretched or tiled, optionally
// over its parent's own painting (pseudo-transparency), and an optional one-line caption.
#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QWidget>

enum TVLDrawStyle { suiNormal = 0, suiStretch = 1, suiTile = 2 };

class TVLCustomPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TVLCustomPanel(QWidget* parent = nullptr);
  ~TVLCustomPanel() override;

  // Copies the picture (device pixel ratio respected), then repaints.
  const QPixmap& Picture() const { return FPicture; }
  void SetPicture(const QPixmap& p);
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool v);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);
  void SetDrawStyle(TVLDrawStyle v);
  bool EraseBackground() const { return FEraseBackground; }
  void SetEraseBackground(bool v) { FEraseBackground = v; }

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& c);
  // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter (default).
  Qt::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(Qt::Alignment a) { FAlignment = a; update(); }
  QColor Color() const { return FColor; }
  void SetColor(const QColor& c) { FColor = c; update(); }
  // Keeps aligned children away from the edges (contents margins); draws nothing.
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int w);
  // How the panel sits in its parent's layout, for AutoSize: none, left/right, top/bottom, client.
  enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
  void SetAlign(TAlign a) { FAlign = a; }
  QRect LastDrawCaptionRect() const { return FLastDrawCaptionRect; }
  void SetCaptionPos(int x, int y) { FCaptionPosX = x; FCaptionPosY = y; update(); }

 signals:
  void OnClick();

 protected:
  virtual void UpdateBackground();
  virtual void CaptionChanged(const QRect& r);
  virtual void PictureChanged();
  void ApplyAutoSize();
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void PaintParent(class QPainter& p);
  QPixmap DrawnPicture() const;  // the picture with its transparent colour masked when Transparent

  QPixmap FPicture;
  bool FTransparent = false;
  bool FAutoSize = false;
  int FCaptionPosX = -1;
  int FCaptionPosY = -1;
  TVLDrawStyle FDrawStyle = suiNormal;
  bool FEraseBackground = false;
  QRect FLastDrawCaptionRect;
  QString FCaption;
  Qt::Alignment FAlignment = Qt::AlignHCenter;
  QColor FColor = QColor(240, 240, 240);
  int FBorderWidth = 0;
  TAlign FAlign = alNone;
  bool FPainting = false;
};

class TVLImgPanel : public TVLCustomPanel {
  Q_OBJECT
 public:
  using TVLCustomPanel::TVLCustomPanel;
};
