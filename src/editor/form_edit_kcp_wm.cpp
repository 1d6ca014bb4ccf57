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
#include "editor/form_edit_kcp_changed.h"

int TEditorFrames::ItemsCount() const { return FForm->FrameCount(); }
QImage TEditorFrames::Bitmap(int index) const { return FForm->FrameImage(index + 1); }
void TEditorFrames::SetBitmap(int index, const QImage& img) { FForm->SetFrameImage(index + 1, img); }

TWatermarkTools::TWatermarkTools(TFormEditKCP* form) : QObject(form), Form(form) {
  setObjectName(QStringLiteral("WatermarkTools"));
  TextPanel = new TTextWMPanel(form->PanelTextWM);
  ImgPanel = new TImgWMPanel(form->PanelImgWM);

  connect(form->BtnAddTextWM, &QPushButton::clicked, this, &TWatermarkTools::BtnAddTextWMClick);
  connect(TextPanel, &TTextWMPanel::PreviewNeeded, this, &TWatermarkTools::RenderTextPreview);
  connect(TextPanel->BtnTextWMOK, &QPushButton::clicked, this, &TWatermarkTools::BtnTextWMOKClick);
  connect(TextPanel->BtnTextWMCancel, &QPushButton::clicked, this, &TWatermarkTools::BtnTextWMCancelClick);

  connect(form->BtnAddImgWM, &QPushButton::clicked, this, &TWatermarkTools::BtnAddImgWMClick);
  connect(ImgPanel->BtnOpenImgFile, &QPushButton::clicked, this, &TWatermarkTools::BtnOpenImgFileClick);
  connect(ImgPanel, &TImgWMPanel::OpacityChanged, this, &TWatermarkTools::TrackBarImgWmTransChange);
  connect(ImgPanel->BtnImgWMOK, &QPushButton::clicked, this, &TWatermarkTools::BtnImgWMOKClick);
  connect(ImgPanel->BtnImgWMCancel, &QPushButton::clicked, this, &TWatermarkTools::BtnImgWMCancelClick);

  ItemMergeWM = form->PopupMenuImgWM->addAction(QCoreApplication::translate("TWatermarkTools", "Merge"));
  ItemMergeWM->setObjectName(QStringLiteral("ItemMergeWM"));
  ItemDeleteWM = form->PopupMenuImgWM->addAction(QCoreApplication::translate("TWatermarkTools", "Delete"));
  ItemDeleteWM->setObjectName(QStringLiteral("ItemDeleteWM"));
  connect(ItemMergeWM, &QAction::triggered, this, &TWatermarkTools::MergeImageWatermark);
  connect(ItemDeleteWM, &QAction::triggered, this, &TWatermarkTools::DiscardImageWatermark);

  form->OnInitWatermarks = [this] { TextPanel->FillFonts(TTextWMPanel::ScreenFonts()); };
  form->OnPanelShown = [this](QFrame* panel) {
    if (panel == Form->PanelTextWM) {
      TextPanel->TrackBarTrans->setFocus();
      TextPanel->BtnTextWMOK->setFocus();
    } else if (panel == Form->PanelImgWM) {
      ImgPanel->TrackBarImgWmTrans->setFocus();
      ImgPanel->BtnImgWMOK->setFocus();
    }
  };
  form->ShowSavePrompt = [this] { ShowSavePrompt(); };
}

TWatermarkTools* SetupWatermarkTools(TFormEditKCP* form) { return new TWatermarkTools(form); }

TWatermarkTools* WatermarkToolsOf(TFormEditKCP* form) {
  return form ? form->findChild<TWatermarkTools*>(QStringLiteral("WatermarkTools"), Qt::FindDirectChildrenOnly) : nullptr;
}

// ---- text watermark ----------------------------------------------------------------------

void TWatermarkTools::BtnAddTextWMClick() {
  Form->CancelTools();
  Form->FTmpBMP = Form->Picture().copy();
  FTextRunning = true;
  Form->StartShowPanel(Form->PanelTextWM);
  RenderTextPreview();
}

void TWatermarkTools::RenderTextPreview() {
  if (!FTextRunning) return;  // settings changed while the tool is not running draw nothing
  Form->Image1->SetBitmap(TextPanel->RenderTextPreview(Form->FTmpBMP));
}

void TWatermarkTools::BtnTextWMOKClick() {
  if (!FTextRunning) return;
  FTextRunning = false;
  Form->ActionXML.AppendAction(QStringLiteral("TextWM"), TextWMAttributes(TextPanel->Params()));
  Form->CommitEdit(Form->Picture());  // the last preview; nothing is drawn again
  Form->StartHidePanel(Form->PanelTextWM);
}

void TWatermarkTools::BtnTextWMCancelClick() {
  if (FTextRunning) Form->Image1->SetBitmap(Form->FTmpBMP);
  FTextRunning = false;
  Form->StartHidePanel(Form->PanelTextWM);
}

// ---- image watermark ---------------------------------------------------------------------

void TWatermarkTools::BtnAddImgWMClick() {
  Form->CancelTools();
  Form->StartShowPanel(Form->PanelImgWM);
}

void TWatermarkTools::BtnOpenImgFileClick() {
  const QString start = ImgPanel->EditImgFile->text().isEmpty()
                            ? GetSpecialFolder(CSIDL_PERSONAL)
                            : QFileInfo(ImgPanel->EditImgFile->text()).absolutePath();
  const QString file = QFileDialog::getOpenFileName(Form, QCoreApplication::translate("TWatermarkTools", "Open"), start, PictureFileFilter());
  if (!file.isEmpty()) OpenImageFile(file);
}

void TWatermarkTools::OpenImageFile(const QString& fileName) {
  ImgPanel->EditImgFile->setText(fileName);
  const QImage B = LoadWatermarkPicture(fileName);
  if (B.isNull()) {
    DiscardImageWatermark();  // nothing stays pending, OK merges nothing
    ErrorBox(Form, QCoreApplication::translate("TWatermarkTools", "The picture file \"%1\" cannot be read.").arg(QFileInfo(fileName).fileName()));
    return;
  }
  ShowImageWatermark(B);
}

void TWatermarkTools::ShowImageWatermark(const QImage& B) {
  TBitmapLayer* layer = Form->FImgWMLayer;
  TRubberbandLayer* band = Form->FImgWMRBLayer;
  layer->SetBitmap(B);
  layer->MasterAlpha = ImgPanel->TrackBarImgWmTrans->value();
  layer->SetVisible(true);
  TFloatRect r;
  // In the middle of what the user sees of the view (the whole view unless it scrolls).
  const QRect seen = Form->Image1->VisibleArea();
  r.Left = seen.left() + (seen.width() - B.width()) / 2;
  r.Top = seen.top() + (seen.height() - B.height()) / 2;
  r.Right = r.Left + B.width();
  r.Bottom = r.Top + B.height();
  band->SetLocation(r);
  band->MouseEvents = true;
  band->SetVisible(true);
  Form->Image1->update();
}

void TWatermarkTools::TrackBarImgWmTransChange() {
  Form->FImgWMLayer->MasterAlpha = ImgPanel->TrackBarImgWmTrans->value();
  Form->Image1->update();
}

bool TWatermarkTools::ImageWatermarkPending() const {
  return Form->FImgWMLayer->Visible() && Form->FImgWMRBLayer->Visible();
}

void TWatermarkTools::MergeImageWatermark() {
  if (!ImageWatermarkPending()) return;
  const TFloatRect& loc = Form->FImgWMRBLayer->Location();
  const TWMRect r = WatermarkRectFromBand(QRectF(QPointF(loc.Left, loc.Top), QPointF(loc.Right, loc.Bottom)),
                                          Form->Image1->OffsetX(), Form->Image1->OffsetY());
  Form->FImgWMRBLayer->SetVisible(false);
  Form->Image1->update();
  const int alpha = Form->FImgWMLayer->MasterAlpha;
  QImage merged = Form->Picture().copy();
  ::MergeImageWatermark(merged, Form->FImgWMLayer->Bitmap, r.X, r.Y, r.Width, r.Height, alpha);
  DiscardImageWatermark();
  Form->ActionXML.AppendAction(QStringLiteral("ImgWM"),
                               ImgWMAttributes(r.X, r.Y, r.Width, r.Height, alpha, ImgPanel->EditImgFile->text()));
  Form->CommitEdit(merged);
  Form->ClearRubberbandInfo();
}

void TWatermarkTools::DiscardImageWatermark() {
  Form->FImgWMLayer->SetBitmap(QImage());
  Form->FImgWMLayer->SetVisible(false);
  Form->FImgWMRBLayer->MouseEvents = false;
  Form->FImgWMRBLayer->SetVisible(false);
  Form->ClearRubberbandInfo();
  Form->Image1->update();
}

void TWatermarkTools::BtnImgWMOKClick() {
  MergeImageWatermark();
  Form->StartHidePanel(Form->PanelImgWM);
}

void TWatermarkTools::BtnImgWMCancelClick() {
  DiscardImageWatermark();
  Form->StartHidePanel(Form->PanelImgWM);
}

// ---- closing -----------------------------------------------------------------------------

void TWatermarkTools::ShowSavePrompt() {
  // A text preview that was never confirmed is no edit: the window closes as if the text
  // panel's Cancel had been pressed, so "Yes, save it" cannot write it into the frame.
  if (FTextRunning) {
    Form->Image1->SetBitmap(Form->FTmpBMP);
    FTextRunning = false;
  }
  TEditorFrames frames(Form);
  TFormChanged prompt(Form);
  prompt.Init(&Form->ActionXML.Document(), Form->Picture(), Form->ThumbIndex, &frames);
  FormChanged = &prompt;
  prompt.exec();
  FormChanged = nullptr;
}
