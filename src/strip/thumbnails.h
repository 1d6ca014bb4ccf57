#pragma once
// The frame strip: a scroll area of numbered tiles, one per captured frame, with the
// context menu of the strip commands. The order, selection and grid live in
// TThumbsModel (thumbnails_model.h); this file adds the widgets.
#include <QColor>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

#include "strip/thumbnails_model.h"

class TThumbnails;
class QAction;

// Colours of a selected tile's rings. The main window sets SelectedBorderColor to
// RGB(243, 175, 0) when it creates the strip.
extern QColor SelectedBorderColor;       // default RGB(0, 158, 255)
extern QColor SelectedInnerBorderColor;  // white

// The context menu shared by all tiles.
class TThumbPopMenu : public QMenu {
  Q_OBJECT
 public:
  using QMenu::QMenu;
};

// One tile: paints its frame stretched nearest-neighbour, its number and, when selected,
// its rings; applies the selection rules on mouse presses; a double click opens the editor.
class TThumbItem : public QWidget {
  Q_OBJECT
 public:
  TThumbItem(TThumbnails* box, TThumbFrame* frame, QWidget* parent);
  ~TThumbItem() override;

  TThumbnails* ParentBox() const { return FParentBox; }
  TThumbFrame* Frame() const { return FFrame; }
  // The tile's Frame image itself (not a copy).
  const QImage& Bitmap() const { return FFrame->Bitmap; }
  // Copies the picture into the tile's Frame image through the model, which repaints it.
  void SetBitmap(const QImage& bmp);
  bool Selected() const { return FFrame->Selected(); }
  // Sets the flag and the strip's list, fires OnItemsChanged, focuses and repaints.
  void SetSelected(bool Value);
  // Position in the strip, 0-based; the number shown is ItemIndex() + 1.
  int ItemIndex() const;
  // Asks the strip to open the frame editor on this tile (TThumbnails::OpenEditorRequested).
  void OpenEditor();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  friend class TThumbnails;
  TThumbnails* FParentBox;
  TThumbFrame* FFrame;  // null once the frame has been freed
};

class TThumbnails : public QScrollArea {
  Q_OBJECT
 public:
  explicit TThumbnails(QWidget* parent = nullptr);
  ~TThumbnails() override;

  TThumbsModel* Model() const { return FModel; }

  // ---- frames ---------------------------------------------------------------------------
  // Adds a copy of the frame as a new tile at the end and scrolls to it; a frame with a
  // zero side is ignored. Source: where the frame came from (shown as the tile's tool tip).
  void AppendItem(const QImage& aBitmap, const TFrameSource& Source = {});
  // Adds a copy directly before the first-selected tile (Item, if given, must be it);
  // does nothing when nothing is selected.
  void InsertItem(const QImage& aBitmap, TThumbItem* Item = nullptr);
  void DeleteSelected();
  void DeleteAll();
  int ItemsCount() const { return FModel->ItemsCount(); }
  TThumbItem* Items(int Index) const;
  QList<TThumbItem*> ThumbsList() const;  // strip order
  QList<TThumbItem*> Selected() const;    // selection order

  // ---- selection ------------------------------------------------------------------------
  void ClearAllSelected() { FModel->ClearAllSelected(); }
  void SetSelect(TThumbItem* DesItem, bool Value);

  // ---- sizes and layout -----------------------------------------------------------------
  void SetFrameSizeAndThumbSize(int PicWidth, int PicHeight);
  int GetXThumbCount() const;
  int GetXThumbOffset() const;
  void ArrangeAndShowItems();
  int ThumbWidth() const { return FModel->ThumbWidth(); }
  int ThumbHeight() const { return FModel->ThumbHeight(); }
  int FrameWidth() const { return FModel->FrameWidth(); }
  int FrameHeight() const { return FModel->FrameHeight(); }
  void SetFrameWidth(int v) { FModel->SetFrameWidth(v); }
  void SetFrameHeight(int v) { FModel->SetFrameHeight(v); }
  bool SingleLine() const { return FModel->SingleLine(); }
  void SetSingleLine(bool v) { FModel->SetSingleLine(v); }
  QString SrcVideoFileName() const { return FModel->SrcVideoFileName(); }
  void SetSrcVideoFileName(const QString& v) { FModel->SetSrcVideoFileName(v); }
  TThumbScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TThumbScrollStyle v);
  // The ground around the tiles: the skin's light grey, or (desktop) the base colour of the
  // application's palette, as the desktop's lists have, following it when it changes.
  void SetDesktopGround(bool desktop);
  // One 32-pixel line of the vertical scroll bar (the main window's mouse wheel).
  void ScrollLineUp();
  void ScrollLineDown();
  void ScrollToTop();
  void ScrollToBottom();

  // ---- commands -----------------------------------------------------------------------
  void MoveBackward(int ItemIndex) { FModel->MoveBackward(ItemIndex); }
  void MoveForward(int ItemIndex) { FModel->MoveForward(ItemIndex); }
  void MoveToFirst(int ItemIndex) { FModel->MoveToFirst(ItemIndex); }
  void MoveToLast(int ItemIndex) { FModel->MoveToLast(ItemIndex); }
  // OpenEditor on the first-selected tile; nothing when the selection is empty.
  void EditSelectedFrame();
  // "Insert External Images ...": asks for picture files and inserts each, stretched to
  // the frame size, before the first-selected tile.
  void InsertExternalImages();
  // The same without the dialog; a file that cannot be loaded ends the batch with an
  // error box, frames inserted before it stay. Returns the number of frames inserted.
  int InsertImageFiles(const QStringList& files);
  // One picture inserted before the first-selected tile, stretched to the frame size as an
  // inserted file is (its own size while no frame size is known). False when nothing went in.
  bool InsertPicture(const QImage& pic);
  // Ctrl+C: the first-selected frame goes to the clipboard at its full size.
  void CopySelectedToClipboard();
  // Ctrl+V and "Paste Image": the clipboard's image, inserted as by InsertPicture.
  // Without an image on the clipboard (or without a selection) nothing happens.
  bool PasteImage();

  // "Go to Frame in Video": asks (GoToFrameRequested) for the video to show the frame the
  // menu was opened on, or else the first-selected frame. The item is enabled only when
  // that frame has a source and CanGoToFrame accepts it (its video is the one open).
  void GoToFrameInVideo();
  std::function<bool(const TFrameSource&)> CanGoToFrame;
  // Enables "Go to Frame in Video" for the frame the command would act on.
  void UpdateGoToFrame();

  TThumbPopMenu* PopMenu() const { return FPopMenu; }
  QAction* FmiEdit = nullptr;
  QAction* FmiGoToFrame = nullptr;
  QAction* FmiDelete = nullptr;
  QAction* FmiMoveBackward = nullptr;
  QAction* FmiMoveForward = nullptr;
  QAction* FmiMoveToFirst = nullptr;
  QAction* FmiMovetoLast = nullptr;
  QAction* FmiInsert = nullptr;
  QAction* FmiPasteImage = nullptr;
  QAction* FmiCopy = nullptr;  // Ctrl+C only; not in the menu

  TThumbItem* ItemOf(const TThumbFrame* f) const;

 signals:
  // (count of Selected, count of tiles); see TThumbsModel::OnItemsChanged.
  void OnItemsChanged(int select, int total);
  // Open the frame editor on this tile (double click, the menu's "Edit",
  // EditSelectedFrame). The editor gets item->Bitmap(), item->ItemIndex() + 1 and the strip.
  void OpenEditorRequested(TThumbItem* item);
  // Show this frame of the open video (seek exactly to it and pause there).
  void GoToFrameRequested(const TFrameSource& source);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TThumbItem;
  void ThumbnailsResize();
  void FrameAdded(TThumbFrame* f);
  void FrameRemoving(TThumbFrame* f);
  void RepaintAll();
  TThumbFrame* GoToFrameTarget() const;

  TThumbsModel* FModel;
  TThumbFrame* FMenuFrame = nullptr;  // the frame whose tile opened the context menu
  QWidget* FContent;
  TThumbPopMenu* FPopMenu;
  TThumbScrollStyle FScrollBars = ssVertical;
};
