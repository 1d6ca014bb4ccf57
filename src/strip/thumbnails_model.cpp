/*
 * Holds the frames in strip order, the selection in the order it was made, and the arithmetic of
 * the tile grid, without touching a widget's contents. FThumbsList owns the frames; FSelectedList
 * borrows pointers to them, and each frame carries a selected flag as well. The lists are changed
 * first and signals follow, with layout asked for before scrolling because the scroll range
 * depends on it.
 */
#include "strip/thumbnails_model.h"

#include <algorithm>
#include <cmath>

#include "image/bitmap_ops.h"

// ---- TThumbFrame ------------------------------------------------------------------------

const QImage& TThumbFrame::Scaled(int w, int h) {
  if (w <= 0 || h <= 0 || Bitmap.isNull()) {
    FCache = QImage();
    FCacheKey = 0;
    return FCache;
  }
  // cacheKey changes when the bitmap's pixels are written or the picture is replaced, so an edit
  // made directly on Bitmap also renews the cache.
  if (FCache.isNull() || FCache.width() != w || FCache.height() != h || FCacheKey != Bitmap.cacheKey()) {
    QImage s = StretchNearest(Bitmap, w, h);
    if (s.format() != QImage::Format_RGB32 && s.format() != QImage::Format_ARGB32_Premultiplied)
      s = s.convertToFormat(QImage::Format_RGB32);
    FCache = s;
    FCacheKey = Bitmap.cacheKey();
  }
  return FCache;
}

void TThumbFrame::DropCache() {
  FCache = QImage();
  FCacheKey = 0;
}

// ---- TThumbsModel -------------------------------------------------------------------------

TThumbsModel::TThumbsModel(QObject* parent) : QObject(parent) { SetFrameSizeAndThumbSize(320, 240); }

TThumbsModel::~TThumbsModel() {
  FSelectedList.clear();
  qDeleteAll(FThumbsList);
  FThumbsList.clear();
}

int TThumbsModel::RoundHalfEven(double v) { return int(std::nearbyint(v)); }  // default mode: to even

void TThumbsModel::SetFrameSizeAndThumbSize(int PicWidth, int PicHeight) {
  FFrameWidth = PicWidth;
  FFrameHeight = PicHeight;
  // A frame without area gives no aspect ratio: the tiles keep their previous size.
  if (PicWidth <= 0 || PicHeight <= 0) return;
  int tw, th;
  // A client width of 390 gives 320 x 240 tiles for 320 x 240 frames here; the other branch
  // ignores the client width.
  if (FSingleLine) {
    tw = FClientWidth - 70;
    th = RoundHalfEven(double(FFrameHeight) / double(FFrameWidth) * tw);
  } else {
    th = FScreenHeight / 10;
    tw = RoundHalfEven(double(FFrameWidth) / double(FFrameHeight) * th);
  }
  // A strip narrower than the margins still gets tiles of at least one pixel.
  FThumbWidth = std::max(tw, 1);
  FThumbHeight = std::max(th, 1);
}

// At least 1, since ItemPos divides by it. For a client width of 800 and tiles 144 wide, 785 / 159
// gives 4.
int TThumbsModel::GetXThumbCount() const {
  const int n = (FClientWidth - 15) / (FThumbWidth + 15);  // C++ division truncates toward zero
  return n <= 0 ? 1 : n;
}

// Shares the width left over among n + 1 gaps: (800 - 576) / 5 = 44. A tile wider than the strip
// gets a negative offset and sticks out on both sides.
int TThumbsModel::GetXThumbOffset() const {
  const int n = GetXThumbCount();
  return (FClientWidth - n * FThumbWidth) / (n + 1);
}

// With 144 x 108 tiles and those 44-pixel gaps, index 5 is row 1, column 1, at x = 44 + 188 = 232
// and y = 10 + 120 = 130.
QPoint TThumbsModel::ItemPos(int index) const {
  const int n = GetXThumbCount();
  const int off = GetXThumbOffset();
  const int row = index / n, col = index % n;
  return QPoint(off + col * (FThumbWidth + off), 10 + row * (FThumbHeight + 12));
}

int TThumbsModel::ContentHeight() const {
  if (FThumbsList.isEmpty()) return 0;
  return ItemPos(ItemsCount() - 1).y() + FThumbHeight + 10;
}

void TThumbsModel::FireItemsChanged() { emit OnItemsChanged(int(FSelectedList.size()), int(FThumbsList.size())); }

TThumbFrame* TThumbsModel::NewFrame(const QImage& aBitmap) {
  auto* f = new TThumbFrame;
  f->Bitmap = aBitmap;  // shares until either side writes; then each has its own pixels
  return f;
}

// Callers take the frame off both lists first; the signal then lets the view drop its pointers
// while the frame is still valid.
void TThumbsModel::FreeFrame(TThumbFrame* f) {
  emit FrameRemoving(f);
  delete f;
}

TThumbFrame* TThumbsModel::AppendItem(const QImage& aBitmap, const TFrameSource& Source) {
  if (aBitmap.width() <= 0 || aBitmap.height() <= 0) return nullptr;
  TThumbFrame* f = NewFrame(aBitmap);
  f->Source = Source;
  FThumbsList.append(f);
  emit FrameAdded(f);
  emit LayoutRequested();
  emit ScrollRequested(true);
  FireItemsChanged();
  return f;
}

TThumbFrame* TThumbsModel::InsertItem(const QImage& aBitmap) {
  if (FSelectedList.isEmpty()) return nullptr;
  // A frame without pixels would reach every exporter; it is refused like in AppendItem.
  if (aBitmap.width() <= 0 || aBitmap.height() <= 0) return nullptr;
  TThumbFrame* f = NewFrame(aBitmap);
  // The first entry is the earliest selected frame, not the leftmost: selecting C and then A puts
  // the new frame before C.
  FThumbsList.insert(IndexOf(FSelectedList.first()), f);
  emit FrameAdded(f);
  emit FramesRenumbered();
  emit LayoutRequested();
  FireItemsChanged();
  return f;
}

void TThumbsModel::DeleteSelected() {
  const QList<TThumbFrame*> sel = FSelectedList;
  for (TThumbFrame* f : sel) {
    FThumbsList.removeOne(f);
    FSelectedList.removeOne(f);
    FreeFrame(f);
  }
  FSelectedList.clear();
  emit FramesRenumbered();
  emit LayoutRequested();
  FireItemsChanged();
}

void TThumbsModel::DeleteAll() {
  FDeleting = true;
  const QList<TThumbFrame*> all = FThumbsList;
  FThumbsList.clear();
  FSelectedList.clear();
  try {
    for (TThumbFrame* f : all) FreeFrame(f);
  } catch (...) {
    FDeleting = false;
    throw;
  }
  FDeleting = false;
  emit LayoutRequested();
  FireItemsChanged();
}

bool TThumbsModel::SetFrameBitmap(TThumbFrame* f, const QImage& img) {
  // contains compares pointers without following them, so a frame already removed is refused
  // without being read.
  if (!f || img.isNull() || !FThumbsList.contains(f)) return false;
  f->Bitmap = img;  // QImage copies on write, so the frame never shares later changes
  f->DropCache();
  emit FrameChanged(f);
  return true;
}

// Changes the list but not the frame's flag, which SetItemSelected sets; the counts are sent even
// when nothing changed.
void TThumbsModel::SetSelect(TThumbFrame* DesItem, bool Value) {
  if (DesItem) {
    const bool in = FSelectedList.contains(DesItem);
    if (Value && !in)
      FSelectedList.append(DesItem);
    else if (!Value && in)
      FSelectedList.removeOne(DesItem);
  }
  FireItemsChanged();
}

void TThumbsModel::SetItemSelected(TThumbFrame* f, bool Value) {
  if (!f) return;
  f->FSelected = Value;
  SetSelect(f, Value);
  emit FrameSelectChanged(f);
}

void TThumbsModel::ClearAllSelected() {
  // Runs backwards because SetItemSelected shortens the list; a slot may shorten it further, hence
  // the check. Three selected frames report 2, 1, 0 and then 0 once more.
  for (int i = int(FSelectedList.size()) - 1; i >= 0; --i) {
    if (i >= FSelectedList.size()) continue;
    SetItemSelected(FSelectedList[i], false);
  }
  FireItemsChanged();
}

void TThumbsModel::MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  TThumbFrame* f = Items(index);
  if (!f) return;
  if (button == Qt::LeftButton) {
    if (modifiers & Qt::ControlModifier) {
      SetItemSelected(f, !f->Selected());
      if (f->Selected()) FLastSelectedItemIndex = index;
    } else if (modifiers & Qt::ShiftModifier) {
      // The range adds to the selection and the anchor stays: with anchor 2, Shift on 5 selects 2
      // to 5, and Shift on 3 next leaves 4 and 5 selected.
      const int lo = std::min(FLastSelectedItemIndex, index);
      const int hi = std::max(FLastSelectedItemIndex, index);
      for (int i = 0; i < ItemsCount(); ++i)
        if (i >= lo && i <= hi) SetItemSelected(FThumbsList[i], true);
    } else {
      ClearAllSelected();
      SetItemSelected(f, true);
      FLastSelectedItemIndex = index;
    }
  } else if (button == Qt::RightButton) {
    if (!f->Selected()) {
      ClearAllSelected();
      SetItemSelected(f, true);
    }
  }
}

// The single moves do not ask for a layout; the MoveSelected methods do so once at the end.
void TThumbsModel::MoveBackward(int ItemIndex) {
  if (ItemIndex <= 0 || ItemIndex >= ItemsCount()) return;
  FThumbsList.swapItemsAt(ItemIndex, ItemIndex - 1);
  emit FramesRenumbered();
}

void TThumbsModel::MoveForward(int ItemIndex) {
  if (ItemIndex < 0 || ItemIndex + 1 >= ItemsCount()) return;
  FThumbsList.swapItemsAt(ItemIndex, ItemIndex + 1);
  emit FramesRenumbered();
}

void TThumbsModel::MoveToFirst(int ItemIndex) {
  if (ItemIndex <= 0 || ItemIndex >= ItemsCount()) return;
  FThumbsList.move(ItemIndex, 0);
  emit FramesRenumbered();
}

void TThumbsModel::MoveToLast(int ItemIndex) {
  if (ItemIndex < 0 || ItemIndex + 1 >= ItemsCount()) return;
  FThumbsList.move(ItemIndex, ItemsCount() - 1);
  emit FramesRenumbered();
}

void TThumbsModel::MoveSelectedBackward() {
  const QList<TThumbFrame*> sel = FSelectedList;
  for (TThumbFrame* f : sel) MoveBackward(IndexOf(f));
  emit LayoutRequested();
}

void TThumbsModel::MoveSelectedForward() {
  const QList<TThumbFrame*> sel = FSelectedList;
  // Last entry first, so neighbours picked left to right do not swap with each other: B then C in
  // A B C D gives A D B C.
  for (int i = int(sel.size()) - 1; i >= 0; --i) MoveForward(IndexOf(sel[i]));
  emit LayoutRequested();
}

void TThumbsModel::MoveSelectedToFirst() {
  const QList<TThumbFrame*> sel = FSelectedList;
  // Goes backwards so that the earliest selected ends up first: C then A in A B C D gives C A B D.
  for (int i = int(sel.size()) - 1; i >= 0; --i) MoveToFirst(IndexOf(sel[i]));
  emit LayoutRequested();
  emit ScrollRequested(false);
}

void TThumbsModel::MoveSelectedToLast() {
  const QList<TThumbFrame*> sel = FSelectedList;
  for (TThumbFrame* f : sel) MoveToLast(IndexOf(f));
  emit LayoutRequested();
  emit ScrollRequested(true);
}

int TThumbsModel::UnexportedCount() const {
  int n = 0;
  for (const TThumbFrame* f : FThumbsList)
    if (!f->Exported()) ++n;
  return n;
}

// Frames removed since the list was made are skipped by comparing pointers.
void TThumbsModel::MarkExported(const QList<TThumbFrame*>& frames) {
  for (TThumbFrame* f : frames)
    if (FThumbsList.contains(f)) f->MarkExported();
}
