/*
 * Runs two watermark tools on one shared canvas, each keeping the picture recoverable until the
 * user confirms. The text tool stores a snapshot when it starts, draws its previews from that
 * snapshot into the view, and on OK sends the shown picture as an edit request; Cancel or closing
 * the window puts the snapshot back. The image tool lets the watermark float on a layer with a
 * rubber band and blends it into a copy of the picture only on merge. Results and panel slides
 * leave as signals, which SetupWatermarkTools connects to the window.
 */
#include "editor/form_edit_kcp_wm.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include "app/folders.h"
#include "desktop/message_box.h"
#include "editor/form_edit_kcp.h"

TWatermarkTools::TWatermarkTools(const TEditorCanvas& Canvas, QFrame* PanelTextWM, QFrame* PanelImgWM,
                                 QMenu* PopupMenuImgWM, QObject* parent)
    : QObject(parent), FCanvas(Canvas), FPanelTextWM(PanelTextWM), FPanelImgWM(PanelImgWM) {
  // WatermarkToolsOf finds the tools by this name, so the two strings must stay the same.
  setObjectName(QStringLiteral("WatermarkTools"));
  TextPanel = new TTextWMPanel(PanelTextWM);
  ImgPanel = new TImgWMPanel(PanelImgWM);

  connect(TextPanel, &TTextWMPanel::PreviewNeeded, this, &TWatermarkTools::RenderTextPreview);
  connect(TextPanel->BtnTextWMOK, &QPushButton::clicked, this, &TWatermarkTools::BtnTextWMOKClick);
  connect(TextPanel->BtnTextWMCancel, &QPushButton::clicked, this, &TWatermarkTools::BtnTextWMCancelClick);

  connect(ImgPanel->BtnOpenImgFile, &QPushButton::clicked, this, &TWatermarkTools::BtnOpenImgFileClick);
  connect(ImgPanel, &TImgWMPanel::OpacityChanged, this, &TWatermarkTools::TrackBarImgWmTransChange);
  connect(ImgPanel->BtnImgWMOK, &QPushButton::clicked, this, &TWatermarkTools::BtnImgWMOKClick);
  connect(ImgPanel->BtnImgWMCancel, &QPushButton::clicked, this, &TWatermarkTools::BtnImgWMCancelClick);

  ItemMergeWM = PopupMenuImgWM->addAction(QCoreApplication::translate("TWatermarkTools", "Merge"));
  ItemMergeWM->setObjectName(QStringLiteral("ItemMergeWM"));
  ItemDeleteWM = PopupMenuImgWM->addAction(QCoreApplication::translate("TWatermarkTools", "Delete"));
  ItemDeleteWM->setObjectName(QStringLiteral("ItemDeleteWM"));
  // The menu items merge or drop the watermark and leave the panel open; the panel's OK and Cancel
  // do the same and slide it out.
  connect(ItemMergeWM, &QAction::triggered, this, &TWatermarkTools::MergeImageWatermark);
  connect(ItemDeleteWM, &QAction::triggered, this, &TWatermarkTools::DiscardImageWatermark);
}

TWatermarkTools* SetupWatermarkTools(TFormEditKCP* form) {
  auto* tools = new TWatermarkTools(form->Canvas(), form->PanelTextWM, form->PanelImgWM, form->PopupMenuImgWM, form);
  QObject::connect(form->BtnAddTextWM, &QPushButton::clicked, tools, &TWatermarkTools::BtnAddTextWMClick);
  QObject::connect(form->BtnAddImgWM, &QPushButton::clicked, tools, &TWatermarkTools::BtnAddImgWMClick);
  QObject::connect(form, &TFormEditKCP::Opening, tools, &TWatermarkTools::WindowOpening);
  QObject::connect(form, &TFormEditKCP::PanelShown, tools, &TWatermarkTools::PanelShown);
  QObject::connect(form, &TFormEditKCP::Closing, tools, &TWatermarkTools::WindowClosing);
  QObject::connect(tools, &TWatermarkTools::EditRequested, form, &TFormEditKCP::CommitEdit);
  // Both objects live in one thread, so this is a direct call: the other tools have ended by the
  // time the emit returns. BtnAddTextWMClick relies on that.
  QObject::connect(tools, &TWatermarkTools::ToolStarting, form, &TFormEditKCP::CancelTools);
  QObject::connect(tools, &TWatermarkTools::ReadoutChanged, form, &TFormEditKCP::ShowReadout);
  QObject::connect(tools, &TWatermarkTools::PanelSlideRequested, form, [form](QFrame* panel, bool show) {
    if (show) form->StartShowPanel(panel);
    else form->StartHidePanel(panel);
  });
  return tools;
}

TWatermarkTools* WatermarkToolsOf(TFormEditKCP* form) {
  return form ? form->findChild<TWatermarkTools*>(QStringLiteral("WatermarkTools"), Qt::FindDirectChildrenOnly) : nullptr;
}

// Refilling the list also puts the font choice back to its default.
void TWatermarkTools::WindowOpening() { TextPanel->FillFonts(TTextWMPanel::ScreenFonts()); }

void TWatermarkTools::PanelShown(QFrame* Panel) {
  if (Panel == FPanelTextWM) {
    TextPanel->TrackBarTrans->setFocus();
    TextPanel->BtnTextWMOK->setFocus();
  } else if (Panel == FPanelImgWM) {
    ImgPanel->TrackBarImgWmTrans->setFocus();
    ImgPanel->BtnImgWMOK->setFocus();
  }
}

// ---- text watermark ----------------------------------------------------------------------

void TWatermarkTools::BtnAddTextWMClick() {
  // Must come before the snapshot: cancelling a running resize restores its picture, and that
  // restored picture is the one to save.
  emit ToolStarting();
  *FCanvas.SavedPicture = Picture().copy();
  // Set before the first preview, which RenderTextPreview would otherwise skip. That preview means
  // OK commits the text even if no setting was touched.
  FTextRunning = true;
  emit PanelSlideRequested(FPanelTextWM, true);
  RenderTextPreview();
}

void TWatermarkTools::RenderTextPreview() {
  if (!FTextRunning) return;  // settings changed while the tool is not running draw nothing
  // Drawn from the snapshot, not from the shown picture, so the text of earlier previews does not
  // pile up.
  FCanvas.View->SetBitmap(TextPanel->RenderTextPreview(*FCanvas.SavedPicture));
}

void TWatermarkTools::BtnTextWMOKClick() {
  if (!FTextRunning) return;
  // Cleared before the request goes out: a second click on OK while the panel slides away sends
  // nothing, and WindowClosing no longer takes the text back.
  FTextRunning = false;
  // The last preview is the edit; nothing is drawn again.
  emit EditRequested({QStringLiteral("TextWM"), TextWMAttributes(TextPanel->Params()), Picture()});
  emit PanelSlideRequested(FPanelTextWM, false);
}

void TWatermarkTools::BtnTextWMCancelClick() {
  // Restored only while the tool runs; at other times the snapshot is out of date and would
  // overwrite later edits.
  if (FTextRunning) FCanvas.View->SetBitmap(*FCanvas.SavedPicture);
  FTextRunning = false;
  emit PanelSlideRequested(FPanelTextWM, false);
}

// ---- image watermark ---------------------------------------------------------------------

void TWatermarkTools::BtnAddImgWMClick() {
  // Only the panel opens here; there is nothing to merge until a file has been loaded.
  emit ToolStarting();
  emit PanelSlideRequested(FPanelImgWM, true);
}

void TWatermarkTools::BtnOpenImgFileClick() {
  // The dialog starts in the folder of the last chosen file, or in the user's documents folder
  // when none was chosen yet.
  const QString start = ImgPanel->EditImgFile->text().isEmpty()
                            ? GetSpecialFolder(CSIDL_PERSONAL)
                            : QFileInfo(ImgPanel->EditImgFile->text()).absolutePath();
  const QString file = QFileDialog::getOpenFileName(Owner(), QCoreApplication::translate("TWatermarkTools", "Open"), start, PictureFileFilter());
  if (!file.isEmpty()) OpenImageFile(file);
}

void TWatermarkTools::OpenImageFile(const QString& fileName) {
  // Set before loading, so a file that fails to load still shows its name and its folder is where
  // the next dialog starts. A merge records this text as the watermark's file.
  ImgPanel->EditImgFile->setText(fileName);
  const QImage B = LoadWatermarkPicture(fileName);
  if (B.isNull()) {
    DiscardImageWatermark();  // nothing stays pending, OK merges nothing
    ErrorBox(Owner(), QCoreApplication::translate("TWatermarkTools", "The picture file \"%1\" cannot be read.").arg(QFileInfo(fileName).fileName()));
    return;
  }
  ShowImageWatermark(B);
}

// There is one watermark layer, so a new picture replaces a pending one. The position is given to
// the band alone, and the merge reads it back from there.
void TWatermarkTools::ShowImageWatermark(const QImage& B) {
  TBitmapLayer* layer = FCanvas.WatermarkLayer;
  TRubberbandLayer* band = FCanvas.WatermarkBand;
  layer->SetBitmap(B);
  layer->MasterAlpha = ImgPanel->TrackBarImgWmTrans->value();
  layer->SetVisible(true);
  TFloatRect r;
  // In the middle of what the user sees of the view (the whole view unless it scrolls).
  const QRect seen = FCanvas.View->VisibleArea();
  // With a visible area starting at 100 and 640 wide, a 200 wide watermark gets Left = 100 + 440 /
  // 2 = 320 and Right = 520. One 800 wide gets Left = 100 - 80 = 20 and sticks out equally on both
  // sides.
  r.Left = seen.left() + (seen.width() - B.width()) / 2;
  r.Top = seen.top() + (seen.height() - B.height()) / 2;
  r.Right = r.Left + B.width();
  r.Bottom = r.Top + B.height();
  band->SetLocation(r);
  band->MouseEvents = true;
  band->SetVisible(true);
  FCanvas.View->update();
}

void TWatermarkTools::TrackBarImgWmTransChange() {
  // With nothing pending this has no lasting effect, as ShowImageWatermark reads the slider again.
  FCanvas.WatermarkLayer->MasterAlpha = ImgPanel->TrackBarImgWmTrans->value();
  FCanvas.View->update();
}

bool TWatermarkTools::ImageWatermarkPending() const {
  return FCanvas.WatermarkLayer->Visible() && FCanvas.WatermarkBand->Visible();
}

void TWatermarkTools::MergeImageWatermark() {
  // Lets OK be pressed with no picture loaded: the panel just closes and no edit is sent.
  if (!ImageWatermarkPending()) return;
  const TFloatRect& loc = FCanvas.WatermarkBand->Location();
  // The band is placed in view coordinates, so the view's offsets are needed to find the place in
  // the picture. Width and height also come from the band, which the user may have resized, not
  // from the bitmap.
  const TWMRect r = WatermarkRectFromBand(QRectF(QPointF(loc.Left, loc.Top), QPointF(loc.Right, loc.Bottom)),
                                          FCanvas.View->OffsetX(), FCanvas.View->OffsetY());
  FCanvas.WatermarkBand->SetVisible(false);
  FCanvas.View->update();
  const int alpha = FCanvas.WatermarkLayer->MasterAlpha;
  // The blend goes into a copy, so the shown picture stays as it is and the result travels in the
  // request.
  QImage merged = Picture().copy();
  ::MergeImageWatermark(merged, FCanvas.WatermarkLayer->Bitmap, r.X, r.Y, r.Width, r.Height, alpha);
  // Must follow the blend, because it empties the layer's bitmap, and precede the request, so that
  // the window handles the edit with no watermark pending.
  DiscardImageWatermark();
  emit EditRequested(
      {QStringLiteral("ImgWM"), ImgWMAttributes(r.X, r.Y, r.Width, r.Height, alpha, ImgPanel->EditImgFile->text()), merged});
  emit ReadoutChanged(QString());
}

// Works with nothing pending too, which the failed load and Cancel rely on. The file name stays in
// the panel.
void TWatermarkTools::DiscardImageWatermark() {
  FCanvas.WatermarkLayer->SetBitmap(QImage());
  FCanvas.WatermarkLayer->SetVisible(false);
  FCanvas.WatermarkBand->MouseEvents = false;
  FCanvas.WatermarkBand->SetVisible(false);
  emit ReadoutChanged(QString());
  FCanvas.View->update();
}

void TWatermarkTools::BtnImgWMOKClick() {
  MergeImageWatermark();
  emit PanelSlideRequested(FPanelImgWM, false);
}

void TWatermarkTools::BtnImgWMCancelClick() {
  DiscardImageWatermark();
  emit PanelSlideRequested(FPanelImgWM, false);
}

// ---- closing -----------------------------------------------------------------------------

void TWatermarkTools::WindowClosing() {
  // A text preview that was never confirmed is no edit: the window closes as if the text
  // panel's Cancel had been pressed, so "Yes, save it" cannot write it into the frame.
  if (FTextRunning) {
    // A pending image watermark needs no such step, since it was never drawn into the picture.
    FCanvas.View->SetBitmap(*FCanvas.SavedPicture);
    FTextRunning = false;
  }
}
