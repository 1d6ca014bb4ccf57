// How the frame editor reaches the frame strip (through its model), the "Save" prompt on
// the strip's frames, and the ways into the editor.

#include <QCoreApplication>
#include "desktop/message_box.h"
#include "editor/form_edit_kcp.h"
#include "editor/form_edit_kcp_changed.h"

#include "strip/thumbnails.h"

void TFormEditKCP::bindStrip(TThumbnails* Thumbs) {
  if (ThumbsModel) disconnect(ThumbsModel, nullptr, this, nullptr);
  ThumbBox = Thumbs;
  ThumbsModel = Thumbs ? Thumbs->Model() : nullptr;
  if (!ThumbsModel) return;
  // A capture running behind the editor adds frames: "Next >" follows.
  connect(ThumbsModel, &TThumbsModel::OnItemsChanged, this, [this] { enableNavigation(); });
  connect(ThumbsModel, &TThumbsModel::FrameChanged, this, &TFormEditKCP::frameChanged);
}

void TFormEditKCP::frameChanged(TThumbFrame* f) {
  // Only a view that holds no edit of its own and no running tool takes the frame's new
  // picture; edits (and the "Save" prompt writing them back) keep the editor's picture.
  if (!ThumbsModel || ThumbsModel->IndexOf(f) != ThumbIndex - 1) return;
  if (BMPHistory.Count() > 1 || ActiveActionCount() > 0 || PanelBtn->isHidden() || FCropRBLayer->Visible() ||
      FResizeLayer->Visible() || FImgWMLayer->Visible())
    return;
  showPicture(FrameImage(ThumbIndex));
  BMPHistory.Clear();
  BMPHistory.AddImage(Picture());
  UpdateUndoRedoButtons();
  ShowFrameInfo();
}

int TFormEditKCP::FrameCount() const { return ThumbsModel ? ThumbsModel->ItemsCount() : 0; }

QImage TFormEditKCP::FrameImage(int n) const {
  const TThumbFrame* f = ThumbsModel ? ThumbsModel->Items(n - 1) : nullptr;
  if (!f) return {};
  return f->Bitmap;  // shared, in its own format; the view takes a 32-bit copy of it
}

void TFormEditKCP::SetFrameImage(int n, const QImage& Picture) {
  if (ThumbsModel) ThumbsModel->SetFrameBitmap(n - 1, Picture);
}

void TFormEditKCP::ShowSavePrompt() {
  TEditorFrames frames(this);
  TFormChanged prompt(this);
  prompt.Init(&ActionXML.Document(), Picture(), ThumbIndex, &frames);
  FormChanged = &prompt;
  prompt.exec();
  FormChanged = nullptr;
}

void OpenFrameEditor(TThumbnails* Thumbs, int Index, QWidget* owner) {
  const TThumbFrame* f = Thumbs ? Thumbs->Model()->Items(Index - 1) : nullptr;
  if (!f) return;
  TFormEditKCP editor(owner ? owner->window() : Thumbs->window());
  FormEditKCP = &editor;
  editor.FormInit(f->Bitmap, Index, Thumbs);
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
  if (!Thumbs || Thumbs->Model()->Selected().isEmpty()) {
    InfoBox(owner, QCoreApplication::translate("TFormEditKCP", "No Captured Frames Selected"));
    return;
  }
  Thumbs->EditSelectedFrame();
}
