#pragma once
// The frame strip without its windows: the ordered frames, the selection in the order in
// which frames became selected, the Shift+click anchor, the move, insert and delete
// commands, the change notification and the grid arithmetic. TThumbnails (thumbnails.h)
// puts a tile widget on every frame; tests and benchmarks drive this class directly.
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include "strip/frame_source.h"

class TThumbsModel;

// Which scroll bar the strip shows.
enum TThumbScrollStyle { ssHorizontal = 0, ssVertical = 1 };

// One frame of the strip. Its Frame image keeps the full size of its source: captured
// frames are QImage::Format_RGB888 (width x height x 3 bytes), frames changed by the
// editor may be 32-bit; every reader takes the image's own size and format.
class TThumbFrame {
 public:
  // The Frame image itself, not a copy; read it freely. A new picture goes in through
  // TThumbsModel::SetFrameBitmap, which tells the tile and the editor (FrameChanged).
  QImage Bitmap;
  // Where the frame came from (none for inserted and pasted pictures). Edits and replays
  // change Bitmap only, so the source stays with the frame.
  TFrameSource Source;
  // The selection flag; change it through TThumbsModel::SetItemSelected.
  bool Selected() const { return FSelected; }
  // The tile widget that shows this frame (set by TThumbnails), or null.
  QObject* Widget = nullptr;

  // The frame stretched nearest-neighbour to w x h device pixels (32-bit), cached until
  // the frame or the size changes. Null for an empty frame or size.
  const QImage& Scaled(int w, int h);
  // Forgets the cached picture at once (also done automatically when Bitmap changes).
  void DropCache();

  // Whether the frame, as it is now, went out in an export (numbered files, a GIF, a
  // contact sheet). Any change of Bitmap after that, in place or by assignment, makes it
  // unexported again: the mark holds the image's cache key, which every change renews.
  bool Exported() const { return FExportedKey != 0 && FExportedKey == Bitmap.cacheKey(); }
  void MarkExported() { FExportedKey = Bitmap.cacheKey(); }

 private:
  friend class TThumbsModel;
  bool FSelected = false;
  QImage FCache;
  qint64 FCacheKey = 0;
  qint64 FExportedKey = 0;
};

class TThumbsModel : public QObject {
  Q_OBJECT
 public:
  explicit TThumbsModel(QObject* parent = nullptr);
  ~TThumbsModel() override;  // frees every frame

  // ---- sizes and grid -------------------------------------------------------------
  // Inputs of the arithmetic: the strip's client width and the screen height in pixels.
  void SetClientWidth(int w) { FClientWidth = w; }
  void SetScreenHeight(int h) { FScreenHeight = h; }

  // Stores the frame size and computes the size of tiles created from now on: in single-
  // line mode the width is client width - 70, otherwise the height is screen height div 10;
  // the other side keeps the frame's aspect ratio, rounded half to even. A zero or negative
  // frame side keeps the previous tile size.
  void SetFrameSizeAndThumbSize(int PicWidth, int PicHeight);
  int ThumbWidth() const { return FThumbWidth; }
  int ThumbHeight() const { return FThumbHeight; }
  int FrameWidth() const { return FFrameWidth; }
  int FrameHeight() const { return FFrameHeight; }
  void SetFrameWidth(int v) { FFrameWidth = v; }
  void SetFrameHeight(int v) { FFrameHeight = v; }
  bool SingleLine() const { return FSingleLine; }
  void SetSingleLine(bool v) { FSingleLine = v; }
  QString SrcVideoFileName() const { return FVideoFileName; }
  void SetSrcVideoFileName(const QString& v) { FVideoFileName = v; }

  // Tiles per row: (client width - 15) div (tile width + 15), at least 1.
  int GetXThumbCount() const;
  // Horizontal gap: (client width - count x tile width) div (count + 1); may be negative.
  int GetXThumbOffset() const;
  // Top-left corner of the tile at position index in content coordinates (unscrolled).
  QPoint ItemPos(int index) const;
  // Content height needed by all tiles (last row's bottom + 10), 0 without tiles.
  int ContentHeight() const;
  // Round to nearest, an exact half to the even neighbour.
  static int RoundHalfEven(double v);

  // ---- lists ------------------------------------------------------------------------
  int ItemsCount() const { return int(FThumbsList.size()); }
  TThumbFrame* Items(int Index) const { return FThumbsList.value(Index, nullptr); }
  const QList<TThumbFrame*>& ThumbsList() const { return FThumbsList; }  // strip order
  const QList<TThumbFrame*>& Selected() const { return FSelectedList; }  // selection order
  int IndexOf(const TThumbFrame* f) const { return int(FThumbsList.indexOf(const_cast<TThumbFrame*>(f))); }
  int LastSelectedItemIndex() const { return FLastSelectedItemIndex; }
  // Frames not exported since they last changed (what closing the window would lose).
  int UnexportedCount() const;
  // Marks each frame of the list that is still in the strip as exported.
  void MarkExported(const QList<TThumbFrame*>& frames);

  // ---- frames ------------------------------------------------------------------------
  // Adds a copy of aBitmap at the end, remembering its source; ignored (null result) when
  // a side is 0 or less.
  TThumbFrame* AppendItem(const QImage& aBitmap, const TFrameSource& Source = {});
  // Adds a copy directly before the first-selected frame; null when nothing is selected
  // or the image is empty.
  TThumbFrame* InsertItem(const QImage& aBitmap);
  void DeleteSelected();
  void DeleteAll();
  // The one way to give a frame a new picture (the editor's save, the replay, a tile's
  // SetBitmap): the frame's image becomes a copy of img and FrameChanged follows. A null
  // picture or a frame that is not in the strip changes nothing. False then.
  bool SetFrameBitmap(TThumbFrame* f, const QImage& img);
  bool SetFrameBitmap(int Index, const QImage& img) { return SetFrameBitmap(Items(Index), img); }

  // ---- selection --------------------------------------------------------------------
  // The list half of a selection change; always fires OnItemsChanged.
  void SetSelect(TThumbFrame* DesItem, bool Value);
  // A tile's Selected setter: flag, SetSelect, then FrameSelectChanged (repaint + focus).
  void SetItemSelected(TThumbFrame* f, bool Value);
  void ClearAllSelected();
  // A mouse press on the frame at position index: plain, Ctrl, Shift and right-button
  // rules. Other buttons change nothing.
  void MouseDown(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

  // ---- moves ---------------------------------------------------------------------------
  // Primitives: change the order only.
  void MoveBackward(int ItemIndex);
  void MoveForward(int ItemIndex);
  void MoveToFirst(int ItemIndex);
  void MoveToLast(int ItemIndex);
  // The menu commands: visit Selected in selection order (see each), move, then lay out
  // (and scroll to the top or bottom for the last two).
  void MoveSelectedBackward();
  void MoveSelectedForward();
  void MoveSelectedToFirst();
  void MoveSelectedToLast();

 signals:
  // (count of Selected, count of ThumbsList) after every selection change, append,
  // insert, ClearAllSelected, DeleteSelected and DeleteAll; never after moves.
  void OnItemsChanged(int select, int total);
  // A frame joined the list (before layout and before OnItemsChanged).
  void FrameAdded(TThumbFrame* f);
  // A frame is about to be freed; it has already left both lists.
  void FrameRemoving(TThumbFrame* f);
  // A frame's picture was replaced (SetFrameBitmap): its tile repaints.
  void FrameChanged(TThumbFrame* f);
  // A frame's selection flag was set (even to the same value): repaint it, focus it.
  void FrameSelectChanged(TThumbFrame* f);
  // Frames need repainting because their numbers changed.
  void FramesRenumbered();
  // Lay out all tiles again (ArrangeAndShowItems).
  void LayoutRequested();
  // Scroll the strip to its top (false) or bottom (true).
  void ScrollRequested(bool toBottom);

 private:
  TThumbFrame* NewFrame(const QImage& aBitmap);
  void FireItemsChanged();
  void FreeFrame(TThumbFrame* f);

  int FThumbWidth = 0;
  int FThumbHeight = 0;
  int FFrameWidth = 0;
  int FFrameHeight = 0;
  QList<TThumbFrame*> FThumbsList;
  QList<TThumbFrame*> FSelectedList;
  int FLastSelectedItemIndex = 0;
  bool FDeleting = false;
  QString FVideoFileName;
  bool FSingleLine = false;
  int FClientWidth = 0;
  int FScreenHeight = 768;
};
