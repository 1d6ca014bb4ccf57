/*
 * Keeps a bounded list of heap-allocated pictures with a cursor, Pos, on the current one. AddImage
 * cuts off what lies after the cursor and appends, while undo and redo only move the cursor and
 * lend out the entry there.
 */
#include "editor/Bitmap32History.h"

TBitmap32History::~TBitmap32History() { Clear(); }

void TBitmap32History::Clear() {
  for (QImage* b : FImgHistory) delete b;
  FImgHistory.clear();
  Pos = -1;
}

void TBitmap32History::AddImage(const QImage& BMP) {
  const int last = int(FImgHistory.size()) - 1;
  // Redo entries after Pos go first, from the last one down.
  if (Pos != last) {
    for (int i = last; i > Pos; --i) {
      delete FImgHistory[size_t(i)];
      FImgHistory.pop_back();
    }
  }
  // With 10 entries stored, the oldest is freed and the new one again gets index 9.
  if (int(FImgHistory.size()) >= Capacity) {
    delete FImgHistory.front();
    FImgHistory.erase(FImgHistory.begin());
  }
  QImage* copy = new QImage(BMP);
  copy->detach();
  FImgHistory.push_back(copy);
  Pos = int(FImgHistory.size()) - 1;
}

bool TBitmap32History::CanUndo() const { return FImgHistory.size() >= 2 && Pos >= 1; }

bool TBitmap32History::CanRedo() const { return FImgHistory.size() >= 2 && Pos < int(FImgHistory.size()) - 1; }

const QImage* TBitmap32History::GetUndoItem() {
  const int last = int(FImgHistory.size()) - 1;
  if (!CanUndo() || Pos <= 0 || Pos > last) return nullptr;
  --Pos;
  // The pointer stays valid until AddImage drops this entry or Clear runs.
  return FImgHistory[size_t(Pos)];
}

const QImage* TBitmap32History::GetRedoItem() {
  const int last = int(FImgHistory.size()) - 1;
  if (!CanRedo() || Pos < 0 || Pos >= last) return nullptr;
  ++Pos;
  return FImgHistory[size_t(Pos)];
}
