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
  const QPixmap& Picture() const { return m_Picture; }
  void SetPicture(const QPixmap& p);
  bool Transparent() const { return m_Transparent; }
  virtual void SetTransparent(bool v);
  bool AutoSize() const { return m_AutoSize; }
  void SetAutoSize(bool v);
  TVLDrawStyle DrawStyle() const { return m_DrawStyle; }
  void SetDrawStyle(TVLDrawStyle v);
  bool EraseBackground() const { return m_EraseBackground; }
  void SetEraseBackground(bool v) { m_EraseBackground = v; }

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
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign a) { FAlign = a; }
  QRect LastDrawCaptionRect() const { return m_LastDrawCaptionRect; }
  int CaptionPosX() const { return m_CaptionPosX; }
  int CaptionPosY() const { return m_CaptionPosY; }
  void SetCaptionPos(int x, int y) { m_CaptionPosX = x; m_CaptionPosY = y; update(); }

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

  QPixmap m_Picture;
  bool m_Transparent = false;
  bool m_AutoSize = false;
  int m_CaptionPosX = -1;
  int m_CaptionPosY = -1;
  TVLDrawStyle m_DrawStyle = suiNormal;
  bool m_EraseBackground = false;
  QRect m_LastDrawCaptionRect;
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
