#pragma once
// The editor's undo history: owned copies of pictures, oldest first, at most 10.
#include <QImage>
#include <vector>

class TBitmap32History {
 public:
  static constexpr int Capacity = 10;
  TBitmap32History() = default;  // Create: empty, Pos = -1
  virtual ~TBitmap32History();   // Destroy: frees every entry
  TBitmap32History(const TBitmap32History&) = delete;
  TBitmap32History& operator=(const TBitmap32History&) = delete;

  // Stores a copy of BMP as the newest entry, after dropping the redo entries after Pos
  // and, when full, the oldest entry. Pos becomes the last index.
  void AddImage(const QImage& BMP);
  bool CanUndo() const;
  bool CanRedo() const;
  // One step back / forward; the entry stays owned by the history (the caller copies it).
  // nullptr when there is nothing to undo / redo.
  const QImage* GetUndoItem();
  const QImage* GetRedoItem();

  int Count() const { return int(FImgHistory.size()); }
  // Frees every entry: the history is as new.
  void Clear();
  int Pos = -1;  // the entry that matches the picture shown; -1 while empty

 private:
  std::vector<QImage*> FImgHistory;
};
