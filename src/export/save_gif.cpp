/*
 * Runs the dialog that turns the strip's frames into one animated GIF and keeps an estimate of the
 * file's size up to date. The estimate and the save each set up a TVLGIF from the boxes, so a
 * setting that affects the size has to go into StartEstimate and Btn_SaveClick alike. Changing
 * such a setting raises the cancel flag of the current estimate and restarts a timer, whose
 * timeout starts a fresh run in a one-thread pool; a watcher then shows the result. FBusy keeps
 * the two jobs apart: no estimate is scheduled during a save, and the save's end schedules one if
 * none is complete.
 */
#include "export/save_gif.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>

#include <cfenv>
#include <cmath>
#include <limits>

#include "app/errors.h"
#include "app/kcp_common.h"
#include "app/preferences.h"
#include "app/size_text.h"
#include "controls/digits_only.h"
#include "controls/CancellableWork.h"
#include "controls/UpDown.h"
#include "controls/VLLinePanel.h"
#include "controls/fit_text.h"
#include "desktop/message_box.h"
#include "desktop/shell_open.h"
#include "export/GIFSizeEstimate.h"
#include "export/VLGIFForm.h"
#include "strip/thumbnails_model.h"

// ---- the dialog --------------------------------------------------------------------------

namespace {

// The link between the two size boxes, shown while Constrain Proportions is ticked.
QPixmap ChainPicture() {
  QPixmap p(24, 25);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(90, 90, 90), 1.5));
  g.drawLine(QPointF(2, 3.5), QPointF(10, 3.5));
  g.drawLine(QPointF(10, 3.5), QPointF(10, 9));
  g.drawLine(QPointF(2, 21.5), QPointF(10, 21.5));
  g.drawLine(QPointF(10, 21.5), QPointF(10, 16));
  g.drawRoundedRect(QRectF(7, 8, 6, 9), 3, 3);
  return p;
}

TVLLinePanel* LinePanel(QWidget* parent) {
  auto* p = new TVLLinePanel(parent);
  p->SetBorderWidth(1);
  p->SetBorderColor1(QColor(0xD3, 0xE0, 0xDC));
  return p;
}

QLineEdit* NumberBox(QWidget* parent, const QString& text, int x, int y) {
  auto* e = new QLineEdit(text, parent);
  e->setGeometry(x, y, 73, 22);
  TDigitsOnly::Install(e);
  return e;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w, bool bold = false) {
  auto* l = new QLabel(text, parent);
  if (bold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  l->setGeometry(x, y, std::max(w, l->sizeHint().width()), 22);  // never narrower than its text
  return l;
}

}  // namespace

TFormSaveGIF::TFormSaveGIF(TThumbsModel* strip, QWidget* parent) : QDialog(parent), FStrip(strip) {
  setObjectName(QStringLiteral("FormSaveGIF"));
  setWindowTitle(tr("Save As GIF Image"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  int W = 420;
  const int extra = 90;  // the quality, the frame-difference box and the size estimate

  panel_source_frame = LinePanel(this);
  panel_source_frame->setGeometry(8, 8, W - 16, 64);
  Label3 = Label(panel_source_frame, tr("Source Frames:"), 12, 6, 300, true);
  Rb_allframes = new QRadioButton(tr("All frames"), panel_source_frame);
  Rb_allframes->setGeometry(24, 32, std::max(150, Rb_allframes->sizeHint().width()), 22);
  Rb_allframes->setChecked(true);
  Rb_selected = new QRadioButton(tr("Selected frames"), panel_source_frame);
  Rb_selected->setGeometry(190, 32, std::max(180, Rb_selected->sizeHint().width()), 22);

  VLLinePanel1 = LinePanel(this);
  VLLinePanel1->setGeometry(8, 80, W - 16, 236 + extra);
  Label4 = Label(VLLinePanel1, tr("GIF Animation Settings:"), 12, 6, 300, true);
  Label1 = Label(VLLinePanel1, tr("GIF Width : "), 24, 36, 110);
  Edit_width = NumberBox(VLLinePanel1, QStringLiteral("1"), 136, 36);
  UpDown_Width = new TUpDown(Edit_width, 1, 10000, 10, VLLinePanel1);
  Label2 = Label(VLLinePanel1, tr("GIF Height : "), 24, 66, 110);
  Edit_Height = NumberBox(VLLinePanel1, QStringLiteral("1"), 136, 66);
  UpDownHeight = new TUpDown(Edit_Height, 1, 10000, 10, VLLinePanel1);
  ImageCP = new QLabel(VLLinePanel1);
  ImageCP->setPixmap(ChainPicture());
  ImageCP->setGeometry(214, 48, 24, 25);
  CheckBoxCP = new QCheckBox(tr("Constrain Proportions"), VLLinePanel1);
  CheckBoxCP->setGeometry(244, 50, std::max(150, CheckBoxCP->sizeHint().width()), 22);
  CheckBoxCP->setChecked(true);
  lb_framedelay = Label(VLLinePanel1, tr("Frame Delay : "), 24, 100, 110);
  edit_delay = NumberBox(VLLinePanel1, QStringLiteral("150"), 136, 100);
  UpDown_Delay = new TUpDown(edit_delay, 10, 32767, 10, VLLinePanel1);
  UpDown_Delay->SetPosition(150);
  lb_millisecond = Label(VLLinePanel1, tr("Milliseconds"), 216, 100, 120);
  lb_loops = Label(VLLinePanel1, tr("Loops : "), 24, 130, 110);
  edit_loops = NumberBox(VLLinePanel1, QStringLiteral("0"), 136, 130);
  UpDown_Loops = new TUpDown(edit_loops, 0, 32767, 1, VLLinePanel1);
  lb_zero = Label(VLLinePanel1, tr("(0 means loop forever)"), 216, 130, 180);
  CheckBoxGray = new QCheckBox(tr("256 grayscale GIF image"), VLLinePanel1);
  CheckBoxGray->setGeometry(24, 166, std::max(300, CheckBoxGray->sizeHint().width()), 22);
  CheckBoxTransColor = new QCheckBox(tr("Transparent"), VLLinePanel1);
  CheckBoxTransColor->setGeometry(24, 196, std::max(300, CheckBoxTransColor->sizeHint().width()), 22);
  CheckBoxTransColor->setToolTip(tr("Use the lower left pixel as the transparent color"));
  lb_quality = Label(VLLinePanel1, tr("Quality : "), 24, 226, 110);
  TrackBarQuality = new QSlider(Qt::Horizontal, VLLinePanel1);
  TrackBarQuality->setGeometry(136, 226, 200, 22);
  TrackBarQuality->setRange(1, 100);
  TrackBarQuality->setPageStep(10);
  TrackBarQuality->setValue(GIFQualityPreference(TVLGIF::kDefaultQuality));
  TrackBarQuality->setToolTip(tr("Lower makes a smaller file, higher a picture closer to the frames"));
  lb_quality_value = Label(VLLinePanel1, QString::number(TrackBarQuality->value()), 346, 226, 40);
  CheckBoxFrameDiff = new QCheckBox(tr("Smaller file (frame differences)"), VLLinePanel1);
  CheckBoxFrameDiff->setGeometry(24, 256, std::max(330, CheckBoxFrameDiff->sizeHint().width()), 22);
  CheckBoxFrameDiff->setToolTip(tr("Write only what changed from frame to frame (not with Transparent)"));
  lb_estimate = Label(VLLinePanel1, QString(), 24, 288, 360);
  // Wider than 420 pixels where a language's texts need it.
  for (QWidget* panel : {static_cast<QWidget*>(panel_source_frame), static_cast<QWidget*>(VLLinePanel1)})
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) W = std::max(W, w->geometry().right() + 1 + 12 + 16);
  // right() is the last pixel inside a widget, so the + 1 above makes it an edge; 12 pixels of
  // room inside the panel and 16 for the panel's two side margins are added. A box at 24 that is
  // 390 wide ends at 413 and makes W 442. The bottom panel and the progress bar are created after
  // this because they are placed by the final W.
  setFixedSize(W, 392 + extra);
  panel_source_frame->resize(W - 16, panel_source_frame->height());
  VLLinePanel1->resize(W - 16, VLLinePanel1->height());

  panel_bottom = LinePanel(this);
  panel_bottom->setGeometry(8, 324 + extra, W - 16, 48);
  Btn_Save = new QPushButton(tr("Save"), panel_bottom);
  Btn_Save->setGeometry(W - 16 - 200, 10, 88, 28);
  WidenToText(Btn_Save);
  Btn_Cancel = new QPushButton(tr("Cancel"), panel_bottom);
  Btn_Cancel->setGeometry(W - 16 - 104, 10, 88, 28);
  WidenToText(Btn_Cancel);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(0, 392 + extra - 14, W, 14);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  connect(Edit_width, &QLineEdit::textChanged, this, [this] { Edit_widthChange(); });
  connect(Edit_Height, &QLineEdit::textChanged, this, [this] { Edit_HeightChange(); });
  connect(CheckBoxCP, &QCheckBox::clicked, this, [this] { CheckBoxCPClick(); });
  connect(TrackBarQuality, &QSlider::valueChanged, this, [this] { TrackBarQualityChange(); });
  // The quality acts on colour output only.
  connect(CheckBoxGray, &QCheckBox::toggled, this, [this](bool grey) { TrackBarQuality->setEnabled(!grey); });
  connect(Btn_Save, &QPushButton::clicked, this, [this] { Btn_SaveClick(); });
  connect(Btn_Cancel, &QPushButton::clicked, this, [this] { Btn_CancelClick(); });

  // The size estimate follows every setting that changes the file's size.
  FEstimatePool.setMaxThreadCount(1);
  FEstimateTimer.setSingleShot(true);
  FEstimateTimer.setInterval(kEstimateDelayMs);
  connect(&FEstimateTimer, &QTimer::timeout, this, [this] { StartEstimate(); });
  connect(&FEstimateWatcher, &QFutureWatcher<qint64>::finished, this, [this] {
    const qint64 bytes = FEstimateWatcher.future().isValid() && FEstimateWatcher.future().resultCount() > 0 ? FEstimateWatcher.result() : -1;
    if (FEstimateCancel && FEstimateCancel->load()) return;  // settings changed meanwhile: another one follows
    FEstimatedBytes = bytes;
    lb_estimate->setText(bytes >= 0 ? tr("Estimated file size: about %1").arg(GIFSizeText(bytes))
                                    : tr("Estimated file size: unknown"));
  });
  for (QLineEdit* e : {Edit_width, Edit_Height, edit_delay}) connect(e, &QLineEdit::textChanged, this, [this] { ScheduleEstimate(); });
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{CheckBoxGray, CheckBoxTransColor, CheckBoxFrameDiff, Rb_allframes, Rb_selected})
    connect(b, &QAbstractButton::toggled, this, [this] { ScheduleEstimate(); });

  AskFileName = [this](const QString& startFolder) {
    return QFileDialog::getSaveFileName(this, tr("Specify GIF file name"), startFolder, tr("GIF Image (*.gif)"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
  };
  AskComplete = [this] {
    QMessageBox box(QMessageBox::Information, tr("Complete"),
                    tr("Task completed! Click [OK] to check it or click [Cancel] to return."), QMessageBox::Ok | QMessageBox::Cancel,
                    this);
    return box.exec() == QMessageBox::Ok;
  };
}

TFormSaveGIF::~TFormSaveGIF() {
  FEstimateTimer.stop();
  // Raising the flag before waiting keeps the wait short; without it, closing the dialog would
  // hang until the whole estimate was done.
  CancelEstimate();
  FEstimatePool.waitForDone();  // the estimate holds copies of the frames only
}

QList<TThumbFrame*> TFormSaveGIF::FramesToSave() const {
  if (!FStrip) return {};
  return Rb_allframes->isChecked() ? FStrip->ThumbsList() : FStrip->Selected();
}

void TFormSaveGIF::ScheduleEstimate() {
  if (FBusy) return;
  CancelEstimate();
  // A value below 0 means there is no finished estimate; the end of a save looks at it to decide
  // whether to schedule one again.
  FEstimatedBytes = -1;
  lb_estimate->setText(tr("Estimated file size: ..."));
  // Starting a running timer begins its wait anew, so a burst of key strokes leads to one
  // estimate, after the last of them.
  FEstimateTimer.start();
}

void TFormSaveGIF::CancelEstimate() {
  // Only raises the flag and doesn't wait: the run ends by itself later, and the watcher's handler
  // doesn't show what a cancelled run returns.
  if (FEstimateCancel) FEstimateCancel->store(true);
}

void TFormSaveGIF::StartEstimate() {
  CancelEstimate();
  bool okW = false, okH = false;
  const int32_t width = Edit_width->text().toInt(&okW), height = Edit_Height->text().toInt(&okH);
  auto like = std::make_shared<TVLGIF>();
  // Text that is not a number falls back to 100 for width, height and delay, the same values
  // Btn_SaveClick uses, so the estimate fits the file that would be saved.
  like->GIFWidth = okW ? width : 100;
  like->GIFHeight = okH ? height : 100;
  bool okD = false;
  const int32_t delay = edit_delay->text().toInt(&okD);
  like->Delay = uint32_t(okD ? delay : 100);
  like->Loops = 0;
  like->Transparent = CheckBoxTransColor->isChecked();
  like->FrameDifferences = CheckBoxFrameDiff->isChecked();
  like->SetGrayscale(CheckBoxGray->isChecked());
  like->SetQuality(TrackBarQuality->value());
  std::vector<QImage> frames;
  for (TThumbFrame* t : FramesToSave()) frames.push_back(t->Bitmap);  // shared copies, only read
  // Each run gets a flag of its own. The older run keeps its raised one through the shared
  // pointer; lowering a common flag for the new run would bring the cancelled one back to life.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  FEstimateCancel = cancel;
  // A later run waits in the pool behind a cancelled one, which stops after its frame.
  FEstimateWatcher.setFuture(QtConcurrent::run(&FEstimatePool, [frames = std::move(frames), like, cancel]() -> qint64 {
    try {
      return EstimateGIFSize(frames, *like, kEstimateStep, cancel.get());
    } catch (...) {
      return -1;
    }
  }));
}

void TFormSaveGIF::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Restoring a minimized window sends a spontaneous show event; running FormShow for it would
  // replace the sizes the user typed.
  if (!e->spontaneous()) {
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
  }
}

void TFormSaveGIF::FormShow() {
  for (TUpDown* u : {UpDown_Width, UpDownHeight, UpDown_Delay, UpDown_Loops}) {
    const QRect r = u->Associate()->geometry();
    // Puts the arrows inside the right end of their box: a box at 136 and 73 wide gets arrows from
    // 194 to 208, one pixel short of its edge at 209. raise() keeps them above the box.
    u->setGeometry(r.left() + 58, r.top() + 2, 14, r.height() - 4);
    u->raise();
  }
  // Focus goes to the radio button before the sizes are filled in. ProportionalChange acts only
  // for the box with the focus, so both sizes of the first frame are taken as they are, with no
  // rounding through the proportions.
  Rb_allframes->setFocus();
  if (FStrip && FStrip->ItemsCount() > 0) {
    const QImage& first = FStrip->Items(0)->Bitmap;
    Edit_width->setText(QString::number(first.width()));
    Edit_Height->setText(QString::number(first.height()));
  }
  ScheduleEstimate();
}

// Computes v / frameWidth * frameHeight as a whole number: 320 for a 1280 by 720 frame gives 180.
// A tie goes to the even neighbour, so 5 for a 2 by 1 frame gives 2.5 and thus 2, while 7 gives
// 3.5 and thus 4. On false, result is left as it was.
bool TFormSaveGIF::ProportionalSize(int32_t v, int frameWidth, int frameHeight, int32_t& result) {
  // In that order, in extended precision; the default rounding mode sends halves to the even neighbour.
  std::feclearexcept(FE_ALL_EXCEPT);
  const long double r = static_cast<long double>(v) / static_cast<long double>(frameWidth) * static_cast<long double>(frameHeight);
  // A frame width of 0 gives infinity, or not-a-number for 0 / 0, and is refused here. The flags
  // were cleared above because they stick once raised, and one left by earlier arithmetic would
  // make a good result fail.
  if (!std::isfinite(r) || std::fetestexcept(FE_INVALID | FE_DIVBYZERO)) return false;
  const long double n = std::nearbyintl(r);
  if (n < static_cast<long double>(std::numeric_limits<int32_t>::min()) || n > static_cast<long double>(std::numeric_limits<int32_t>::max()))
    return false;
  result = static_cast<int32_t>(n);
  return true;
}

void TFormSaveGIF::ProportionalChange(QLineEdit* from, QLineEdit* to, int fromSize, int toSize) {
  // Only the box being typed in drives the other. Writing to the other box fires its own change
  // handler, which stops here because that box lacks the focus; without this test the two could
  // rewrite each other with rounded values.
  if (!from->hasFocus() || !CheckBoxCP->isChecked() || from->text().isEmpty()) return;
  bool ok = false;
  const int32_t v = from->text().toInt(&ok);
  if (!ok) {
    // The conversion message; nothing changes.
    ErrorBox(this, tr("'%1' is not a valid integer value.").arg(from->text()));
    return;
  }
  // When the size can't be computed the typed box is emptied; that leads back into this method,
  // which returns at once on the empty text.
  int32_t r = 0;
  if (ProportionalSize(v, fromSize, toSize, r))
    to->setText(QString::number(r));
  else
    from->clear();
}

// The proportions are those of the first frame to be saved (the size boxes start from a
// frame's own size, which a crop or an inserted picture can make differ from the video's);
// the strip's frame size only when there is no frame.
void TFormSaveGIF::Edit_widthChange() {
  if (!FStrip) return;
  const QList<TThumbFrame*> frames = FramesToSave();
  const QSize size = frames.isEmpty() ? QSize(FStrip->FrameWidth(), FStrip->FrameHeight()) : frames.first()->Bitmap.size();
  ProportionalChange(Edit_width, Edit_Height, size.width(), size.height());
}

void TFormSaveGIF::Edit_HeightChange() {
  if (!FStrip) return;
  const QList<TThumbFrame*> frames = FramesToSave();
  const QSize size = frames.isEmpty() ? QSize(FStrip->FrameWidth(), FStrip->FrameHeight()) : frames.first()->Bitmap.size();
  // Same as for the width with the roles swapped: 360 typed as the height of a 1280 by 720 frame
  // gives a width of 640.
  ProportionalChange(Edit_Height, Edit_width, size.height(), size.width());
}

// Flips the picture instead of reading the box, so the two agree because both start out on and
// each click changes both. A setChecked() from code sends no clicked signal and would put them out
// of step.
void TFormSaveGIF::CheckBoxCPClick() { ImageCP->setVisible(!ImageCP->isVisible()); }

void TFormSaveGIF::TrackBarQualityChange() {
  lb_quality_value->setText(QString::number(TrackBarQuality->value()));
  ScheduleEstimate();
}

QString TFormSaveGIF::WithGifExtension(const QString& name) {
  // Looks only at the part after the last slash, so a dot in a folder name is not taken for an
  // extension. movie.GIF stays as it is, movie becomes movie.gif and movie.png becomes
  // movie.png.gif.
  const QString file = name.section(QLatin1Char('/'), -1);
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  const QString ext = dot >= 0 ? file.mid(dot).toLower() : QString();
  return ext == QLatin1String(".gif") ? name : name + QStringLiteral(".gif");
}

namespace {
int32_t IntOr(const QLineEdit* e, int32_t fallback) {
  bool ok = false;
  const int32_t v = e->text().toInt(&ok);
  return ok ? v : fallback;
}
}  // namespace

void TFormSaveGIF::Btn_SaveClick() {
  if (FBusy) return;
  const int32_t width = IntOr(Edit_width, 100), height = IntOr(Edit_Height, 100);
  // 65535 is the largest value the GIF format's 16-bit width and height fields hold. An empty box
  // has already become 100 and passes.
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    ErrorBox(this, tr("The GIF width and height must be whole numbers from 1 to 65535."));
    return;
  }
  // The busy state, undone however the command ends; the estimate gives way to the save.
  FEstimateTimer.stop();
  CancelEstimate();
  // Set before processEvents below, which may deliver waiting events: a second save is then turned
  // away at the top and a changed setting starts no estimate.
  FBusy = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Btn_Save->setEnabled(false);
  Btn_Cancel->setEnabled(false);
  // The object is declared ahead of the try block, so its destructor runs after the handlers too:
  // the message boxes below still open in the busy state.
  struct Restore {
    TFormSaveGIF* d;
    ~Restore() {
      d->ProgressBar1->setValue(0);
      QApplication::restoreOverrideCursor();
      d->Btn_Save->setEnabled(true);
      d->Btn_Cancel->setEnabled(true);
      // Must come before the next line, because ScheduleEstimate does nothing while FBusy is set.
      d->FBusy = false;
      if (d->FEstimatedBytes < 0) d->ScheduleEstimate();  // the save stopped it
    }
  } restore{this};
  QApplication::processEvents();

  try {
    QString name = AskFileName(Settings ? Settings->SaveGIFFilePath : QString());
    if (name.isEmpty()) return;
    // Remembered as soon as a name is chosen, so the next save starts in this folder even if this
    // one is cancelled or fails.
    if (Settings) Settings->SaveGIFFilePath = QFileInfo(name).absolutePath();
    name = WithGifExtension(name);

    TVLGIF gif;
    gif.Loops = IntOr(edit_loops, 1);
    gif.Transparent = CheckBoxTransColor->isChecked();
    gif.Delay = uint32_t(IntOr(edit_delay, 100));
    gif.GIFFileName = name;
    gif.GIFWidth = width;
    gif.GIFHeight = height;
    gif.SetGrayscale(CheckBoxGray->isChecked());
    gif.FrameDifferences = CheckBoxFrameDiff->isChecked();
    gif.SetQuality(TrackBarQuality->value());
    SetGIFQualityPreference(gif.Quality());  // kept for the next save; a file that cannot be written only forgets it

    const QList<TThumbFrame*> frames = FramesToSave();
    const int n = int(frames.size());
    ProgressBar1->setRange(0, std::max(0, n - 1));
    {
      // Cancel (or closing the dialog) stops the run before the file is written: no file.
      TCancellableWork work(this, ProgressBar1, Btn_Cancel);
      for (int i = 0; i < n; ++i) {
        work.Step(i, n - 1);
        gif.AddFrame(frames[i]->Bitmap);
      }
      // Catches a cancel made while the last frame was being added, the last moment before the
      // file is written.
      work.Check();
      if (!gif.SaveToDisk()) {  // no frames: nothing was written
        ErrorBox(this, TVLGIF::EmptyGIFMessage(), tr("Error"));
        return;
      }
    }
    // Reached only after SaveToDisk has returned true, so a cancelled or failed save leaves the
    // frames unmarked.
    if (FStrip) FStrip->MarkExported(frames);
    if (AskComplete()) ShellOpen(this, gif.MakeGIFPreview());
  } catch (const KcCancelled&) {
    // Nothing written; the dialog stays for another try.
  } catch (const KcError& e) {
    ErrorBox(this, e.Text);
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, from which bad_alloc derives;
    // the other way round the user would get only the bare what() text.
    ErrorBox(this, tr("There is not enough memory to build the GIF image."));
  } catch (const std::exception& e) {
    ErrorBox(this, QString::fromLocal8Bit(e.what()));
  }
}
