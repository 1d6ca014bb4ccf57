/*
 * Builds the export dialog in code, fills in its defaults when it is shown, and on OK turns its
 * boxes into a TFrameExportJob that ExportFrameFiles writes to disk. The strip supplies the frames
 * and the video's name and is told afterwards which frames were written. The progress callback
 * links the run to the dialog: it moves the bar, counts the finished files and is where a cancel
 * comes out as an exception. The job's lists of pictures, play times and frame numbers run in
 * parallel, one entry per frame.
 */
#include "export/form_export_frames.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include "app/errors.h"
#include "app/folders.h"
#include "controls/CancellableWork.h"
#include "controls/VLLinePanel.h"
#include "controls/digits_only.h"
#include "desktop/message_box.h"
#include "export/frame_export.h"
#include "strip/thumbnails_model.h"

TFormExportFrames* FormExportFrames = nullptr;

TFormExportFrames::TFormExportFrames(TThumbsModel* strip, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),  // fixed size: setFixedSize
      FStrip(strip) {
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("FormExportFrames"));
  setWindowTitle(tr("Export captured frames"));
  ChooseFolder = [](QWidget* o) {
    // Folders only, no preselected folder, and no button for making a new folder.
    return QFileDialog::getExistingDirectory(o, tr("Select the output folder"), QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  };

  auto* root = new QVBoxLayout(this);
  // No bottom margin, so the progress bar added last sits on the dialog's lower edge.
  root->setContentsMargins(10, 10, 10, 0);
  root->setSpacing(8);

  PanelSrcFrame = new TVLLinePanel(this);
  PanelSrcFrame->SetBorderWidth(1);
  PanelSrcFrame->SetBorderColor1(QColor(160, 160, 160));
  auto* src = new QHBoxLayout(PanelSrcFrame);
  src->setContentsMargins(8, 6, 8, 6);
  Label3 = new QLabel(tr("Export:"), PanelSrcFrame);
  RBAll = new QRadioButton(tr("All frames"), PanelSrcFrame);
  RBSelect = new QRadioButton(tr("Selected frames"), PanelSrcFrame);
  RBAll->setChecked(true);
  src->addWidget(Label3);
  src->addSpacing(12);
  src->addWidget(RBAll);
  src->addSpacing(12);
  src->addWidget(RBSelect);
  src->addStretch(1);
  root->addWidget(PanelSrcFrame);

  auto* folder = new QHBoxLayout;
  BtnOutFolder = new QPushButton(tr("Select the output folder"), this);
  EditOutputFolder = new QLineEdit(this);
  EditOutputFolder->setMinimumWidth(260);
  folder->addWidget(BtnOutFolder);
  folder->addWidget(EditOutputFolder, 1);
  root->addLayout(folder);

  auto* name = new QHBoxLayout;
  Label1 = new QLabel(tr("Output file name:"), this);
  EditFileName = new QLineEdit(this);
  EditFileCount = new QLineEdit(QStringLiteral("1"), this);
  EditFileCount->setFixedWidth(56);
  TDigitsOnly::Install(EditFileCount);
  Label2 = new QLabel(QStringLiteral("."), this);
  CBFileFormat = new QComboBox(this);
  // The order must match TFrameFileFormat, as BtnOKClick casts the index straight to it and
  // CBFileFormatChange takes index 0 for JPG.
  CBFileFormat->addItems({QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("GIF"), QStringLiteral("PNG")});
  CBFileFormat->setCurrentIndex(0);
  // The list and its drop-down are as wide as the widest format name needs, so none is cut.
  CBFileFormat->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  {
    int widest = 0;
    for (int i = 0; i < CBFileFormat->count(); ++i)
      widest = std::max(widest, CBFileFormat->fontMetrics().horizontalAdvance(CBFileFormat->itemText(i)));
    CBFileFormat->view()->setTextElideMode(Qt::ElideNone);
    CBFileFormat->view()->setMinimumWidth(widest + 4 * CBFileFormat->view()->frameWidth() + 24);
  }
  Label4 = new QLabel(tr("file format"), this);
  name->addWidget(Label1);
  name->addWidget(EditFileName, 1);
  name->addWidget(EditFileCount);
  name->addWidget(Label2);
  name->addWidget(CBFileFormat);
  name->addWidget(Label4);
  root->addLayout(name);

  CheckBoxNameByTime = new QCheckBox(tr("Name by play time"), this);
  CheckBoxNameByTime->setToolTip(tr("Name each file after its frame's time in the video, such as movie-00.01.02.345.png"));
  CheckBoxNameByFrame = new QCheckBox(tr("Name by frame number"), this);
  CheckBoxNameByFrame->setToolTip(tr(
      "Name each file after its frame's number in the video, such as movie-1234.png; pictures without one keep "
      "their position number"));
  auto* naming = new QHBoxLayout;
  naming->addWidget(CheckBoxNameByTime);
  naming->addWidget(CheckBoxNameByFrame);
  naming->addStretch(1);
  root->addLayout(naming);
  // Both boxes may be off, which gives names by position number. Ticking one clears the other; the
  // clearing sends toggled(false), which does nothing in these handlers, so the pair can't call
  // each other in a loop.
  connect(CheckBoxNameByTime, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBoxNameByFrame->setChecked(false);
  });
  connect(CheckBoxNameByFrame, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CheckBoxNameByTime->setChecked(false);
  });

  PanelJPGQuality = new QWidget(this);
  auto* q = new QHBoxLayout(PanelJPGQuality);
  q->setContentsMargins(0, 0, 0, 0);
  Label5 = new QLabel(tr("JPG quality:"), PanelJPGQuality);
  TrackBarQuality = new QSlider(Qt::Horizontal, PanelJPGQuality);
  // BtnOKClick multiplies the position by 10, so 5 to 10 stand for JPEG quality 50 to 100 and the
  // starting 9 for 90.
  TrackBarQuality->setRange(5, 10);
  TrackBarQuality->setPageStep(1);
  TrackBarQuality->setValue(9);
  TrackBarQuality->setTickPosition(QSlider::TicksBelow);
  TrackBarQuality->setFixedWidth(160);
  // Written by hand to match the slider, whose signal is connected further down and so did not
  // report the starting value.
  LabelQuality = new QLabel(QStringLiteral("9"), PanelJPGQuality);
  LabelQuality->setMinimumWidth(20);
  q->addWidget(Label5);
  q->addWidget(TrackBarQuality);
  q->addWidget(LabelQuality);
  q->addStretch(1);
  QSizePolicy keep = PanelJPGQuality->sizePolicy();
  keep.setRetainSizeWhenHidden(true);  // the dialog keeps its size when the row hides
  PanelJPGQuality->setSizePolicy(keep);
  root->addWidget(PanelJPGQuality);

  auto* buttons = new QHBoxLayout;
  BtnOK = new QPushButton(tr("OK"), this);
  BtnCancel = new QPushButton(tr("Cancel"), this);
  BtnOK->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  TeProgressBar = new QProgressBar(this);
  TeProgressBar->setRange(0, 100);
  TeProgressBar->setValue(0);
  TeProgressBar->setTextVisible(false);
  TeProgressBar->setFixedHeight(14);
  root->addWidget(TeProgressBar);

  connect(BtnOutFolder, &QPushButton::clicked, this, &TFormExportFrames::BtnOutFolderClick);
  connect(CBFileFormat, &QComboBox::currentIndexChanged, this, &TFormExportFrames::CBFileFormatChange);
  connect(TrackBarQuality, &QSlider::valueChanged, this, &TFormExportFrames::TrackBarQualityChange);
  connect(BtnOK, &QPushButton::clicked, this, &TFormExportFrames::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TFormExportFrames::BtnCancelClick);

  // Comes after all rows are in the layout, since the size hint is taken once and the dialog can't
  // grow later; the centring below needs the final size too.
  setFixedSize(sizeHint());
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TFormExportFrames::~TFormExportFrames() {
  // Cleared only when it still points here, so the end of an older dialog leaves a newer one's
  // entry alone.
  if (FormExportFrames == this) FormExportFrames = nullptr;
}

void TFormExportFrames::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // restored; running FormShow for those would overwrite the folder and name the user has typed.
  if (!e->spontaneous()) FormShow();
}

void TFormExportFrames::FormShow() {
  EditOutputFolder->setText(GetSpecialFolder(CSIDL_DESKTOP));
  const QString video = FStrip ? FStrip->SrcVideoFileName() : QString();
  setWindowTitle(video);
  if (!video.isEmpty()) {
    const int dot = int(video.lastIndexOf(QLatin1Char('.')));
    EditFileName->setText(dot >= 0 ? video.left(dot) : video);
  }
  if (!EditFileName->text().isEmpty()) EditFileName->setText(EditFileName->text() + QLatin1Char('-'));
}

void TFormExportFrames::BtnOutFolderClick() {
  const QString folder = ChooseFolder ? ChooseFolder(this) : QString();
  // A cancelled browser returns an empty text and leaves the folder as it was.
  if (!folder.isEmpty()) EditOutputFolder->setText(folder);
}

void TFormExportFrames::CBFileFormatChange() { PanelJPGQuality->setVisible(CBFileFormat->currentIndex() == 0); }

void TFormExportFrames::TrackBarQualityChange() { LabelQuality->setText(QString::number(TrackBarQuality->value())); }

void TFormExportFrames::BtnOKClick() {
  if (EditOutputFolder->text().isEmpty()) {
    WarningBox(this, tr("Please select the output folder at first!"), tr("Warning"));
    return;
  }
  TFrameExportJob job;
  QList<TThumbFrame*> frames;
  if (FStrip) {
    frames = RBAll->isChecked() ? FStrip->ThumbsList() : FStrip->Selected();
    for (const TThumbFrame* f : frames) {
      job.Frames << f->Bitmap;
      // -1 marks a frame without a known source; an entry is still added, so index i means the
      // same frame in all three lists.
      job.PlayTimes << (f->Source.IsKnown() ? f->Source.PTS : -1);
      job.FrameNumbers << (f->Source.IsKnown() ? f->Source.FrameNumber : -1);
    }
  }
  if (job.Frames.isEmpty()) {
    WarningBox(this, tr("No Captured Frames Found."), tr("Warning"));
    return;
  }
  // A missing desktop folder is made, or another folder takes its place; the box then
  // shows where the files go.
  const QString chosen = EditOutputFolder->text();
  job.Folder = UsableExportFolder(chosen);
  if (job.Folder != chosen) EditOutputFolder->setText(job.Folder);
  job.Name = EditFileName->text();
  job.Start = FrameStartNumber(EditFileCount->text());
  // An index of -1, which a combo box has when nothing is selected, becomes 0 and so JPG.
  job.Format = TFrameFileFormat(qBound(0, CBFileFormat->currentIndex(), 3));
  job.JpegQuality = TrackBarQuality->value() * 10;
  job.NameByPlayTime = CheckBoxNameByTime->isChecked();
  job.NameByFrameNumber = CheckBoxNameByFrame->isChecked();
  const int n = int(job.Frames.size());
  // Cancel (or closing the dialog) stops the run between two files: the files written
  // stay, no file is left half written.
  qsizetype written = 0;
  bool cancelled = false;
  QString error;
  {
    // Lives in a block of its own so that it is destroyed before any of the message boxes below
    // opens.
    TCancellableWork work(this, TeProgressBar, BtnCancel);
    work.Step(0, n - 1);
    try {
      // Called with i just before file i is written: a cancel at i = 3 leaves written at 3, for
      // the files 0, 1 and 2. A failed write leaves the same count, since n is stored only after
      // the whole run has returned.
      ExportFrameFiles(job, [&](qsizetype i) {
        written = i;  // the files before this one are written
        work.Step(int(i), n - 1);
      });
      written = n;
    } catch (const KcCancelled&) {
      cancelled = true;
    } catch (const KcError& e) {
      error = e.Text;
    }
  }
  // Done before the outcome is looked at, so after a cancel or an error the frames already on disk
  // are still marked; mid(0, 0) is an empty list and marks none.
  if (FStrip) FStrip->MarkExported(frames.mid(0, written));
  if (!error.isEmpty()) {
    ErrorBox(this, error, tr("Error"));  // the bar stays where the run ended
    return;
  }
  TeProgressBar->setValue(0);
  if (cancelled) {
    InfoBox(this, tr("The export was cancelled after %1 of %2 files.").arg(written).arg(n),
            tr("Information"));
    return;
  }
  if (job.Folder == chosen)
    InfoBox(this, tr("Task completed !"), tr("Done"));
  else
    InfoBox(this,
            tr("Task completed: the files are in %1, as the desktop folder %2 could not be created.")
                .arg(QDir::toNativeSeparators(job.Folder), QDir::toNativeSeparators(chosen)),
            tr("Done"));
}

void TFormExportFrames::BtnCancelClick() { close(); }
