/*
 * Runs a modal dialog that edits frame pictures with crop, resize and watermark tools. FormInit
 * has to follow construction: it loads the frame, sizes the window and starts the action document
 * and the picture history. CommitEdit shows an edited picture and records it as one action and one
 * history picture; undo and redo step both records together. Changing frames, undo, redo and
 * closing first cancel a running tool, because a running resize keeps the picture in FTmpBMP. The
 * side panels have their widths in a property that layoutPanels reads and timers change step by
 * step.
 */
#include "editor/form_edit_kcp.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/EditorGeometry.h"

#include "editor/form_edit_kcp_wm.h"
#include "image/bitmap_ops.h"

TFormEditKCP* FormEditKCP = nullptr;

namespace {
constexpr int kPanelW = 200;
constexpr int kSlideStep = 50;
constexpr int kBtnX = 30;
constexpr int kBtnW = 140;
constexpr int kBtnH = 28;
// The planned width lives in a property of the panel, apart from its actual geometry, so the
// slides can count in exact steps and layoutPanels can place the panels again at any time.
const char* const kPanelWidthProp = "kcPanelWidth";

// The picture that stands for a running tool: the tool's name on an orange plate with a
// dashed frame, clicked to cancel the tool.
QIcon runningToolIcon(const QString& text, int w = kBtnW) {
  QPixmap pm(w - 6, kBtnH - 6);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(243, 175, 0));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(pm.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  QPen dash(Qt::black, 1, Qt::DashLine);
  p.setPen(dash);
  p.setBrush(Qt::NoBrush);
  // The inset ends in .5 so that the one-pixel pen falls on whole pixels; otherwise smoothing
  // would spread the line over two.
  p.drawRect(QRectF(pm.rect()).adjusted(3.5, 3.5, -3.5, -3.5));
  p.setPen(Qt::black);
  p.drawText(pm.rect(), Qt::AlignCenter, text);
  return QIcon(pm);
}

QToolButton* runningToolPicture(QWidget* parent, const QString& name, const QString& text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setAutoRaise(true);
  b->setIcon(runningToolIcon(text));
  b->setIconSize(QSize(kBtnW - 6, kBtnH - 6));
  b->setToolTip(QCoreApplication::translate("TFormEditKCP", "Click to cancel"));
  b->setCursor(Qt::PointingHandCursor);
  b->hide();
  return b;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption, QRect r) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(r);
  // Without auto-default, Enter in the dialog presses none of these buttons, and with tab focus
  // only, a click leaves the keyboard focus where it was.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

QFrame* linePanel(QWidget* parent, const QString& name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::StyledPanel);
  f->setMinimumSize(0, 0);
  return f;
}
}  // namespace


// ---- start-up -----------------------------------------------------------------------------

TFormEditKCP::TFormEditKCP(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormEditKCP"));
  setWindowTitle(tr("Frame Edit"));
  setModal(true);
  resize(804, 444);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  FClient = new QWidget(this);
  // FClient gets its size from the outer layout, so the panels inside it, which no layout manages,
  // are placed when its resize event arrives in eventFilter.
  FClient->installEventFilter(this);
  outer->addWidget(FClient, 1);

  // The button panel.
  PanelBtn = linePanel(FClient, QStringLiteral("PanelBtn"));
  int y = 20;
  BtnPrevious = button(PanelBtn, QStringLiteral("BtnPrevious"), tr("< Prev"), {kBtnX, y, 68, kBtnH});
  BtnNext = button(PanelBtn, QStringLiteral("BtnNext"), tr("Next >"), {kBtnX + 72, y, 68, kBtnH});
  BtnPrevious->installEventFilter(this);
  BtnNext->installEventFilter(this);
  y += 50;
  BtnCrop = button(PanelBtn, QStringLiteral("BtnCrop"), tr("Crop"), {kBtnX, y, kBtnW, kBtnH});
  ImageCrop = runningToolPicture(PanelBtn, QStringLiteral("ImageCrop"), tr("Cropping"));
  ImageCrop->setGeometry(0, y, kBtnW, kBtnH);  // moved over the button by FormInit
  y += 36;
  BtnResize = button(PanelBtn, QStringLiteral("BtnResize"), tr("Resize"), {kBtnX, y, kBtnW - 32, kBtnH});
  BtnResize_1 = button(PanelBtn, QStringLiteral("BtnResize_1"), QStringLiteral("%"), {kBtnX + kBtnW - 28, y, 28, kBtnH});
  ImageResize = runningToolPicture(PanelBtn, QStringLiteral("ImageResize"), tr("Resizing"));
  ImageResize->setGeometry(0, y, kBtnW - 32, kBtnH);
  ImageResize->setIconSize(QSize(kBtnW - 38, kBtnH - 6));
  ImageResize->setIcon(runningToolIcon(tr("Resizing"), kBtnW - 32));
  y += 50;
  BtnAddTextWM = button(PanelBtn, QStringLiteral("BtnAddTextWM"), tr("Add Text Watermark"), {kBtnX, y, kBtnW, kBtnH});
  y += 36;
  BtnAddImgWM = button(PanelBtn, QStringLiteral("BtnAddImgWM"), tr("Add Image Watermark"), {kBtnX, y, kBtnW, kBtnH});
  y += 50;
  BtnUndo = button(PanelBtn, QStringLiteral("BtnUndo"), tr("Undo"), {kBtnX, y, 68, kBtnH});
  BtnRedo = button(PanelBtn, QStringLiteral("BtnRedo"), tr("Redo"), {kBtnX + 72, y, 68, kBtnH});

  PanelTextWM = linePanel(FClient, QStringLiteral("PanelTextWM"));
  PanelImgWM = linePanel(FClient, QStringLiteral("PanelImgWM"));
  PanelMain = linePanel(FClient, QStringLiteral("PanelMain"));
  auto* mainLay = new QVBoxLayout(PanelMain);
  mainLay->setContentsMargins(0, 0, 0, 0);
  // A picture larger than the room for it is scrolled.
  ImageScroll = new QScrollArea(PanelMain);
  ImageScroll->setObjectName(QStringLiteral("ImageScroll"));
  ImageScroll->setFrameShape(QFrame::NoFrame);
  // The view is stretched to fill the viewport but not below its minimum size hint, the picture's
  // size; past that the scroll bars appear.
  ImageScroll->setWidgetResizable(true);
  Image1 = new TImageView;
  Image1->setObjectName(QStringLiteral("Image1"));
  ImageScroll->setWidget(Image1);
  {
    QPalette pal = ImageScroll->viewport()->palette();
    pal.setColor(QPalette::Window, Image1->Background);
    ImageScroll->viewport()->setPalette(pal);
    ImageScroll->viewport()->setAutoFillBackground(true);
  }
  mainLay->addWidget(ImageScroll);
  setPanelWidth(PanelBtn, kPanelW);
  setPanelWidth(PanelTextWM, 0);
  setPanelWidth(PanelImgWM, 0);
  PanelTextWM->hide();
  PanelImgWM->hide();

  // The status bar.
  FBottomBar = new QFrame(this);
  FBottomBar->setObjectName(QStringLiteral("PanelBottom"));
  FBottomBar->setFixedHeight(20);
  auto* bar = new QHBoxLayout(FBottomBar);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(2);
  auto statusField = [this, bar](const QString& name, int w) {
    auto* l = new QLabel(FBottomBar);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    if (w > 0) l->setFixedWidth(w);
    else l->setMinimumWidth(0);
    bar->addWidget(l, w > 0 ? 0 : 1);
    return l;
  };
  QFont small = FBottomBar->font();
  small.setPixelSize(11);
  FBottomBar->setFont(small);
  LabelBottom1 = statusField(QStringLiteral("LabelBottom1"), 142);
  LabelBottom2 = statusField(QStringLiteral("LabelBottom2"), 200);
  LabelBottom3 = statusField(QStringLiteral("LabelBottom3"), 0);
  outer->addWidget(FBottomBar);

  // Menus.
  PopupMenuCrop = new QMenu(this);
  PopupMenuCrop->setObjectName(QStringLiteral("PopupMenuCrop"));
  QAction* itemCrop = PopupMenuCrop->addAction(tr("Crop"));
  itemCrop->setObjectName(QStringLiteral("ItemCrop"));
  QAction* itemCancel = PopupMenuCrop->addAction(tr("Cancel"));
  itemCancel->setObjectName(QStringLiteral("ItemCancel"));
  connect(itemCrop, &QAction::triggered, this, [this] { ApplyCrop(); });
  connect(itemCancel, &QAction::triggered, this, [this] { EndCropMode(); });

  PopupMenuResize = new QMenu(this);
  PopupMenuResize->setObjectName(QStringLiteral("PopupMenuResize"));
  QAction* itemResize = PopupMenuResize->addAction(tr("Resize"));
  itemResize->setObjectName(QStringLiteral("ItemResize"));
  QAction* itemCancelResize = PopupMenuResize->addAction(tr("Cancel"));
  itemCancelResize->setObjectName(QStringLiteral("ItemCancelResize"));
  connect(itemResize, &QAction::triggered, this, [this] { ApplyResize(); });
  connect(itemCancelResize, &QAction::triggered, this, [this] {
    EndResizeMode();
    Image1->SetBitmap(FTmpBMP);
  });

  PopupMenuImgWM = new QMenu(this);
  PopupMenuImgWM->setObjectName(QStringLiteral("PopupMenuImgWM"));

  PopupMenuResize_1 = new QMenu(this);
  PopupMenuResize_1->setObjectName(QStringLiteral("PopupMenuResize_1"));
  const char* percents[] = {" 25%", " 50%", " 75%", "125%", "150%", "200%"};
  for (int i = 0; i < 6; ++i) {
    QAction* a = PopupMenuResize_1->addAction(QString::fromLatin1(percents[i]));
    a->setObjectName(QStringLiteral("CustomItem%1").arg(i + 1));
    connect(a, &QAction::triggered, this, [this, a] { PPMenuResize_1Click(a); });
  }

  // Timers of the panel slides.
  auto timer = [this](const QString& name) {
    auto* t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(50);
    return t;
  };
  TimerShowPanelTextWM = timer(QStringLiteral("TimerShowPanelTextWM"));
  TimerHidePanelTextWM = timer(QStringLiteral("TimerHidePanelTextWM"));
  TimerShowPanelImgWM = timer(QStringLiteral("TimerShowPanelImgWM"));
  TimerHidePanelImgWM = timer(QStringLiteral("TimerHidePanelImgWM"));
  connect(TimerShowPanelTextWM, &QTimer::timeout, this, [this] { TimerShowPanelTextWMTimer(); });
  connect(TimerHidePanelTextWM, &QTimer::timeout, this, [this] { TimerHidePanelTextWMTimer(); });
  connect(TimerShowPanelImgWM, &QTimer::timeout, this, [this] { TimerShowPanelImgWMTimer(); });
  connect(TimerHidePanelImgWM, &QTimer::timeout, this, [this] { TimerHidePanelImgWMTimer(); });

  // The five layers, bottom to top, hidden and deaf to the mouse.
  FCropRBLayer = Image1->AddRubberbandLayer();
  FResizeLayer = Image1->AddBitmapLayer();
  FResizeRBLayer = Image1->AddRubberbandLayer();
  FResizeRBLayer->ChildLayer = FResizeLayer;
  FImgWMLayer = Image1->AddBitmapLayer();
  FImgWMRBLayer = Image1->AddRubberbandLayer();
  FImgWMRBLayer->ChildLayer = FImgWMLayer;
  for (const auto& l : Image1->Layers()) {
    // Layers are created visible, so they are hidden here; FormShortCut and Image1MouseDown take a
    // visible layer as a sign of a running tool.
    l->SetVisible(false);
    l->MouseEvents = false;
  }
  Image1->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
    if (QMenu* m = Image1MouseDown(b)) m->popup(QCursor::pos());
  };

  connect(BtnPrevious, &QPushButton::clicked, this, [this] { BtnPreviousClick(); });
  connect(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
  connect(BtnCrop, &QPushButton::clicked, this, [this] { BtnCropClick(); });
  connect(ImageCrop, &QToolButton::clicked, this, [this] { ImageCropClick(); });
  connect(BtnResize, &QPushButton::clicked, this, [this] { BtnResizeClick(); });
  connect(ImageResize, &QToolButton::clicked, this, [this] { ImageResizeClick(); });
  connect(BtnResize_1, &QPushButton::clicked, this, [this] { BtnResize_1Click(); });
  connect(BtnUndo, &QPushButton::clicked, this, [this] { BtnUndoClick(); });
  connect(BtnRedo, &QPushButton::clicked, this, [this] { BtnRedoClick(); });

  // Ctrl+C copies the picture shown; a focused text box keeps its own Copy.
  auto* copy = new QAction(this);
  copy->setShortcut(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WindowShortcut);
  connect(copy, &QAction::triggered, this, [this] { CopyPicture(); });
  addAction(copy);

  // Enter and Esc are seen before the focused control.
  qApp->installEventFilter(this);

  CropResize = SetupCropResizeTools(this);
  SetupWatermarkTools(this);
  fitButtonColumn();
  layoutPanels();
}

// The button column keeps its design widths (140, two halves of 68, "%" 28) unless a
// caption needs more with the font and style in use; then the column widens as a whole,
// centred in the panel, so that no caption is cut.
void TFormEditKCP::fitButtonColumn() {
  auto need = [](QPushButton* b) { return b->sizeHint().width(); };
  const int pct = std::max(28, need(BtnResize_1));
  int col = std::max({kBtnW, need(BtnCrop), need(BtnAddTextWM), need(BtnAddImgWM), need(BtnResize) + 4 + pct});
  int half = std::max({68, need(BtnPrevious), need(BtnNext), need(BtnUndo), need(BtnRedo)});
  // Two wide halves can widen the column too: halves of 80 need 2 * 80 + 4 = 164.
  col = std::max(col, 2 * half + 4);
  half = (col - 4) / 2;
  // The column starts at 30 as designed while it fits the panel from there; wider, it is
  // centred.
  FBtnX = col <= kPanelW - kBtnX - 4 ? kBtnX : std::max(4, (kPanelW - col) / 2);
  // With the design widths the column is 140 wide and starts at 30, since 140 <= 166. A column of
  // 180 starts at (200 - 180) / 2 = 10, with halves of 88 and the usual gap of 4 between them.
  const int x = FBtnX;
  auto place = [](QWidget* w, int x, int width) { w->setGeometry(x, w->y(), width, w->height()); };
  place(BtnPrevious, x, half);
  place(BtnNext, x + col - half, half);
  place(BtnCrop, x, col);
  place(BtnResize, x, col - pct - 4);
  place(BtnResize_1, x + col - pct, pct);
  place(BtnAddTextWM, x, col);
  place(BtnAddImgWM, x, col);
  place(BtnUndo, x, half);
  place(BtnRedo, x + col - half, half);
  // The constructor already drew the pictures at the design width, so they are rebuilt only when
  // it changed; FormInit moves them to the column's left edge.
  if (col != kBtnW) {
    ImageCrop->setGeometry(ImageCrop->x(), ImageCrop->y(), col, kBtnH);
    ImageCrop->setIconSize(QSize(col - 6, kBtnH - 6));
    ImageCrop->setIcon(runningToolIcon(tr("Cropping"), col));
  }
  // Tested apart from the column, because a wider percent button can narrow Resize while the
  // column stays at 140: a pct of 40 leaves 140 - 40 - 4 = 96.
  const int rw = col - pct - 4;
  if (rw != kBtnW - 32) {
    ImageResize->setGeometry(ImageResize->x(), ImageResize->y(), rw, kBtnH);
    ImageResize->setIconSize(QSize(rw - 6, kBtnH - 6));
    ImageResize->setIcon(runningToolIcon(tr("Resizing"), rw));
  }
}

TFormEditKCP::~TFormEditKCP() {
  qApp->removeEventFilter(this);
  for (QTimer* t : {TimerShowPanelTextWM, TimerHidePanelTextWM, TimerShowPanelImgWM, TimerHidePanelImgWM}) t->stop();
  // A pointer that already refers to another dialog is left alone.
  if (FormEditKCP == this) FormEditKCP = nullptr;
}

void TFormEditKCP::FormInit(const QImage& BMP, int Index, TThumbnails* Thumbs) {
  QSize desktop(1920, 1080);
  if (QScreen* s = QGuiApplication::primaryScreen()) desktop = s->geometry().size();
  FormInit(BMP, Index, Thumbs, desktop);
}

void TFormEditKCP::FormInit(const QImage& BMP, int Index, TThumbnails* Thumbs, QSize desktop) {
  ThumbIndex = Index;
  bindStrip(Thumbs);
  resize(EditorWindowSize(BMP.size(), desktop));
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    // Centred in the area free of task bars and docks, whatever desktop size was passed in for
    // working out the window's own size.
    const QRect g = s->availableGeometry();
    move(g.center() - QPoint(width() / 2, height() / 2));
  }
  Image1->SetBitmap(BMP);
  ImageCrop->move(FBtnX, ImageCrop->y());
  ImageResize->move(FBtnX, ImageResize->y());
  // Slots connected directly run here with the frame already in the view, but before this call
  // creates the action document and adds the picture to the history.
  emit Opening();
  CreateActionDocument();
  // The picture as opened goes in before any edit, so undoing the first edit has something to go
  // back to.
  BMPHistory.AddImage(Picture());
  UpdateUndoRedoButtons();
  PanelBtn->show();
  setPanelWidth(PanelBtn, kPanelW);
  PanelTextWM->hide();
  setPanelWidth(PanelTextWM, 0);
  PanelImgWM->hide();
  setPanelWidth(PanelImgWM, 0);
  layoutPanels();
  ShowFrameInfo();
  enableNavigation();
}

void TFormEditKCP::FormShow() { enableNavigation(); }

void TFormEditKCP::enableNavigation() {
  // Frames count from 1: of 5 frames, Previous is off at frame 1 and Next is off at frame 5.
  BtnPrevious->setEnabled(ThumbIndex > 1);
  BtnNext->setEnabled(ThumbIndex <= FrameCount() - 1);
}

// ---- status bar ------------------------------------------------------------------------------

void TFormEditKCP::ShowInfoOnStatusBar(const QString& Value) { LabelBottom3->setText(Value); }

void TFormEditKCP::ShowReadout(const QString& Text) {
  if (Text.isEmpty()) {
    // Clearing leaves the field's width as it is, so the bar does not jump when a readout ends.
    LabelBottom2->clear();
    return;
  }
  LabelBottom2->setText(Text);
  FitStatusField(LabelBottom2, 200);
}
void TFormEditKCP::ClearStatusBar() { LabelBottom3->clear(); }

void TFormEditKCP::ShowFrameInfo() {
  LabelBottom1->setText(tr("Index: %1  Size: %2 X %3").arg(ThumbIndex).arg(Picture().width()).arg(Picture().height()));
  FitStatusField(LabelBottom1, 142);
}

void TFormEditKCP::FitStatusField(QLabel* Field, int DesignWidth) {
  // The design width, or what the text needs with the font in use; a field never
  // shrinks while the window is open, so the bar does not jump from frame to frame.
  const int frame = 2 * Field->frameWidth() + 8;
  const int need = Field->fontMetrics().horizontalAdvance(Field->text()) + frame;
  // The fixed width set earlier comes back as minimumWidth, and that is what stops the shrinking:
  // a field once widened to 230 stays at 230 for a text that needs 90.
  const int w = std::max({DesignWidth, need, Field->minimumWidth()});
  if (w != Field->width() || Field->minimumWidth() != Field->maximumWidth()) Field->setFixedWidth(w);
}

void TFormEditKCP::UpdateUndoRedoButtons() {
  BtnUndo->setEnabled(BMPHistory.CanUndo());
  BtnRedo->setEnabled(BMPHistory.CanRedo());
}

void TFormEditKCP::showPicture(const QImage& img) { Image1->SetBitmap(img); }

void TFormEditKCP::CopyPicture() {
  const QImage& pic = Picture();
  if (pic.isNull()) return;
  QGuiApplication::clipboard()->setImage(pic);
}

// ---- navigation -------------------------------------------------------------------------------

void TFormEditKCP::BtnNextClick() {
  if (ThumbIndex + 1 > FrameCount()) return;
  // Cancelled while ThumbIndex still names the old frame, so that the tool ends on the frame it
  // was used on. The move itself adds nothing to the history or the action document.
  CancelTools();
  ++ThumbIndex;
  showPicture(FrameImage(ThumbIndex));
  enableNavigation();
  ShowFrameInfo();
}

void TFormEditKCP::BtnPreviousClick() {
  if (ThumbIndex <= 1) return;
  CancelTools();
  --ThumbIndex;
  showPicture(FrameImage(ThumbIndex));
  enableNavigation();
  ShowFrameInfo();
}

// ---- history ------------------------------------------------------------------------------------

void TFormEditKCP::BtnUndoClick() {
  CancelTools();
  // A null pointer means there is nothing to undo; the action document is then left alone too,
  // because one action goes with one history picture and both must move together.
  if (const QImage* p = BMPHistory.GetUndoItem()) {
    showPicture(*p);
    DeactivateLastAction();
  }
  UpdateUndoRedoButtons();
  ShowFrameInfo();
}

void TFormEditKCP::BtnRedoClick() {
  CancelTools();
  if (const QImage* p = BMPHistory.GetRedoItem()) {
    showPicture(*p);
    ReactivateNextAction();
  }
  UpdateUndoRedoButtons();
  ShowFrameInfo();
}

void TFormEditKCP::CommitEdit(const TEditRequest& Request) {
  showPicture(Request.Picture);
  // One action and one picture are added per edit, which is the pairing that undo and redo count
  // on. The new picture is shown first because the history takes its copy through Picture()
  // afterwards.
  ActionXML.AppendAction(Request.Action, Request.Attributes);
  ActionXML.PruneUndoneActions();
  BMPHistory.AddImage(Picture());
  UpdateUndoRedoButtons();
  ShowFrameInfo();
}

// ---- keys, mouse, closing ---------------------------------------------------------------------

bool TFormEditKCP::FormShortCut(int key) {
  // 13 stands for Enter and 27 for Esc. Both return true even when no tool is running, so the key
  // goes no further: Enter presses no button and Esc does not close the dialog.
  if (key == 13) {
    if (FCropRBLayer->Visible()) ApplyCrop();
    if (FResizeRBLayer->Visible()) ApplyResize();
    return true;
  }
  if (key == 27) {
    if (FCropRBLayer->Visible()) EndCropMode();
    if (FResizeRBLayer->Visible()) {
      EndResizeMode();
      Image1->SetBitmap(FTmpBMP);
    }
    return true;
  }
  return false;
}

void TFormEditKCP::keyPressEvent(QKeyEvent* e) {
  const int k = e->key();
  // Key_Return is the main key and Key_Enter the one on the numeric pad. QDialog's own handler
  // gets only what FormShortCut did not take, as it would close the dialog on Esc.
  if ((k == Qt::Key_Return || k == Qt::Key_Enter) && FormShortCut(13)) return;
  if (k == Qt::Key_Escape && FormShortCut(27)) return;
  QDialog::keyPressEvent(e);
}

bool TFormEditKCP::eventFilter(QObject* o, QEvent* e) {
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* w = qobject_cast<QWidget*>(o);
      // The application filter also gets key presses addressed to the native window object, which
      // is no widget, and to menus and other dialogs, which are windows of their own; their keys
      // are not taken here.
      if (!w || w->window() != this) break;
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter) return FormShortCut(13);
      if (k == Qt::Key_Escape) return FormShortCut(27);
      break;
    }
    case QEvent::Enter:
      if (o == BtnNext) ShowInfoOnStatusBar(tr("Show next frame"));
      else if (o == BtnPrevious) ShowInfoOnStatusBar(tr("Show previous frame"));
      break;
    case QEvent::Leave:
      if (o == BtnNext || o == BtnPrevious) ClearStatusBar();
      break;
    case QEvent::Resize:
      if (o == FClient) layoutPanels();
      break;
    default:
      break;
  }
  return QDialog::eventFilter(o, e);
}

QMenu* TFormEditKCP::Image1MouseDown(Qt::MouseButton Button) {
  // A visible layer marks the running tool, and the first match wins. With no tool running, or
  // with another button, no menu comes up.
  if (Button != Qt::RightButton) return nullptr;
  if (FCropRBLayer->Visible()) return PopupMenuCrop;
  if (FResizeLayer->Visible()) return PopupMenuResize;
  if (FImgWMLayer->Visible()) return PopupMenuImgWM;
  return nullptr;
}

void TFormEditKCP::FormCloseQuery() {
  // A running resize holds the picture in FTmpBMP: put it back before anything is saved.
  CancelTools();
  // Listeners hear of the closing before the save prompt, and the prompt appears only if at least
  // one action is active.
  emit Closing();
  if (ActiveActionCount() > 0) ShowSavePrompt();
}

void TFormEditKCP::closeEvent(QCloseEvent* e) {
  // FClosing keeps the query from running again when a second close event arrives, for example
  // while the save prompt is still open. The event is accepted below without looking at the
  // outcome of the prompt.
  if (!FClosing) {
    FClosing = true;
    FormCloseQuery();
  }
  for (QTimer* t : {TimerShowPanelTextWM, TimerHidePanelTextWM, TimerShowPanelImgWM, TimerHidePanelImgWM}) t->stop();
  e->accept();
  QDialog::closeEvent(e);
}

void TFormEditKCP::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TFormEditKCP::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  layoutPanels();
}

// ---- panel slides ---------------------------------------------------------------------------------

int TFormEditKCP::PanelWidth(QFrame* Panel) const { return Panel->property(kPanelWidthProp).toInt(); }

void TFormEditKCP::setPanelWidth(QFrame* Panel, int w) {
  Panel->setProperty(kPanelWidthProp, w);
  layoutPanels();
}

void TFormEditKCP::layoutPanels() {
  if (!FClient || !PanelMain) return;
  const int cw = FClient->width(), ch = FClient->height();
  int x = 0;
  for (QFrame* p : {PanelBtn, PanelTextWM, PanelImgWM}) {
    // isHidden reports only an explicit hide, so the panels are laid out even before the dialog is
    // on screen, when isVisible would be false for all of them.
    if (!p || p->isHidden()) continue;
    const int w = PanelWidth(p);
    p->setGeometry(x, 0, w, ch);
    x += w;
  }
  // While held, the main panel keeps its width and sticks to the right edge, so the picture view
  // is not resized on each tick of a slide. In a client 804 wide beside a panel of 200 it is 604
  // wide at x = 200 either way.
  if (FMainHeld) PanelMain->setGeometry(cw - FHoldedW, 0, FHoldedW, ch);
  else PanelMain->setGeometry(x, 0, std::max(cw - x, 0), ch);
}

void TFormEditKCP::HoldMainPanel() {
  FHoldedW = PanelMain->width();
  FMainHeld = true;
  layoutPanels();
}

void TFormEditKCP::ReleaseMainPanel() {
  FMainHeld = false;
  layoutPanels();
}

// Only starts the timer; slideShowTick does the work and releases the main panel on its last tick.
// A panel other than PanelImgWM is treated as the text panel.
void TFormEditKCP::StartShowPanel(QFrame* Panel) {
  HoldMainPanel();
  (Panel == PanelImgWM ? TimerShowPanelImgWM : TimerShowPanelTextWM)->start();
}

void TFormEditKCP::StartHidePanel(QFrame* Panel) {
  HoldMainPanel();
  (Panel == PanelImgWM ? TimerHidePanelImgWM : TimerHidePanelTextWM)->start();
}

void TFormEditKCP::slideShowTick(QFrame* X, QTimer* Timer) {
  // Shown before the widths change, because layoutPanels skips hidden panels.
  X->show();
  setPanelWidth(PanelBtn, PanelWidth(PanelBtn) - kSlideStep);
  setPanelWidth(X, PanelWidth(X) + kSlideStep);
  // From 200 and 0 the two widths go 150/50, 100/100, 50/150 and 0/200, so their sum stays 200 and
  // the fourth tick ends the slide.
  if (PanelWidth(PanelBtn) <= 5) {
    setPanelWidth(PanelBtn, 0);
    Timer->stop();
    PanelBtn->hide();
    ReleaseMainPanel();
    // Sent last, so that receivers find the panel at its final place and width.
    emit PanelShown(X);
  }
}

void TFormEditKCP::slideHideTick(QFrame* X, QTimer* Timer) {
  PanelBtn->show();
  setPanelWidth(X, PanelWidth(X) - kSlideStep);
  setPanelWidth(PanelBtn, PanelWidth(PanelBtn) + kSlideStep);
  // The same steps backwards: from 200 the panel reaches 0 on the fourth tick, when the button
  // panel is back at 200. No signal follows.
  if (PanelWidth(X) <= 5) {
    setPanelWidth(X, 0);
    Timer->stop();
    X->hide();
    ReleaseMainPanel();
  }
}

void TFormEditKCP::TimerShowPanelTextWMTimer() { slideShowTick(PanelTextWM, TimerShowPanelTextWM); }
void TFormEditKCP::TimerHidePanelTextWMTimer() { slideHideTick(PanelTextWM, TimerHidePanelTextWM); }
void TFormEditKCP::TimerShowPanelImgWMTimer() { slideShowTick(PanelImgWM, TimerShowPanelImgWM); }
void TFormEditKCP::TimerHidePanelImgWMTimer() { slideHideTick(PanelImgWM, TimerHidePanelImgWM); }
