#pragma once
// The main window: the video with its play controls, time label and position bar on the
// left, the capture buttons below them, and the frame strip with its buttons on the right.
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "main/capture.h"
#include "player/FFPlayer.h"

class TFFPlayer;
class TThumbnails;
class TTrackBar;
class TVLImgBtn;
class TVLImgPanel;
class TVideoPanel;
class QAction;
class QFileDialog;
class QHBoxLayout;
class QVBoxLayout;

class TFormMain : public QWidget, public TFrameCapture {
  Q_OBJECT
 public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // ---- playback state ----------------------------------------------------------------
  int64_t FDuration = 0;           // length of the open video, microseconds
  QString FTotalTime;              // that length as play-time text
  QString FVideoFileName;          // the video the last open command opened
  bool FTrackBarMouseDown = false; // a mouse button holds the position bar

  // ---- controls ----------------------------------------------------------------------
  QWidget* PanelLeft;
  TVideoPanel* PanelVideoPlayer;
  TTrackBar* TeTrackBar1;
  QWidget* PanelPlayerBtn;
  TVLImgPanel* PanelPlayerBtnLeft;
  TVLImgPanel* PanelPlayerBtnCenter;
  TVLImgPanel* PanelPlayerBtnRight;
  TVLImgBtn* BtnOpen;
  TVLImgBtn* BtnPlay;
  TVLImgBtn* BtnPause;
  TVLImgBtn* BtnStop;
  TVLImgBtn* BtnStep;
  QLabel* LabelTime;
  // Beside the time: "frame N", the number of the frame shown ("frame ?" until the
  // video's frames are indexed; empty with no video).
  QLabel* LabelFrame;
  QWidget* PanelCaptureBtn;
  QWidget* PanelCaptureBtnLeft;
  QWidget* PanelCaptureBtnRight;
  TVLImgBtn* BtnSingleCapture;
  TVLImgBtn* BtnStopCapture;
  TVLImgBtn* BtnCustomCapture;
  TVLImgBtn* BtnNext10;
  TVLImgBtn* BtnNext50;
  TVLImgBtn* BtnSettings;
  TVLImgBtn* BtnHelp;
  TVLImgBtn* BtnAbout;
  QWidget* PanelThumbnail;
  QLabel* LabelTnsItems;
  QWidget* PanelThumbnaiBtn;
  TVLImgBtn* BtnEdit;
  TVLImgBtn* BtnExport;
  TVLImgBtn* BtnSetWallpaper;
  QWidget* PanelStatusbar;
  QLabel* LabelStatusbar;
  QMenu* TePopupMenuExport;
  QMenu* TePopupMenuWallpaper;
  QAction* CustomItem1;  // "Tile"
  QAction* CustomItem2;  // "Center"
  QAction* CustomItem3;  // "Stretch"
  QAction* CustomItem4;  // "Export Captured Frames"
  QAction* CustomItem5;  // "Export as Animated GIF"
  QAction* CustomItem6;  // "Export as Thumbnail"
  TFFPlayer* FFPlayer1;
  TThumbnails* Thumbnails;  // the frame strip

  // ---- window ------------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormResize();
  // Arranges the window for the look in use (UsesDesktopLook): its font, the player bar's
  // pictures, the time display's width and the buttons' sizes. Called when it is built and
  // when the look changes while it is open.
  void ApplyLook();
  void FormCloseQuery(bool& CanClose);
  void FormMouseWheel(int WheelDelta);

  // ---- playback ------------------------------------------------------------------------
  void BtnOpenClick() { CustomItemOpenFileClick(); }
  void CustomItemOpenFileClick();
  void FFPlayer1FileOpen(QObject* Sender, qint64 ADuration, int AFrameWidth, int AFrameHeight, int* AScreenWidth,
                         int* AScreenHeight);
  void FFPlayer1Position(QObject* Sender, qint64 APTS);
  void FFPlayer1State(QObject* Sender, TPlayState APlayState);
  void FFPlayer1IndexReady(QObject* Sender, qint64 AFrameCount);
  void UpdateFrameLabel();
  void TeTrackBar1Change();
  void TeTrackBar1MouseDown() { FTrackBarMouseDown = true; }
  void TeTrackBar1MouseUp() { FTrackBarMouseDown = false; }
  void BtnPlayClick();
  void BtnPauseClick();
  void BtnStopClick();
  void BtnStepClick();
  // The open command with FileName in place of the dialog's choice (the library check
  // included): `kinoclip FILE` and a file dropped on the window.
  void OpenVideoFile(const QString& FileName);
  // The start-up arguments (program name first): a file given opens once the event loop
  // runs; without one nothing happens.
  void OpenFileArgument(const QStringList& Arguments);
  // Player keys of the window: Space play/pause, Right and Left one frame forward and
  // back, Home the start. Each acts only where its button would (a video is open).
  void KeyPlayPause();
  void KeyStepForward();
  void KeyStepBackward();
  void KeyGoToStart();
  void KeyQuit();
  // "Go to Frame…" (Ctrl+G): asks for a frame number or a play time and shows that frame
  // exactly, paused there; a capture under way ends first.
  void KeyGoToFrame();
  QAction* ActGoToFrame = nullptr;
  QAction* ActPlayPause = nullptr;
  QAction* ActStepForward = nullptr;
  QAction* ActStepBackward = nullptr;
  QAction* ActGoToStart = nullptr;
  // Ctrl+O opens a video, F1 opens the help page, Ctrl+Q closes the window (and so quits).
  QAction* ActOpen = nullptr;
  QAction* ActHelp = nullptr;
  QAction* ActQuit = nullptr;

  // ---- capture ---------------------------------------------------------------------------
  void SetCaptureButtonNormal(bool Value) override;
  // The search for shots shows how far it has read where the frame number stands.
  void ShotSearchProgress(double fraction) override;
  void BtnSingleCaptureClick() { SingleCapture(); }
  void BtnNext10Click() { StartCaptureByFrame(10, 0); }
  void BtnNext50Click() { StartCaptureByFrame(50, 0); }
  void BtnCustomCaptureClick();
  void BtnStopCaptureClick() { StopCapture(); }

  // ---- other commands ------------------------------------------------------------------
  void BtnSettingsClick();
  void BtnHelpClick();
  void BtnAboutClick();
  void BtnEditClick();
  void BtnExportClick();
  void BtnSetWallpaperClick();
  void CustomItem1Click();  // wallpaper, tiled
  void CustomItem2Click();  // wallpaper, centred
  void CustomItem3Click();  // wallpaper, stretched
  void CustomItem4Click();  // export captured frames
  void CustomItem5Click();  // export as animated GIF
  void CustomItem6Click();  // export as contact sheet
  void ThumbnailsItemsChanged(int select, int total);
  // The strip's "Go to Frame in Video": when the frame's video is the one open, an exact
  // seek to the frame's own time; the player pauses there.
  void GoToFrameInVideo(const TFrameSource& Source);
  bool IsVideoOfFrameOpen(const TFrameSource& Source) const;

  // Where the two menus pop up, in screen coordinates.
  QPoint ExportMenuPoint() const;
  QPoint WallpaperMenuPoint() const;

  // The open dialog; replaced by tests. Returns the chosen file or nothing.
  static std::function<QString(QWidget* owner, const QString& folder)> ChooseVideoFile;
  // The question of "Go to Frame…": the text typed, or a null text when cancelled.
  // proposal: the text the box starts with. Replaced by tests.
  static std::function<QString(QWidget* owner, const QString& proposal)> AskGoToTarget;
  // The open dialog's folder, filter and options.
  static void SetUpOpenDialog(QFileDialog& dlg, const QString& folder);
  // Whether the menus really pop up (tests look at the points instead).
  static bool PopupMenus;
  // The question of the close query when count frames were not exported since they last
  // changed: true to discard them and close; *dontAskAgain tells whether the box's check
  // box, which turns the question off for good, was ticked. Replaced by tests.
  static std::function<bool(QWidget* owner, int count, bool* dontAskAgain)> AskDiscardFrames;
  // "Discard N captured frames?"
  static QString DiscardFramesQuestion(int count);
  // The one guard before the strip is emptied or replaced (closing, quitting, opening
  // another video by any road): asks the question above when frames would be lost and
  // the user has not turned it off; true to go on.
  bool ConfirmDiscardFrames();

 protected:
  TCapturePlayer* CapturePlayer() override;
  void AppendToStrip(const QImage& B) override;
  void AppendCapturedFrame(const QImage& B, const TFrameSource& Source) override;
  void CaptureInfo(const QString& text) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  class TPlayerLink;
  // Building the window (main_controls.cpp): BuildControls makes every control in its parts,
  // from left to right and top to bottom, then binds them.
  void BuildControls();
  void BuildPlayerArea(QHBoxLayout* body);
  void BuildCaptureArea(QVBoxLayout* left);
  void BuildStripColumn(QHBoxLayout* body);
  void BuildStatusLine(QVBoxLayout* root);
  void BuildMenus();
  void BindControls();
  void SetTimeLabelFont(int pointSize, int topMargin);
  QFont TimeLabelFont(bool longVideo) const;
  bool FLongVideo = false;  // the open video lasts an hour or more: the smaller time text
  // The open command; a null FileName asks with the dialog. True when the video opened;
  // TellOnStderr: a failure is printed on stderr too (a file of the command line).
  bool OpenVideo(const QString& FileName, bool TellOnStderr = false);
  void SetUpDesktopInput();
  std::unique_ptr<TPlayerLink> FPlayerLink;
  std::unique_ptr<TFFPlayer> FPlayerOwner;
};

extern TFormMain* FormMain;
// The one frame strip, created by the main window.
extern TThumbnails* Thumbnails;
