#pragma once
// The video panel: the widget the player shows its pictures in. The picture is scaled to
// fit with its display aspect ratio and centred on black; black when nothing is shown.
// Pass the panel to TFFPlayer::Open as its screen.
#include <QImage>
#include <QWidget>

#include "player/FFPlayer.h"

class TVideoPanel : public QWidget, public TVideoScreen {
  Q_OBJECT
 public:
  explicit TVideoPanel(QWidget* parent = nullptr);

  void ShowVideoFrame(const QImage& frame, QSize displaySize) override;
  void ClearVideoFrame() override;

  // The rectangle the picture occupies now (empty when black).
  QRect PictureRect() const;
  const QImage& Picture() const { return FPicture; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage FPicture;
  QSize FDisplaySize;
  QImage FScaled;  // FPicture at the size of PictureRect
  qint64 FScaledKey = 0;
};
