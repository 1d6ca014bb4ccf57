/*
 * Shows the captured frames as child widgets inside a scroll area and turns mouse, keyboard and
 * menu input into calls on TThumbsModel. The widgets keep no order or selection of their own: a
 * command changes the model, and its signals come back to create a tile, detach it, repaint it or
 * lay out the grid. Tile and frame point at each other through FFrame and Widget, so whichever
 * goes first has to clear the other's pointer. The model cannot see the viewport, so its width is
 * handed over before grid positions are asked for.
 */
#include "strip/thumbnails.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollBar>

#include "desktop/message_box.h"

QColor SelectedBorderColor(0, 158, 255);
QColor SelectedInnerBorderColor(255, 255, 255);

namespace {

// A one-pixel outline of the rectangle (l, t) to (r, b), right and bottom edges excluded.
void FrameRect(QPainter& p, int l, int t, int r, int b, const QColor& c) {
  // Small tiles leave no room for the inner rings: at a width of 4 the third ring runs from 2 to 2
  // and is skipped.
  if (r - l <= 0 || b - t <= 0) return;
  p.fillRect(QRect(l, t, r - l, 1), c);
  p.fillRect(QRect(l, b - 1, r - l, 1), c);
  p.fillRect(QRect(l, t, 1, b - t), c);
  p.fillRect(QRect(r - 1, t, 1, b - t), c);
}

QFont NumberFont() {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  return f;
}

}  // namespace

// ---- TThumbItem ---------------------------------------------------------------------------

TThumbItem::TThumbItem(TThumbnails* box, TThumbFrame* frame, QWidget* parent)
    : QWidget(parent), FParentBox(box), FFrame(frame) {
  setCursor(Qt::PointingHandCursor);
  // Qt then skips erasing the background, so paintEvent has to cover the whole tile itself; the
  // grey fill, the black fill and the picture each do.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setFont(NumberFont());
  frame->Widget = this;
}

// A frame that outlives its tile must not keep a pointer to the dead widget.
TThumbItem::~TThumbItem() {
  if (FFrame && FFrame->Widget == this) FFrame->Widget = nullptr;
}

void TThumbItem::SetBitmap(const QImage& bmp) {
  if (FFrame) FParentBox->Model()->SetFrameBitmap(FFrame, bmp);
}

void TThumbItem::SetSelected(bool Value) {
  if (FFrame) FParentBox->Model()->SetItemSelected(FFrame, Value);
}

int TThumbItem::ItemIndex() const { return FFrame ? FParentBox->Model()->IndexOf(FFrame) : -1; }

void TThumbItem::OpenEditor() {
  if (FFrame) emit FParentBox->OpenEditorRequested(this);
}

void TThumbItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width(), h = height();
  if (!FFrame) {
    p.fillRect(rect(), QColor(242, 242, 242));
    return;
  }
  const qreal dpr = devicePixelRatioF();
  // The picture is scaled to device pixels and drawn back into the logical size, so the painter
  // need not resample it: a 144 x 108 tile at ratio 1.5 asks for 216 x 162. The reference points
  // into the frame's cache.
  const QImage& s = FFrame->Scaled(qRound(w * dpr), qRound(h * dpr));
  if (s.isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(QRectF(0, 0, w, h), s);

  QPoint at(0, 0);
  if (FFrame->Selected()) {
    FrameRect(p, 0, 0, w, h, SelectedBorderColor);
    FrameRect(p, 1, 1, w - 1, h - 1, SelectedBorderColor);
    FrameRect(p, 2, 2, w - 2, h - 2, SelectedInnerBorderColor);
    at = QPoint(4, 3);
  }
  const QString num = QString::number(ItemIndex() + 1);
  const QFontMetrics fm(font());
  const QRect cell(at, QSize(fm.horizontalAdvance(num), fm.height()));
  p.fillRect(cell, QColor(0, 0, 255));
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, num);
}

void TThumbItem::mousePressEvent(QMouseEvent* e) {
  if (!FFrame) return;
  FParentBox->Model()->MouseDown(ItemIndex(), e->button(), e->modifiers());
  update();
  setFocus(Qt::MouseFocusReason);
}

// Qt delivers the second press as this event, so it is passed on as a press too: a Ctrl double
// click toggles the tile twice.
void TThumbItem::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!FFrame) return;
  // The double click opens the editor; its second press then follows the usual rules.
  if (e->button() == Qt::LeftButton) OpenEditor();
  // A slot of OpenEditorRequested may have removed the frame, in which case FrameRemoving has set
  // FFrame to null.
  if (FFrame) mousePressEvent(e);
}

void TThumbItem::contextMenuEvent(QContextMenuEvent* e) {
  if (!FFrame) return;
  // Set before the menu state is worked out and kept until exec returns, because the chosen
  // command runs inside exec and GoToFrameTarget reads it there.
  FParentBox->FMenuFrame = FFrame;
  FParentBox->UpdateGoToFrame();
  // exec runs an event loop in which the strip may be destroyed, so afterwards no member is
  // touched, just this guarded pointer.
  QPointer<TThumbnails> box = FParentBox;
  box->PopMenu()->exec(e->globalPos());
  if (box) box->FMenuFrame = nullptr;
}

// ---- TThumbnails --------------------------------------------------------------------------

void TThumbnails::SetDesktopGround(bool desktop) {
  for (QWidget* w : {FContent, viewport()}) {
    if (desktop) {
      w->setPalette(QPalette());  // the application's, whatever it becomes
      w->setBackgroundRole(QPalette::Base);
    } else {
      QPalette pal = w->palette();
      pal.setColor(QPalette::Window, QColor(242, 242, 242));
      w->setPalette(pal);
      w->setBackgroundRole(QPalette::Window);
    }
  }
}

TThumbnails::TThumbnails(QWidget* parent) : QScrollArea(parent) {
  FModel = new TThumbsModel(this);
  // Outside single-line mode the tile height is a tenth of the screen height, so that must be
  // known before the sizes are worked out below: 1080 gives 144 x 108 tiles for 320 x 240 frames.
  if (QScreen* sc = QGuiApplication::primaryScreen()) FModel->SetScreenHeight(sc->geometry().height());
  FModel->SetSingleLine(false);
  FModel->SetSrcVideoFileName(QString());
  FModel->SetFrameSizeAndThumbSize(320, 240);

  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  FContent = new QWidget;
  FContent->setAutoFillBackground(true);
  viewport()->setAutoFillBackground(true);
  SetDesktopGround(false);
  setWidget(FContent);
  FContent->resize(0, 0);

  connect(FModel, &TThumbsModel::OnItemsChanged, this, &TThumbnails::OnItemsChanged);
  connect(FModel, &TThumbsModel::FrameAdded, this, &TThumbnails::FrameAdded);
  // Has to be a direct call: the model deletes the frame as soon as the signal returns, so a
  // queued slot would get a dead pointer.
  connect(FModel, &TThumbsModel::FrameRemoving, this, &TThumbnails::FrameRemoving);
  connect(FModel, &TThumbsModel::FramesRenumbered, this, &TThumbnails::RepaintAll);
  connect(FModel, &TThumbsModel::FrameChanged, this, [this](TThumbFrame* f) {
    if (TThumbItem* it = ItemOf(f)) it->update();
  });
  connect(FModel, &TThumbsModel::LayoutRequested, this, &TThumbnails::ArrangeAndShowItems);
  connect(FModel, &TThumbsModel::ScrollRequested, this, [this](bool toBottom) {
    if (toBottom)
      ScrollToBottom();
    else
      ScrollToTop();
  });
  // The focus follows each change, deselections included; on a plain click the model clears before
  // it selects, so the clicked tile gets the focus last.
  connect(FModel, &TThumbsModel::FrameSelectChanged, this, [this](TThumbFrame* f) {
    if (TThumbItem* it = ItemOf(f)) {
      it->setFocus(Qt::OtherFocusReason);
      if (it->isVisible())
        it->repaint();
      else
        it->update();
    }
  });

  // The context menu; its shortcuts act while a tile (a child of the strip) has the focus.
  FPopMenu = new TThumbPopMenu(this);
  // Each action is added to the strip as well as the menu, since a shortcut limited to a widget
  // and its children needs an action that belongs to that widget.
  auto add = [this](const QString& caption, const QKeySequence& key, auto slot) {
    auto* a = new QAction(caption, this);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    FPopMenu->addAction(a);
    return a;
  };
  FmiEdit = add(tr("Edit"), QKeySequence(), [this] { EditSelectedFrame(); });
  FmiGoToFrame = add(tr("Go to Frame in Video"), QKeySequence(), [this] { GoToFrameInVideo(); });
  FmiGoToFrame->setEnabled(false);
  connect(FModel, &TThumbsModel::OnItemsChanged, this, [this] { UpdateGoToFrame(); });
  FPopMenu->addSeparator();
  FmiDelete = add(tr("Delete Selected"), QKeySequence(Qt::Key_Delete), [this] { DeleteSelected(); });
  FPopMenu->addSeparator();
  FmiMoveBackward = add(tr("Move Backward"), QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { FModel->MoveSelectedBackward(); });
  FmiMoveForward = add(tr("Move Forward"), QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { FModel->MoveSelectedForward(); });
  FmiMoveToFirst = add(tr("Move to First"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { FModel->MoveSelectedToFirst(); });
  FmiMovetoLast = add(tr("Move to Last"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] { FModel->MoveSelectedToLast(); });
  FPopMenu->addSeparator();
  FmiInsert = add(tr("Insert External Images ..."), QKeySequence(), [this] { InsertExternalImages(); });
  FmiPasteImage = add(tr("Paste Image"), QKeySequence::Paste, [this] { PasteImage(); });
  FmiCopy = new QAction(this);
  FmiCopy->setShortcut(QKeySequence::Copy);
  FmiCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(FmiCopy, &QAction::triggered, this, [this] { CopySelectedToClipboard(); });
  addAction(FmiCopy);

  SetScrollBars(ssVertical);
}

TThumbnails::~TThumbnails() {
  // Tiles go with the content widget; the frames go with the model afterwards.
  disconnect(FModel, nullptr, this, nullptr);
  // The model's destructor frees its frames without sending FrameRemoving, so both pointers are
  // cut here. The tiles are destroyed after this body, by the base class, and their destructors
  // must not reach into freed frames.
  for (TThumbFrame* f : FModel->ThumbsList()) {
    if (TThumbItem* it = ItemOf(f)) it->FFrame = nullptr;
    f->Widget = nullptr;
  }
  delete FModel;
  FModel = nullptr;
}

TThumbItem* TThumbnails::ItemOf(const TThumbFrame* f) const {
  return f ? qobject_cast<TThumbItem*>(f->Widget) : nullptr;
}

TThumbItem* TThumbnails::Items(int Index) const { return ItemOf(FModel->Items(Index)); }

QList<TThumbItem*> TThumbnails::ThumbsList() const {
  QList<TThumbItem*> r;
  r.reserve(FModel->ItemsCount());
  for (TThumbFrame* f : FModel->ThumbsList()) r.append(ItemOf(f));
  return r;
}

QList<TThumbItem*> TThumbnails::Selected() const {
  QList<TThumbItem*> r;
  for (TThumbFrame* f : FModel->Selected()) r.append(ItemOf(f));
  return r;
}

void TThumbnails::AppendItem(const QImage& aBitmap, const TFrameSource& Source) { FModel->AppendItem(aBitmap, Source); }

void TThumbnails::InsertItem(const QImage& aBitmap, TThumbItem*) { FModel->InsertItem(aBitmap); }

void TThumbnails::DeleteSelected() { FModel->DeleteSelected(); }

void TThumbnails::DeleteAll() { FModel->DeleteAll(); }

void TThumbnails::SetSelect(TThumbItem* DesItem, bool Value) { FModel->SetSelect(DesItem ? DesItem->Frame() : nullptr, Value); }

// In single-line mode the tile width comes from the client width, so that is refreshed first.
// Tiles get their size in FrameAdded, so a new size applies to tiles created afterwards.
void TThumbnails::SetFrameSizeAndThumbSize(int PicWidth, int PicHeight) {
  FModel->SetClientWidth(viewport()->width());
  FModel->SetFrameSizeAndThumbSize(PicWidth, PicHeight);
}

int TThumbnails::GetXThumbCount() const {
  FModel->SetClientWidth(viewport()->width());
  return FModel->GetXThumbCount();
}

int TThumbnails::GetXThumbOffset() const {
  FModel->SetClientWidth(viewport()->width());
  return FModel->GetXThumbOffset();
}

// Moves the tiles to the model's grid and fits the content widget around them, which sets the
// scroll range. If a scroll bar then takes room from the viewport, the resize event brings control
// back here for the narrower width.
void TThumbnails::ArrangeAndShowItems() {
  FModel->SetClientWidth(viewport()->width());
  const QList<TThumbFrame*>& list = FModel->ThumbsList();
  int right = viewport()->width(), bottom = 0;
  for (int i = 0; i < list.size(); ++i) {
    TThumbItem* it = ItemOf(list[i]);
    if (!it) continue;
    const QPoint pos = FModel->ItemPos(i);
    it->move(pos);
    right = std::max(right, pos.x() + it->width());
    bottom = std::max(bottom, pos.y() + it->height() + 10);
  }
  // With the horizontal bar off, anything wider could not be scrolled to, so the content is held
  // to the viewport width.
  if (FScrollBars == ssVertical) right = viewport()->width();
  FContent->resize(right, bottom);
}

void TThumbnails::SetScrollBars(TThumbScrollStyle v) {
  FScrollBars = v;
  QScrollBar* shown;
  if (v == ssVertical) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shown = verticalScrollBar();
  } else {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    shown = horizontalScrollBar();
  }
  shown->setTracking(true);
  shown->setSingleStep(32);
}

void TThumbnails::ScrollLineUp() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }

void TThumbnails::ScrollLineDown() { verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }

void TThumbnails::ScrollToTop() { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); }

void TThumbnails::ScrollToBottom() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

void TThumbnails::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  ThumbnailsResize();
}

void TThumbnails::ThumbnailsResize() { ArrangeAndShowItems(); }

void TThumbnails::FrameAdded(TThumbFrame* f) {
  // The content widget owns the tile from now on. The constructor links it to the frame, which is
  // how the layout request that follows finds it.
  auto* it = new TThumbItem(this, f, FContent);
  it->resize(FModel->ThumbWidth(), FModel->ThumbHeight());
  it->setToolTip(FrameSourceToolTip(f->Source));
  it->show();
}

void TThumbnails::FrameRemoving(TThumbFrame* f) {
  // The context menu may still be open on this frame; without the reset GoToFrameTarget would
  // return a freed frame.
  if (FMenuFrame == f) FMenuFrame = nullptr;
  TThumbItem* it = ItemOf(f);
  if (!it) return;
  // The tile may be inside its own event handler (its context menu): it leaves now and is
  // freed once control is back in the event loop.
  it->FFrame = nullptr;
  f->Widget = nullptr;
  it->hide();
  it->deleteLater();
}

void TThumbnails::RepaintAll() {
  for (TThumbFrame* f : FModel->ThumbsList())
    if (TThumbItem* it = ItemOf(f)) it->update();
}

void TThumbnails::EditSelectedFrame() {
  if (FModel->Selected().isEmpty()) return;
  if (TThumbItem* it = ItemOf(FModel->Selected().first())) it->OpenEditor();
}

// The menu's frame wins over the selection: with frames 2 and 5 selected in that order and the
// menu opened on 5, the target is 5; a call without the menu gives 2.
TThumbFrame* TThumbnails::GoToFrameTarget() const {
  if (FMenuFrame) return FMenuFrame;
  return FModel->Selected().isEmpty() ? nullptr : FModel->Selected().first();
}

void TThumbnails::UpdateGoToFrame() {
  const TThumbFrame* f = GoToFrameTarget();
  // CanGoToFrame is tested before it is called because an empty std::function throws.
  FmiGoToFrame->setEnabled(f && f->Source.IsKnown() && CanGoToFrame && CanGoToFrame(f->Source));
}

void TThumbnails::GoToFrameInVideo() {
  // The answer of CanGoToFrame can change without a signal from the model, so the state is worked
  // out again before it is relied on.
  UpdateGoToFrame();
  const TThumbFrame* f = GoToFrameTarget();
  if (!FmiGoToFrame->isEnabled() || !f) return;
  emit GoToFrameRequested(f->Source);
}

void TThumbnails::InsertExternalImages() {
  QStringList patterns;
  for (const QByteArray& fmt : QImageReader::supportedImageFormats()) patterns << QStringLiteral("*.") + QString::fromLatin1(fmt);
  QFileDialog dlg(this, tr("Select Images"));
  // Qt's own dialog has a grid layout that the preview can be added to; a native dialog offers
  // none.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(QFileDialog::ExistingFiles);
  dlg.setNameFilters({tr("All images (%1)").arg(patterns.join(QLatin1Char(' '))), tr("All files (*)")});
  // A preview of the picture under the cursor, right of the file list.
  auto* preview = new QLabel(&dlg);
  preview->setFixedSize(160, 120);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) grid->addWidget(preview, 1, grid->columnCount(), 1, 1);
  connect(&dlg, &QFileDialog::currentChanged, preview, [preview](const QString& path) {
    QImageReader r(path);
    QSize s = r.size();
    // The reader is told the target size before decoding, so a 4000 x 3000 picture arrives as 320
    // x 240 on a screen of ratio 2. A format that does not report its size is read at full size.
    if (s.isValid()) {
      s.scale(preview->size() * preview->devicePixelRatioF(), Qt::KeepAspectRatio);
      r.setScaledSize(s);
    }
    QImage img = r.read();
    if (img.isNull()) {
      preview->setPixmap(QPixmap());
      return;
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(preview->devicePixelRatioF());
    preview->setPixmap(pm);
  });
  if (dlg.exec() != QDialog::Accepted) return;
  InsertImageFiles(dlg.selectedFiles());
}

// Each picture goes directly before the same first-selected frame, so files A, B, C end up in that
// order in front of it. Without a selection nothing is inserted and the result is 0.
int TThumbnails::InsertImageFiles(const QStringList& files) {
  int inserted = 0;
  // A long batch shows its progress; cancelling keeps what went in so far.
  QProgressDialog progress(tr("Inserting images ..."), tr("Cancel"), 0, int(files.size()), this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(1000);
  for (const QString& file : files) {
    // The index is the distance of the loop's reference from the start of the list, so the loop
    // must go on binding by reference. For a modal dialog setValue also handles pending events,
    // which lets the next line see a click on Cancel.
    progress.setValue(int(&file - files.data()));
    if (progress.wasCanceled()) break;
    QImageReader reader(file);
    QImage pic = reader.read();
    if (pic.isNull()) {
      ErrorBox(this, tr("The picture \"%1\" cannot be loaded: %2.")
                         .arg(QFileInfo(file).fileName(), reader.errorString()));
      break;
    }
    if (InsertPicture(pic)) ++inserted;
  }
  return inserted;
}

bool TThumbnails::InsertPicture(const QImage& pic) {
  if (pic.isNull()) return false;
  int w = FModel->FrameWidth(), h = FModel->FrameHeight();
  if (w <= 0 || h <= 0) {  // no video size known: the picture keeps its own
    w = pic.width();
    h = pic.height();
  }
  // Drawn over black without keeping the aspect ratio: transparent parts turn black, and a 400 x
  // 400 picture fills a 320 x 240 frame.
  QImage work(w, h, QImage::Format_RGB888);
  work.fill(Qt::black);
  {
    QPainter p(&work);
    p.drawImage(QRect(0, 0, w, h), pic);
  }
  return FModel->InsertItem(work);
}

void TThumbnails::CopySelectedToClipboard() {
  const QList<TThumbFrame*> sel = FModel->Selected();
  if (sel.isEmpty() || sel.first()->Bitmap.isNull()) return;
  QGuiApplication::clipboard()->setImage(sel.first()->Bitmap);
}

bool TThumbnails::PasteImage() {
  // InsertItem would refuse without a selection, so the clipboard is not read for nothing.
  if (FModel->Selected().isEmpty()) return false;
  const QImage pic = QGuiApplication::clipboard()->image();
  if (pic.isNull()) return false;
  return InsertPicture(pic);
}
