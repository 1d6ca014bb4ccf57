#pragma once
// What the frame editor's tools share: the canvas they work on and the edit request they
// send when an edit is complete. A tool never changes the picture for good itself: it asks
// (an edit request), and the editor window is the one receiver that commits the request
// (TFormEditKCP::CommitEdit: picture, action document, history, buttons).
#include <QImage>
#include <QString>

#include "editor/ActionDocument.h"
#include "editor/ImageView.h"

struct TEditRequest {
  QString Action;                           // the action's element: "Crop", "Resize", "TextWM", "ImgWM"
  TActionDocument::TAttributes Attributes;  // its attributes after Active, in writing order
  QImage Picture;                           // the picture the edit leads to
};

inline TEditRequest CropRequest(int X, int Y, int Width, int Height, const QImage& Picture) {
  return {QStringLiteral("Crop"), TActionDocument::CropAttributes(X, Y, Width, Height), Picture};
}
inline TEditRequest ResizeRequest(int Width, int Height, const QImage& Picture) {
  return {QStringLiteral("Resize"), TActionDocument::ResizeAttributes(Width, Height), Picture};
}

// The part of the editor window the tools draw on: the view with its five layers, and the
// picture saved when a tool started (the window's FTmpBMP), from which a cancel restores.
struct TEditorCanvas {
  TImageView* View = nullptr;
  TRubberbandLayer* CropBand = nullptr;
  TBitmapLayer* ResizeLayer = nullptr;
  TRubberbandLayer* ResizeBand = nullptr;
  TBitmapLayer* WatermarkLayer = nullptr;
  TRubberbandLayer* WatermarkBand = nullptr;
  QImage* SavedPicture = nullptr;
  // The picture shown (the view's bitmap).
  QImage& Picture() const { return View->Bitmap(); }
};
