/*
 * Turns frames of the strip into a contact sheet or a wallpaper. The dialog keeps its rows box and
 * left-out note in step with the chosen source and columns, then btn_saveClick reads the boxes and
 * hands everything to SaveAsThumb. That function gathers the frames, checks the layout, asks for a
 * name through a replaceable chooser, composes, marks the saved frames as exported and opens the
 * result. Errors reach the user as message boxes, while a cancel travels as KcCancelled up to
 * btn_saveClick. FBusy is set for that whole run and keeps the dialog from closing under it.
 */
#include "export/save_thumb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

#include "app/errors.h"
#include "controls/CancellableWork.h"
#include "controls/UpDown.h"
#include "controls/digits_only.h"
#include "controls/fit_text.h"
#include "desktop/message_box.h"
#include "desktop/shell_open.h"
#include "export/setwallpaper.h"
#include "export/sheet_layout.h"
#include "strip/thumbnails_model.h"

// ---- TFormSaveThumb -------------------------------------------------------------------------

namespace {
// The bold font has to be set before adjustSize, which measures the text in the label's current
// font; the other way round a bold caption could be cut off.
QLabel* label(const QString& text, QWidget* parent, int x, int y, bool bold = false) {
  auto* l = new QLabel(text, parent);
  if (bold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  l->adjustSize();
  l->move(x, y);
  return l;
}

QLineEdit* numberEdit(QWidget* parent, int x, int y) {
  auto* e = new QLineEdit(parent);
  // The width of 64 is tied to FormShow, which lays the 14-pixel arrows over the right end of the
  // box.
  e->setGeometry(x, y, 64, 21);
  TDigitsOnly::Install(e);
  return e;
}

// The strict reading of a number box: an empty or non-numeric text is an error.
int readNumber(const QLineEdit* e) {
  // Digits alone do not make a valid number: an empty box fails here, and so does a value beyond
  // int such as 2147483648. The caller must be ready for KcError.
  bool ok = false;
  const int v = e->text().toInt(&ok);
  if (!ok) throw KcError(QCoreApplication::translate("TFormSaveThumb", "'%1' is not a valid integer value.").arg(e->text()));
  return v;
}
}  // namespace

TFormSaveThumb::TFormSaveThumb(TThumbsModel* Frames, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),  // fixed size: setFixedSize
      FFrames(Frames) {
  // Closing deletes the object, so it has to be created with new, and pointers to it are dead
  // after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("FormSaveThumb"));
  setWindowTitle(tr("Save As Thumbnails"));
  // Taller than the plain dialog's 271 pixels by the rows of the two check boxes and the
  // left-out note.
  constexpr int kHeight = 271 + 60;
  // The height comes to 331: the note ends at 276 where the buttons begin, the buttons end at 302,
  // and the progress bar fills 317 to 331. A new row has to move all of these.
  setFixedSize(311, kHeight);

  Label3 = label(tr("Source Frames:"), this, 16, 12, true);
  Rb_allframes = new QRadioButton(tr("All frames"), this);
  // 160 is only a minimum; a longer translated caption widens the button so that its text is not
  // cut.
  Rb_allframes->setGeometry(36, 34, std::max(160, Rb_allframes->sizeHint().width()), 20);
  Rb_allframes->setChecked(true);
  Rb_selected = new QRadioButton(tr("Selected frames"), this);
  Rb_selected->setGeometry(36, 56, std::max(160, Rb_selected->sizeHint().width()), 20);

  Label1 = label(tr("Thumbnails Settings:"), this, 16, 90, true);
  Label2 = label(tr("Image Width:"), this, 36, 118);
  TeEdit_imgw = numberEdit(this, 130, 115);
  UpDown_Width = new TUpDown(TeEdit_imgw, 1, 32767, 1, this);
  UpDown_Width->SetPosition(600);
  Label4 = label(tr("pixels"), this, 202, 118);
  Label5 = label(tr("Rows:"), this, 36, 148);
  TeEdit_rows = numberEdit(this, 130, 145);
  UpDownRows = new TUpDown(TeEdit_rows, 1, 32767, 1, this);
  UpDownRows->SetPosition(4);
  Label6 = label(tr("Columns:"), this, 36, 178);
  TeEdit_columns = numberEdit(this, 130, 175);
  UpDownColumns = new TUpDown(TeEdit_columns, 1, 32767, 1, this);
  UpDownColumns->SetPosition(4);

  CheckBoxLabelTime = new QCheckBox(tr("Label with play time"), this);
  CheckBoxLabelTime->setGeometry(36, 204, std::max(250, CheckBoxLabelTime->sizeHint().width()), 20);
  CheckBoxFitAll = new QCheckBox(tr("Fit all frames"), this);
  CheckBoxFitAll->setGeometry(36, 226, std::max(250, CheckBoxFitAll->sizeHint().width()), 20);
  LabelLeftOut = new QLabel(this);
  LabelLeftOut->setGeometry(36, 248, 260, 28);
  LabelLeftOut->setWordWrap(true);
  LabelLeftOut->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  btn_save = new QPushButton(tr("Save"), this);
  btn_save->setGeometry(64, 276, 84, 26);
  WidenToText(btn_save);
  btn_save->setDefault(true);
  btn_cancel = new QPushButton(tr("Cancel"), this);
  btn_cancel->setGeometry(164, 276, 84, 26);
  WidenToText(btn_cancel);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(0, kHeight - 14, 311, 14);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  connect(btn_save, &QPushButton::clicked, this, &TFormSaveThumb::btn_saveClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormSaveThumb::btn_cancelClick);
  // The rows box gets the plain note update, because UpdateRowsAndLeftOut writes to this same box.
  // The columns box and the source choice can change the computed rows, so they use the fuller
  // one.
  connect(TeEdit_rows, &QLineEdit::textChanged, this, &TFormSaveThumb::UpdateLeftOut);
  connect(TeEdit_columns, &QLineEdit::textChanged, this, &TFormSaveThumb::UpdateRowsAndLeftOut);
  // The two radio buttons share a parent and exclude each other, so this one signal covers a
  // switch in either direction.
  connect(Rb_allframes, &QRadioButton::toggled, this, &TFormSaveThumb::UpdateRowsAndLeftOut);
  connect(CheckBoxFitAll, &QCheckBox::toggled, this, [this](bool fit) {
    // The rows box rests and shows the rows the frames take; the number typed comes back
    // when the box is the user's again.
    if (fit) FTypedRows = TeEdit_rows->text();
    TeEdit_rows->setEnabled(!fit);
    UpDownRows->setEnabled(!fit);
    if (!fit) TeEdit_rows->setText(FTypedRows);
    UpdateRowsAndLeftOut();
  });
  if (FFrames) connect(FFrames, &TThumbsModel::OnItemsChanged, this, &TFormSaveThumb::UpdateRowsAndLeftOut);
  // The starting numbers were set before the signals were connected, so the note needs this first
  // direct call.
  UpdateLeftOut();

  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TFormSaveThumb::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored; the arrows are placed only when the program itself shows the dialog.
  if (!e->spontaneous()) FormShow();
}

void TFormSaveThumb::FormShow() {
  const std::pair<QLineEdit*, TUpDown*> pairs[] = {
      {TeEdit_imgw, UpDown_Width}, {TeEdit_rows, UpDownRows}, {TeEdit_columns, UpDownColumns}};
  for (const auto& [edit, arrows] : pairs) {
    // The arrows sit inside the right end of the box: 50 + 14 gives its full width of 64, with 2
    // pixels free above and below. They are siblings of the box, so raise() is needed to keep them
    // on top of it.
    arrows->setGeometry(edit->x() + 50, edit->y() + 2, 14, edit->height() - 4);
    arrows->raise();
  }
}

qsizetype TFormSaveThumb::SourceCount() const {
  // A dialog without a strip counts as having no frames, which keeps the callers free of null
  // checks.
  if (!FFrames) return 0;
  return Rb_allframes->isChecked() ? FFrames->ItemsCount() : FFrames->Selected().size();
}

void TFormSaveThumb::UpdateRowsAndLeftOut() {
  if (CheckBoxFitAll->isChecked()) {
    bool ok = false;
    const int columns = TeEdit_columns->text().toInt(&ok);
    // Without a number of columns there is no number of rows to show.
    TeEdit_rows->setText(ok && columns >= 1 ? QString::number(SheetRowsForFrames(SourceCount(), columns)) : QString());
  }
  // Setting the rows text already triggers this through textChanged, but only if the text differs.
  // When a new column count or source leaves the rows the same, this call still refreshes the
  // note.
  UpdateLeftOut();
}

void TFormSaveThumb::UpdateLeftOut() {
  const qsizetype n = SourceCount();
  bool okRows = false, okColumns = false;
  const int rows = TeEdit_rows->text().toInt(&okRows);
  const int columns = TeEdit_columns->text().toInt(&okColumns);
  // Nothing is reported as left out while the rows follow the frames, or while a box holds no
  // usable number. The columns test also keeps a zero away from SheetFramesLeftOut.
  const qsizetype left =
      CheckBoxFitAll->isChecked() || !okRows || !okColumns || columns < 1 ? 0 : SheetFramesLeftOut(n, rows, columns);
  LabelLeftOut->setText(left > 0 ? tr("%1 of %2 frames do not fit and will be left out.").arg(left).arg(n)
                                 : QString());
}

void TFormSaveThumb::closeEvent(QCloseEvent* e) {
  // Composing lets window messages through; the dialog stays until it is done.
  if (FBusy) e->ignore();
  else QDialog::closeEvent(e);
}

void TFormSaveThumb::btn_saveClick() {
  // Override cursors stack, so this one needs exactly one restore, done after the try block for
  // success, error and cancel alike.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  btn_save->setEnabled(false);
  btn_cancel->setEnabled(false);
  FBusy = true;
  try {
    // Columns are read before rows: with "Fit all frames" on, an empty columns box also blanks the
    // rows box, and the message should come from the box the user can edit.
    const int columns = readNumber(TeEdit_columns);
    const int width = readNumber(TeEdit_imgw);
    const int rows = readNumber(TeEdit_rows);
    TSheetOptions options;
    options.LabelPlayTime = CheckBoxLabelTime->isChecked();
    options.FitAllFrames = CheckBoxFitAll->isChecked();
    // Cancel (or closing the dialog) stops the composing: no file is written.
    TCancellableWork work(this, ProgressBar1, btn_cancel);
    SaveAsThumb(FFrames, Rb_allframes->isChecked(), rows, columns, width, ProgressBar1, 5, options, &work);
  } catch (const KcError& e) {
    // Mostly reached from readNumber, since SaveAsThumb shows the errors of its layout, composing
    // and saving itself.
    ErrorBox(this, e.Text, tr("Error"));
  } catch (const KcCancelled&) {
    // SaveAsThumb resets the bar only after a finished sheet, so a cancelled one is reset here.
    ProgressBar1->setValue(0);
  }
  FBusy = false;
  QApplication::restoreOverrideCursor();
  btn_save->setEnabled(true);
  btn_cancel->setEnabled(true);
}

void TFormSaveThumb::btn_cancelClick() { close(); }

// ---- the strip's outputs ------------------------------------------------------------------

namespace {
TSheetFileChooser defaultSheetChooser() {
  return [](QWidget* owner, QString* fileName, int* filter) {
    const QStringList filters = {QCoreApplication::translate("TFormSaveThumb", "JPEG Image File (*.jpg)"), QCoreApplication::translate("TFormSaveThumb", "Bitmaps (*.bmp)"),
                                 QCoreApplication::translate("TFormSaveThumb", "PNG Image File (*.png)")};
    QString selected = filters[0];
    // The dialog does not ask before an existing file is chosen. The filter is returned as its
    // position in the list, and one that is not found counts as 0, JPEG.
    const QString name = QFileDialog::getSaveFileName(owner, QString(), QString(), filters.join(QStringLiteral(";;")),
                                                      &selected, QFileDialog::DontConfirmOverwrite);
    // On cancel the two outputs stay untouched, so callers may read them only after true.
    if (name.isEmpty()) return false;
    *fileName = name;
    *filter = std::max(0, int(filters.indexOf(selected)));
    return true;
  };
}
TSheetFileChooser& sheetChooser() {
  // Created on first use and returned by reference, so SetSheetFileChooser can replace the chooser
  // for all later saves.
  static TSheetFileChooser c = defaultSheetChooser();
  return c;
}

// Fills sources in the same order as the frames, so that one index means the same frame in both
// lists. A null model gives empty lists.
QList<QImage> framesOf(const TThumbsModel* model, bool all, QList<TFrameSource>* sources = nullptr) {
  QList<QImage> frames;
  if (!model) return frames;
  for (const TThumbFrame* f : all ? model->ThumbsList() : model->Selected()) {
    frames << f->Bitmap;
    if (sources) *sources << f->Source;
  }
  return frames;
}

// The header and the time of every frame. The header names the video of the first frame
// that has a source (the strip's video when none has).
TSheetLabels sheetLabels(const TThumbsModel* model, const QList<TFrameSource>& sources, int fw, int fh) {
  TSheetLabels labels;
  labels.On = true;
  QString file = model->SrcVideoFileName();
  qint64 duration = -1;
  for (const TFrameSource& s : sources)
    if (s.IsKnown()) {
      file = s.FileName();
      duration = s.Duration;
      break;
    }
  labels.Header = SheetHeaderText(file, duration, fw, fh);
  // Frames without a known source still get an entry, made from -1; skipping them would shift the
  // later times to the wrong cells.
  for (const TFrameSource& s : sources) labels.Times << SheetTimeText(s.IsKnown() ? s.PTS : -1);
  return labels;
}
}  // namespace

void SetSheetFileChooser(TSheetFileChooser chooser) {
  sheetChooser() = chooser ? std::move(chooser) : defaultSheetChooser();
}

void SaveAsThumb(TThumbsModel* Frames, bool All, int Rows, int Columns, int ImgWidth, QProgressBar* PB, int Margin,
                 const TSheetOptions& Options, TCancellableWork* Work) {
  QList<TFrameSource> sources;
  const QList<QImage> frames = framesOf(Frames, All, &sources);
  QWidget* owner = PB ? PB->window() : nullptr;
  // This also covers a null Frames, for which framesOf returns nothing; below this point Frames
  // can be used without a check.
  if (frames.isEmpty()) {
    WarningBox(owner, QCoreApplication::translate("TFormSaveThumb", "No Captured Frames Found."), QCoreApplication::translate("TFormSaveThumb", "Warning"));
    return;
  }
  int fw = Frames->FrameWidth(), fh = Frames->FrameHeight();
  if (fw < 1 || fh < 1) {  // a strip that never had a video: the first frame's size
    fw = frames.first().width();
    fh = frames.first().height();
  }
  // With fewer than one column no row count can be worked out, so Rows stays as passed and the
  // layout check gets the bad column count.
  if (Options.FitAllFrames && Columns >= 1) Rows = SheetRowsForFrames(frames.size(), Columns);
  const TSheetLabels labels = Options.LabelPlayTime ? sheetLabels(Frames, sources, fw, fh) : TSheetLabels();
  try {
    // Settings that give no sheet are refused before the user picks a file.
    ComputeSheetLayout(Rows, Columns, ImgWidth, Margin, fw, fh, labels.On);
    QString chosen;
    int filter = 0;
    // A cancelled file dialog ends the save quietly, before anything is composed or marked.
    if (!sheetChooser() || !sheetChooser()(owner, &chosen, &filter)) return;
    // The name's own extension chooses the format; without one, the filter's.
    const TSheetFile file =
        SheetFileFor(chosen, filter == 1 ? TSheetFormat::Bmp : filter == 2 ? TSheetFormat::Png : TSheetFormat::Jpeg);
    const QString& fileName = file.FileName;
    const TSheetFormat format = file.Format;
    QCoreApplication::processEvents();
    // The maximum is the last frame's index, so 12 frames give 0 to 11. A single frame would give
    // 0 to 0, which Qt draws as an endless busy bar, hence the minimum of 1.
    if (PB) PB->setRange(0, qMax(int(frames.size()) - 1, 1));
    const int last = int(frames.size()) - 1;
    // With Work, its Step handles progress, and a KcCancelled passes through the catch below,
    // which takes KcError only. Without Work, the callback itself lets events through and moves
    // the bar.
    SaveContactSheet(frames, Rows, Columns, ImgWidth, Margin, fw, fh, fileName, format, [PB, Work, last](int i) {
      if (Work) {
        Work->Step(i, last);
        return;
      }
      QCoreApplication::processEvents();
      if (PB) PB->setValue(i);
    }, labels);
    // The frames that have a cell on the sheet went out with it.
    const QList<TThumbFrame*>& list = All ? Frames->ThumbsList() : Frames->Selected();
    // Reached only when saving did not throw. A 4 x 4 sheet of 20 frames marks the first 16, and
    // with 10 frames all 10. The comparison is done in 64 bits so that large row and column counts
    // cannot overflow it.
    Frames->MarkExported(list.mid(0, qint64(Rows) * Columns < list.size() ? Rows * Columns : list.size()));
    ShellOpen(owner, fileName);
    if (PB) PB->setValue(0);
  } catch (const KcError& e) {
    ErrorBox(owner, e.Text, QCoreApplication::translate("TFormSaveThumb", "Error"));
  }
}

void SetWallpaper(TThumbsModel* Frames, int nStyle) {
  // The null test must come first, and an empty selection has to stop here because first() on an
  // empty list is not allowed.
  if (!Frames || Frames->Selected().isEmpty()) {
    InfoBox(nullptr, QCoreApplication::translate("TFormSaveThumb", "No Captured Frames Selected"), QCoreApplication::translate("TFormSaveThumb", "Information"));
    return;
  }
  try {
    SetWallpaperImage(Frames->Selected().first()->Bitmap, nStyle);
  } catch (const KcError& e) {
    ErrorBox(nullptr, e.Text, QCoreApplication::translate("TFormSaveThumb", "Error"));
  }
}
