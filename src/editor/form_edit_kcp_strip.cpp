// How the frame editor reaches the frame strip, and the ways into the editor.

#include <QCoreApplication>
#include "desktop/message_box.h"
#include "editor/form_edit_kcp.h"

#include "strip/thumbnails.h"

int TFormEditKCP::FrameCount() const { return ThumbBox ? ThumbBox->ItemsCount() : 0; }

QImage TFormEditKCP::FrameImage(int n) const {
  TThumbItem* it = ThumbBox ? ThumbBox->Items(n - 1) : nullptr;
  if (!it) return {};
  return it->Bitmap();  // shared, in its own format; the view takes a 32-bit copy of it
}

void TFormEditKCP::SetFrameImage(int n, const QImage& Picture) {
  TThumbItem* it = ThumbBox ? ThumbBox->Items(n - 1) : nullptr;
  if (!it || Picture.isNull()) return;
  it->SetBitmap(Picture);  // QImage copies on write, so the frame never shares changes
}

void OpenFrameEditor(TThumbnails* Thumbs, int Index, QWidget* owner) {
  TThumbItem* it = Thumbs ? Thumbs->Items(Index - 1) : nullptr;
  if (!it) return;
  TFormEditKCP editor(owner ? owner->window() : Thumbs->window());
  FormEditKCP = &editor;
  editor.FormInit(it->Bitmap(), Index, Thumbs);
  editor.exec();
  FormEditKCP = nullptr;
}

void ConnectFrameEditor(TThumbnails* Thumbs) {
  if (!Thumbs) return;
  QObject::connect(Thumbs, &TThumbnails::OpenEditorRequested, Thumbs, [Thumbs](TThumbItem* item) {
    if (item) OpenFrameEditor(Thumbs, item->ItemIndex() + 1, item);
  });
}

void EditSelectedFrames(TThumbnails* Thumbs, QWidget* owner) {
  if (!Thumbs || Thumbs->Selected().isEmpty()) {
    InfoBox(owner, QCoreApplication::translate("TFormEditKCP", "No Captured Frames Selected"));
    return;
  }
  Thumbs->EditSelectedFrame();
}
