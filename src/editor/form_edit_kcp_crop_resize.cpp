/*
 * Runs the crop and resize tools on the editor's view, and the resize by a percentage from a menu.
 * A tool starts by showing its rubber band, whose callbacks adjust each drag and refresh the
 * readout; applying it ends the mode and emits EditRequested with the finished picture, which
 * CommitEdit receives. Band visibility doubles as the record of which tool is running, and
 * starting one cancels the other. During a resize the view holds no picture: it sits in
 * SavedPicture, and whoever ends the mode must give the view a picture again.
 */
#include "editor/form_edit_kcp_crop_resize.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "image/bitmap_ops.h"
#include "editor/EditorGeometry.h"
#include "editor/form_edit_kcp.h"

namespace {
// The whole of src stretched nearest-neighbour to W x H; null when a picture of that size
// cannot be made.
QImage stretchedPicture(const QImage& src, int W, int H) {
  if (W <= 0 || H <= 0 || src.isNull()) return {};
  {
    // A trial allocation: QImage turns null when it cannot get the memory, which is found out here
    // before the stretch begins. The inner braces free the trial image first, so the two never
    // exist together.
    const QImage probe(W, H, QImage::Format_RGB32);
    if (probe.isNull()) return {};
  }
  QImage out = StretchNearest(src, W, H);
  // The result is brought to RGB32 whatever the source's format. The conversion can fail too, so
  // callers test for null.
  if (!out.isNull() && out.format() != QImage::Format_RGB32) out = out.convertToFormat(QImage::Format_RGB32);
  return out;
}
}  // namespace

TCropResizeTools::TCropResizeTools(const TEditorCanvas& Canvas, const TCropResizeControls& Controls, QObject* parent)
    : QObject(parent), FCanvas(Canvas), FControls(Controls) {
  setObjectName(QStringLiteral("CropResizeTools"));
  for (TRubberbandLayer* rb : {FCanvas.CropBand, FCanvas.ResizeBand}) {
    // rb is captured by value, since the loop variable is gone when the band calls back.
    rb->OnResizing = [this, rb](const TFloatRect& O, TFloatRect& N, TRBDragState s, Qt::KeyboardModifiers m) {
      RubberbandResizing(rb, O, N, s, m);
    };
    rb->OnChange = [this] { RubberbandChanged(); };
  }
}

// The form's layers, view, buttons and menu must exist before this call, because their pointers
// are copied here. The form becomes the parent and so deletes the tools.
TCropResizeTools* SetupCropResizeTools(TFormEditKCP* form) {
  TCropResizeControls controls{form->BtnCrop,   form->ImageCrop,   form->BtnResize,
                               form->ImageResize, form->BtnResize_1, form->PopupMenuResize_1};
  auto* tools = new TCropResizeTools(form->Canvas(), controls, form);
  QObject::connect(tools, &TCropResizeTools::EditRequested, form, &TFormEditKCP::CommitEdit);
  QObject::connect(tools, &TCropResizeTools::ReadoutChanged, form, &TFormEditKCP::ShowReadout);
  QObject::connect(tools, &TCropResizeTools::HintChanged, form, &TFormEditKCP::ShowInfoOnStatusBar);
  return tools;
}

// ---- crop -----------------------------------------------------------------------------------------

void TCropResizeTools::BtnCropClick() {
  // Swapped here as well as in BeginCrop, which returns before its own swap when the band is
  // already up.
  FControls.BtnCrop->hide();
  FControls.ImageCrop->show();
  BeginCrop();
}

void TCropResizeTools::ImageCropClick() {
  FControls.BtnCrop->show();
  FControls.ImageCrop->hide();
  EndCropMode();
}

void TCropResizeTools::BeginCrop() {
  // A second start would throw away the rectangle the user has placed.
  if (FCanvas.CropBand->Visible()) return;
  CancelTools();
  // CancelTools puts the crop button back; the crop picture stands for the running tool.
  FControls.BtnCrop->hide();
  FControls.ImageCrop->show();
  // Must follow CancelTools: a running resize has emptied the view, and only the cancel puts back
  // the picture whose size is read here.
  FCanvas.CropBand->SetLocation(CropStartRect(FCanvas.View->size(), Picture().size()));
  FCanvas.CropBand->MouseEvents = true;
  FCanvas.CropBand->SetVisible(true);
  // Comes after SetVisible, because the readout is made only for a visible band.
  ShowRubberbandInfo(true, true);
  emit HintChanged(QCoreApplication::translate("TFormEditKCP", "Right click on image to execute crop or cancel"));
}

void TCropResizeTools::ApplyCrop() {
  if (!FCanvas.CropBand->Visible()) return;
  const TFloatRect r = FCanvas.CropBand->Location();
  // The band is in view coordinates and the crop in picture coordinates. With an offset of 100, a
  // left edge at 130 becomes X = 30.
  const int ox = FCanvas.View->OffsetX(), oy = FCanvas.View->OffsetY();
  const int X = NearestInt(r.Left) - ox, Y = NearestInt(r.Top) - oy;
  const int W = NearestInt(r.Right - r.Left), H = NearestInt(r.Bottom - r.Top);
  EndCropMode();
  if (W > 0 && H > 0 && !Picture().isNull()) {
    // QImage::copy does not trim a rectangle that reaches past the picture; it fills that part
    // with zero pixels, so the block is W x H as the request says.
    const QImage block = Picture().copy(X, Y, W, H);
    if (!block.isNull()) emit EditRequested(CropRequest(X, Y, W, H, block));
  }
  ClearRubberbandInfo();
}

void TCropResizeTools::EndCropMode() {
  // Makes the call harmless when no crop is running, which CancelTools relies on.
  if (!FCanvas.CropBand->Visible()) return;
  FCanvas.CropBand->MouseEvents = false;
  FCanvas.CropBand->SetVisible(false);
  FCanvas.View->update();
  FControls.BtnCrop->show();
  FControls.ImageCrop->hide();
  emit HintChanged(QString());
  ClearRubberbandInfo();
}

// ---- resize ---------------------------------------------------------------------------------------

void TCropResizeTools::BtnResizeClick() {
  FControls.BtnResize->hide();
  FControls.ImageResize->show();
  BeginResize();
}

void TCropResizeTools::ImageResizeClick() {
  FControls.BtnResize->show();
  FControls.ImageResize->hide();
  // Has to be asked before EndResizeMode, which hides the layer and the band.
  const bool running = ResizeRunning();
  EndResizeMode();
  if (running) FCanvas.View->SetBitmap(*FCanvas.SavedPicture);
}

void TCropResizeTools::BeginResize() {
  if (FCanvas.ResizeLayer->Visible() && FCanvas.ResizeBand->Visible()) return;
  CancelTools();
  FControls.BtnResize->hide();
  FControls.ImageResize->show();
  // Taken now because the view is emptied below, while the start rectangle still needs the size.
  const QSize size = Picture().size();
  *FCanvas.SavedPicture = Picture().copy();
  // The layer takes over the picture before the view lets go of it; from then on the layer alone
  // shows it.
  FCanvas.ResizeLayer->SetBitmap(Picture());
  FCanvas.View->SetBitmap(QImage());
  FCanvas.ResizeLayer->SetVisible(true);
  FCanvas.ResizeBand->SetLocation(ResizeStartRect(FCanvas.View->size(), size));
  FCanvas.ResizeBand->MouseEvents = true;
  FCanvas.ResizeBand->SetVisible(true);
  FCanvas.View->update();
  emit HintChanged(QCoreApplication::translate("TFormEditKCP", "Right click on image to execute resize or cancel"));
  ShowRubberbandInfo(false, true);
}

void TCropResizeTools::ApplyResize() {
  if (!ResizeRunning()) return;
  const TFloatRect r = FCanvas.ResizeBand->Location();
  const int W = NearestInt(r.Right - r.Left), H = NearestInt(r.Bottom - r.Top);
  // Leaves the view empty, so both outcomes below must supply a picture: the committed one or the
  // saved one.
  EndResizeMode();
  // Stretches the saved picture, as the view has none. A band from 40 to 200 gives a width of 160.
  const QImage stretched = stretchedPicture(*FCanvas.SavedPicture, W, H);
  if (!stretched.isNull())
    emit EditRequested(ResizeRequest(W, H, stretched));
  else
    FCanvas.View->SetBitmap(*FCanvas.SavedPicture);  // the stretch failed: the picture as it was
  ClearRubberbandInfo();
}

// Does not put the picture back into the view; callers do that themselves, since after an apply a
// new picture follows.
void TCropResizeTools::EndResizeMode() {
  if (!ResizeRunning()) return;
  FCanvas.ResizeLayer->SetVisible(false);
  FCanvas.ResizeBand->MouseEvents = false;
  FCanvas.ResizeBand->SetVisible(false);
  FCanvas.View->update();
  FControls.BtnResize->show();
  FControls.ImageResize->hide();
  emit HintChanged(QString());
  ClearRubberbandInfo();
}

void TCropResizeTools::CancelTools() {
  EndCropMode();
  // Restoring stands before EndResizeMode, after which the resize no longer counts as running and
  // the view would stay empty.
  if (ResizeRunning()) FCanvas.View->SetBitmap(*FCanvas.SavedPicture);
  EndResizeMode();
}

void TCropResizeTools::BtnResize_1Click() {
  // Also makes sure that the view holds its picture again when a menu item is chosen.
  CancelTools();
  QPushButton* b = FControls.BtnResize_1;
  // Opens 5 pixels to the right of the button. popup returns at once, and the choice is handled
  // later by PPMenuResize_1Click.
  FControls.PopupMenuResize_1->popup(b->mapToGlobal(QPoint(b->width() + 5, 5)));
}

void TCropResizeTools::PPMenuResize_1Click(QObject* Sender) {
  auto* item = qobject_cast<QAction*>(Sender);
  if (!item) return;
  const int P = PercentFromCaption(item->text());
  // A negative value marks a caption without a usable percentage.
  if (P < 0) return;
  const QSize n = PercentSize(Picture().size(), P);
  // A picture cannot shrink to nothing: such a step is not taken.
  if (n.width() <= 0 || n.height() <= 0) return;
  const QImage stretched = stretchedPicture(Picture(), n.width(), n.height());
  // When the stretch fails nothing is emitted, and the picture stays, since the view was not
  // touched.
  if (!stretched.isNull()) emit EditRequested(ResizeRequest(n.width(), n.height(), stretched));
}

// ---- rubber bands ---------------------------------------------------------------------------------

void TCropResizeTools::RubberbandResizing(TRubberbandLayer*, const TFloatRect& OldLocation, TFloatRect& NewLocation,
                                          TRBDragState DragState, Qt::KeyboardModifiers Shift) {
  // NewLocation is both input and result: the rule changes it in place before the band takes it.
  // The visible crop band, not the sender, tells the rule which tool is being dragged.
  RubberbandResizingRule(OldLocation, NewLocation, DragState, Shift.testFlag(Qt::ControlModifier),
                         Shift.testFlag(Qt::ShiftModifier), FCanvas.CropBand->Visible(), FCanvas.View->OffsetX(),
                         FCanvas.View->OffsetY(), Picture().width(), Picture().height());
}

void TCropResizeTools::RubberbandChanged() {
  // With both bands hidden nothing is sent, so moving a band before it is shown leaves the readout
  // alone.
  if (FCanvas.CropBand->Visible()) ShowRubberbandInfo(true, true);
  else if (FCanvas.ResizeBand->Visible()) ShowRubberbandInfo(false, true);
}

void TCropResizeTools::ShowRubberbandInfo(bool ShowPos, bool ShowSize) {
  TRubberbandLayer* rb = nullptr;
  if (FCanvas.ResizeBand->Visible()) rb = FCanvas.ResizeBand;
  else if (FCanvas.CropBand->Visible()) rb = FCanvas.CropBand;
  if (!rb) return;
  const TFloatRect& r = rb->Location();
  int X = NearestInt(r.Left), Y = NearestInt(r.Top);
  const int W = NearestInt(r.Right) - NearestInt(r.Left), H = NearestInt(r.Bottom) - NearestInt(r.Top);
  // Only a crop has a place in the picture, so only its position is converted, in the same way as
  // in ApplyCrop: a top edge at 75 with an offset of 50 reads 25.
  if (FCanvas.CropBand->Visible()) {
    X -= FCanvas.View->OffsetX();
    Y -= FCanvas.View->OffsetY();
  }
  emit ReadoutChanged(RubberbandInfoText(X, Y, W, H, ShowPos, ShowSize));
}
