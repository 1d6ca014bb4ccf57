/*
 * Asks what becomes of an edited picture and carries out the answer on OK: one picture written
 * into its frame, the recorded actions repeated on all frames, or neither. For a repeat,
 * BtnOKClick has the action document visited with this dialog as the receiver, so each action
 * arrives at a DoBatch method, which runs the free function of the same name over the frames and
 * reports through progress. FReplaying refuses a second OK and closing meanwhile. Init has to come
 * before OK, since without frames OK just closes the prompt.
 */
#include "editor/form_edit_kcp_changed.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDomDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <new>

#include "app/errors.h"
#include "controls/CancellableWork.h"
#include "desktop/message_box.h"

TFormChanged* FormChanged = nullptr;

TFormChanged::TFormChanged(QWidget* owner) : QDialog(owner) {
  setWindowTitle(tr("Save"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(12, 10, 12, 0);
  lay->setSpacing(4);
  LabelPosition = new QLabel(tr("The current image has been modified,  save changes?  "), this);
  QFont bold = LabelPosition->font();
  bold.setBold(true);
  LabelPosition->setFont(bold);
  // White on a dark plate, readable with or without the application's theme.
  LabelPosition->setStyleSheet(QStringLiteral("color: white; background: #3c4650; padding: 3px;"));
  lay->addWidget(LabelPosition);
  RBSave = new QRadioButton(tr("Yes, save it"), this);
  RBSaveAll = new QRadioButton(tr("Repeat the same editing actions for each captured frames"), this);
  RBNotSave = new QRadioButton(tr("Don't save"), this);
  // Saving is preselected and OK is the default button, so Enter alone writes the picture back.
  RBSave->setChecked(true);
  lay->addWidget(RBSave);
  lay->addWidget(RBSaveAll);
  lay->addWidget(RBNotSave);
  auto* row = new QHBoxLayout;
  row->addStretch();
  BtnOK = new QPushButton(tr("OK"), this);
  BtnOK->setDefault(true);
  row->addWidget(BtnOK);
  // Shown while the edits are repeated on every frame.
  BtnCancel = new QPushButton(tr("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->hide();
  row->addWidget(BtnCancel);
  lay->addLayout(row);
  lay->addStretch();
  TeProgressBar1 = new QProgressBar(this);
  TeProgressBar1->setTextVisible(false);
  TeProgressBar1->setFixedHeight(10);
  TeProgressBar1->setRange(0, 0);
  TeProgressBar1->setRange(0, 1);
  TeProgressBar1->setValue(0);
  lay->addWidget(TeProgressBar1);

  // Cancel gets no handler here; BtnOKClick hands it to the TCancellableWork that lives as long as
  // the replay.
  connect(BtnOK, &QPushButton::clicked, this, &TFormChanged::BtnOKClick);
  // 367 x 159 unless this desktop's font needs more room for the texts.
  const QSize need = lay->sizeHint();
  // Each side grows on its own: a hint of 420 x 150 gives 420 x 159.
  setFixedSize(std::max(367, need.width()), std::max(159, need.height()));
}

// The document and the frames are kept as pointers and must outlive the prompt. The picture is a
// QImage value, so a later change to the caller's image does not reach it.
void TFormChanged::Init(const QDomDocument* actionXML, const QImage& picture, int thumbIndex, TFrameAccess* frames) {
  FActionXML = actionXML;
  FPicture = picture;
  ThumbIndex = thumbIndex;
  FFrames = frames;
}

void TFormChanged::progress(int position, int maximum) {
  if (FWork) {
    // The frames up to this one are done; Cancel stops the replay here.
    FWork->Step(position, maximum);
    return;
  }
  // Without a work object the bar is driven directly. The range is set again only when the number
  // of frames differs.
  if (TeProgressBar1->maximum() != maximum) TeProgressBar1->setRange(0, maximum);
  TeProgressBar1->setValue(position);
  // repaint draws at once; a plain update would wait for the event loop, which a running batch
  // holds up.
  TeProgressBar1->repaint();
}

void TFormChanged::DoBatchCrop(const TCropParam& Value) {
  // The leading :: is needed, because inside the class the member of the same name hides the free
  // function.
  if (FFrames) ::DoBatchCrop(*FFrames, Value, [this](int i, int m) { progress(i, m); });
}

void TFormChanged::DoBatchResize(int Width, int Height) {
  if (FFrames) ::DoBatchResize(*FFrames, Width, Height, [this](int i, int m) { progress(i, m); });
}

void TFormChanged::DoBatchTextWM(const TTextWMParams& Params) {
  if (FFrames) ::DoBatchTextWM(*FFrames, Params, [this](int i, int m) { progress(i, m); });
}

void TFormChanged::DoBatchImgWM(int X, int Y, int Width, int Height, int Alpha, const QString& ImgWM) {
  if (FFrames) ::DoBatchImgWM(*FFrames, X, Y, Width, Height, Alpha, ImgWM, [this](int i, int m) { progress(i, m); });
}

namespace {
// An error's sentence with what the replay did about it: "<reason>; no frame was changed."
QString noFrameChanged(QString reason) {
  // The reason becomes the first half of a longer sentence, so its closing full stops go: "Disk
  // full. " ends up as "Disk full; no frame was changed."
  reason = reason.trimmed();
  while (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  // Reached for a reason of nothing but blanks or full stops, and for the empty one passed when an
  // unknown exception was caught.
  if (reason.isEmpty()) reason = QCoreApplication::translate("TFormChanged", "The edits could not be repeated on every frame");
  return QCoreApplication::translate("TFormChanged", "%1; no frame was changed.").arg(reason);
}
}  // namespace

void TFormChanged::BtnOKClick() {
  if (FReplaying) return;
  if (RBSave->isChecked()) {
    // ThumbIndex counts from 1 and the frames from 0, so position 3 writes index 2. A position
    // outside the strip or a null picture writes nothing, and the prompt still closes.
    if (FFrames && ThumbIndex >= 1 && ThumbIndex <= FFrames->ItemsCount() && !FPicture.isNull())
      FFrames->SetBitmap(ThumbIndex - 1, FPicture);
  } else if (RBSaveAll->isChecked()) {
    if (FFrames && FActionXML) {
      // Set before the work starts, because closeEvent, reject and this method's first line rely
      // on it.
      FReplaying = true;
      BtnOK->setEnabled(false);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // All or nothing: Cancel or a failure puts every frame back as it was, and the
      // prompt stays open so that the user can choose again.
      QString error;
      bool cancelled = false;
      try {
        // Local to the try block, so it is destroyed before a handler runs and before the message
        // boxes below open.
        TCancellableWork work(this, TeProgressBar1, BtnCancel);
        FWork = &work;
        // An exception thrown in a batch has to travel out through ReplayAllOrNothing, so the
        // DoBatch methods and progress must not swallow it.
        ReplayAllOrNothing(*FFrames, [this] { VisitActiveActions(*FActionXML, *this); });
      } catch (const KcCancelled&) {
        cancelled = true;
      } catch (const KcError& e) {
        error = noFrameChanged(e.Text);
      } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to stand before the general
        // one to give this wording.
        error = noFrameChanged(tr("There is not enough memory to repeat the edits on every frame"));
      } catch (const std::exception& e) {
        error = noFrameChanged(QString::fromLocal8Bit(e.what()));
      } catch (...) {
        // Catching everything guarantees that the lines below run; otherwise the wait cursor would
        // stay and FReplaying would keep the prompt from closing.
        error = noFrameChanged(QString());
      }
      // The work object is gone by now, and progress tests this pointer to choose its path.
      FWork = nullptr;
      QApplication::restoreOverrideCursor();
      FReplaying = false;
      BtnOK->setEnabled(true);
      if (cancelled || !error.isEmpty()) {
        TeProgressBar1->setValue(TeProgressBar1->minimum());
        if (cancelled)
          InfoBox(this, tr("The replay was cancelled and every frame is as it was before."),
                  QStringLiteral("Information"));
        else
          ErrorBox(this, error);
        return;  // the prompt stays open; OK starts the replay again
      }
    }
  }
  // Reached after a save, a completed replay and "Don't save" alike, so the result code does not
  // tell them apart.
  accept();
}

void TFormChanged::closeEvent(QCloseEvent* e) {
  if (FReplaying) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// Esc comes here without passing closeEvent, so both need the check.
void TFormChanged::reject() {
  if (!FReplaying) QDialog::reject();
}
