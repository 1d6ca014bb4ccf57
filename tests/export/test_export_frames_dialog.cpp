// The "Export captured frames" dialog on a real strip.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/folders.h"
#include "controls/digits_only.h"
#include "desktop/message_box.h"
#include "export/form_export_frames.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {
// Red rises and green falls by 20 per index, so a pixel read back from an exported file tells
// which frame it holds: 0 gives (0, 255, 100), 7 gives (140, 115, 100). Indexes 0 to 12 keep both
// channels within 0..255.
QRgb colourOf(int i) { return qRgb(20 * i, 255 - 20 * i, 100); }

// The dialog works on the model of this fixture's strip, so TearDown deletes it before the strip
// member is destroyed.
struct TStripFixture : ::testing::Test {
  TThumbnails strip;
  // Turns null when the dialog is destroyed, also when it deletes itself on close, so the delete
  // in TearDown then does nothing.
  QPointer<TFormExportFrames> dlg;
  QString out;
  // Recorded boxes outlive a single test; clearing them here lets each test count its own from
  // zero.
  void SetUp() override {
    ClearBoxes();
    out = NewTestDir();
    strip.SetFrameSizeAndThumbSize(32, 24);
  }
  void TearDown() override { delete dlg; }
  // Colours count from 0 in each call, so colour and strip position agree only when the strip was
  // empty before. These frames carry no source.
  void addFrames(int n) {
    for (int i = 0; i < n; ++i) {
      QImage img(32, 24, QImage::Format_RGB888);
      img.fill(colourOf(i));
      strip.AppendItem(img);
    }
  }
  // Two frames captured from movie.avi with these sources (colours 0 and 1), and a pasted
  // picture (colour 7) between them, at position 1.
  void addCapturedAndPasted(const TFrameSource& first, const TFrameSource& second) {
    for (const TFrameSource& s : {first, second}) {
      QImage img(32, 24, QImage::Format_RGB888);
      // The count is read before the append, which gives the first frame colour 0 and the second
      // colour 1.
      img.fill(colourOf(strip.Model()->ItemsCount()));
      strip.AppendItem(img, s);
    }
    // The selected item marks where the picture goes: it lands before item 1, and the second
    // captured frame moves to position 2.
    strip.Model()->SetItemSelected(strip.Model()->Items(1), true);
    QImage pasted(32, 24, QImage::Format_RGB888);
    pasted.fill(colourOf(7));
    ASSERT_TRUE(strip.InsertPicture(pasted));
    strip.SetSrcVideoFileName("movie.avi");
  }
  // The folder is set after show(), when the dialog has already put the desktop folder into the
  // field. The old pointer is simply overwritten, so a test that opens twice deletes the first
  // dialog itself.
  TFormExportFrames* open() {
    dlg = new TFormExportFrames(strip.Model(), nullptr);
    dlg->show();
    dlg->EditOutputFolder->setText(out);
    return dlg;
  }
  // Folders are left out, so a directory planted under a frame's name does not show up. In the
  // name order '-' comes before '.', which puts "movie-002-2.png" ahead of "movie-002.png".
  QStringList files() const { return QDir(out).entryList(QDir::Files, QDir::Name); }
};

// Delivers one key press synchronously, without an event loop. The key code defaults to the first
// character's code; Backspace must pass its own, as '\b' is not Qt::Key_Backspace.
void type(QWidget* w, const QString& text, int key = 0) {
  QKeyEvent e(QEvent::KeyPress, key ? key : int(text.isEmpty() ? 0 : text[0].unicode()), Qt::NoModifier, text);
  QApplication::sendEvent(w, &e);
}
}  // namespace

TEST_F(TStripFixture, ShowFillsCaptionFolderAndName) {
  strip.SetSrcVideoFileName("movie.avi");
  open();
  EXPECT_EQ(dlg->windowTitle(), "movie.avi");
  EXPECT_EQ(dlg->EditFileName->text(), "movie-");
  EXPECT_EQ(dlg->EditFileCount->text(), "1");
  EXPECT_TRUE(dlg->RBAll->isChecked());
  EXPECT_EQ(dlg->CBFileFormat->currentText(), "JPG");
  EXPECT_EQ(dlg->TrackBarQuality->value(), 9);
  EXPECT_EQ(dlg->LabelQuality->text(), "9");
  EXPECT_TRUE(dlg->testAttribute(Qt::WA_DeleteOnClose));
  delete dlg;

  strip.SetSrcVideoFileName("");
  open();
  EXPECT_EQ(dlg->windowTitle(), "");
  EXPECT_EQ(dlg->EditFileName->text(), "");
  delete dlg;
  // Built without open(), which would write the test folder over the default that is checked here.
  dlg = new TFormExportFrames(strip.Model(), nullptr);
  dlg->show();
  EXPECT_EQ(dlg->EditOutputFolder->text(), GetSpecialFolder(CSIDL_DESKTOP));
}

TEST_F(TStripFixture, ControlsFilterAndFollow) {
  open();
  // The counter is shared and keeps running, so only the difference counts: "a" and "-" beep once
  // each, "7" and Backspace do not.
  const int beeps = TDigitsOnly::Beeps();
  dlg->EditFileCount->setFocus();
  // Puts the cursor behind the "1" with nothing selected, so the "7" is appended and gives "17"
  // rather than replacing the text.
  dlg->EditFileCount->end(false);
  type(dlg->EditFileCount, "a");
  type(dlg->EditFileCount, "-");
  type(dlg->EditFileCount, "7");
  EXPECT_EQ(dlg->EditFileCount->text(), "17");
  type(dlg->EditFileCount, "\b", Qt::Key_Backspace);
  EXPECT_EQ(dlg->EditFileCount->text(), "1");
  EXPECT_EQ(TDigitsOnly::Beeps() - beeps, 2);

  dlg->TrackBarQuality->setValue(5);
  EXPECT_EQ(dlg->LabelQuality->text(), "5");
  dlg->CBFileFormat->setCurrentIndex(1);
  EXPECT_FALSE(dlg->PanelJPGQuality->isVisible());
  dlg->CBFileFormat->setCurrentIndex(0);
  EXPECT_TRUE(dlg->PanelJPGQuality->isVisible());
  EXPECT_EQ(dlg->TrackBarQuality->value(), 5);

  dlg->ChooseFolder = [](QWidget*) { return QString("/chosen"); };
  dlg->BtnOutFolderClick();
  EXPECT_EQ(dlg->EditOutputFolder->text(), "/chosen");
  // An empty result stands for a cancelled choice and must leave the field as it was.
  dlg->ChooseFolder = [](QWidget*) { return QString(); };
  dlg->BtnOutFolderClick();
  EXPECT_EQ(dlg->EditOutputFolder->text(), "/chosen");
}

TEST_F(TStripFixture, FiveFramesAsJpegAtSliderQuality) {
  addFrames(5);
  strip.SetSrcVideoFileName("movie.avi");
  // Both passes write the same five names, so the second also shows that existing files are
  // replaced: the file must then report quality 100, not the 50 of the first pass.
  for (int slider : {5, 10}) {
    open();
    dlg->TrackBarQuality->setValue(slider);
    ClearBoxes();
    dlg->BtnOKClick();
    EXPECT_EQ(files(), QStringList({"movie-001.jpg", "movie-002.jpg", "movie-003.jpg", "movie-004.jpg", "movie-005.jpg"}));
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].Text, "Task completed !");
    EXPECT_EQ(RecordedBoxes()[0].Caption, "Done");
    EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Info);
    EXPECT_EQ(dlg->TeProgressBar->value(), 0);
    EXPECT_TRUE(dlg->isVisible());  // the dialog stays open
    QByteArray q;
    ASSERT_EQ(RunProgram("identify", {"-format", "%Q", out + "/movie-003.jpg"}, &q), 0);
    EXPECT_EQ(q.toInt(), slider * 10);
    delete dlg;
  }
}

// 3723004000 microseconds are 3723 s and 4 ms, thus 01.02.03.004. The second frame is 500
// microseconds later, within the same millisecond, and gets "-2". The picture has no time and
// keeps its numbered name, start 1 + position 1 = 002.
TEST_F(TStripFixture, NameByPlayTimeFromEachFramesSource) {
  // Two captured frames of the same time and an inserted picture between them.
  addCapturedAndPasted(TFrameSource{"/videos/movie.avi", 3723004000, -1, 4000000000},
                       TFrameSource{"/videos/movie.avi", 3723004500, -1, 4000000000});
  open();
  EXPECT_EQ(dlg->CheckBoxNameByTime->text(), "Name by play time");
  EXPECT_FALSE(dlg->CheckBoxNameByTime->isChecked());
  // Entry 3 is PNG, which is lossless, so the pixels below can be compared exactly.
  dlg->CBFileFormat->setCurrentIndex(3);
  dlg->CheckBoxNameByTime->setChecked(true);
  ClearBoxes();
  dlg->BtnOKClick();
  EXPECT_EQ(files(), QStringList({"movie-002.png", "movie-01.02.03.004-2.png", "movie-01.02.03.004.png"}));
  EXPECT_EQ(QImage(out + "/movie-01.02.03.004.png").pixel(3, 3), colourOf(0));
  EXPECT_EQ(QImage(out + "/movie-01.02.03.004-2.png").pixel(3, 3), colourOf(1));
  EXPECT_EQ(QImage(out + "/movie-002.png").pixel(3, 3), colourOf(7));
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "Task completed !");
}

TEST_F(TStripFixture, NameByFrameNumberFromEachFramesSource) {
  // Frame 2 captured twice and a picture pasted before the second copy: at position 1 it
  // would be number 2 (the box starts at 1) as well.
  const TFrameSource frame2{"/videos/movie.avi", 80000, 2, 4000000000};
  addCapturedAndPasted(frame2, frame2);
  open();
  EXPECT_EQ(dlg->CheckBoxNameByFrame->text(), "Name by frame number");
  EXPECT_FALSE(dlg->CheckBoxNameByFrame->isChecked());
  dlg->CheckBoxNameByTime->setChecked(true);
  dlg->CheckBoxNameByFrame->setChecked(true);  // the two namings exclude each other
  EXPECT_FALSE(dlg->CheckBoxNameByTime->isChecked());
  dlg->CBFileFormat->setCurrentIndex(3);
  ClearBoxes();
  dlg->BtnOKClick();
  // Captured frames take their names first: 002 and 002-2. The pasted picture gets what is left,
  // 002-3, although it stands before the second copy in the strip; the colours below prove which
  // is which.
  EXPECT_EQ(files(), QStringList({"movie-002-2.png", "movie-002-3.png", "movie-002.png"}));
  EXPECT_EQ(QImage(out + "/movie-002.png").pixel(3, 3), colourOf(0));
  EXPECT_EQ(QImage(out + "/movie-002-2.png").pixel(3, 3), colourOf(1));
  EXPECT_EQ(QImage(out + "/movie-002-3.png").pixel(3, 3), colourOf(7));
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "Task completed !");
}

TEST_F(TStripFixture, SelectedFramesInSelectionOrderAsBmp) {
  addFrames(6);
  open();
  dlg->RBSelect->setChecked(true);
  dlg->BtnOKClick();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Captured Frames Found.");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Warning");
  EXPECT_TRUE(files().isEmpty());

  // Item 4 is selected before item 1, so it must become file 000: the order of selection counts,
  // not the strip position. The emptied number box makes the numbering start at 0.
  strip.Model()->SetItemSelected(strip.Model()->Items(4), true);
  strip.Model()->SetItemSelected(strip.Model()->Items(1), true);
  dlg->EditFileName->setText("");
  dlg->EditFileCount->setText("");
  dlg->CBFileFormat->setCurrentIndex(1);
  ClearBoxes();
  dlg->BtnOKClick();
  EXPECT_EQ(files(), QStringList({"000.bmp", "001.bmp"}));
  EXPECT_EQ(QImage(out + "/000.bmp").pixel(3, 3), colourOf(4));
  EXPECT_EQ(QImage(out + "/001.bmp").pixel(3, 3), colourOf(1));
}

TEST_F(TStripFixture, NoFolderAndFailingFrame) {
  addFrames(5);
  open();
  dlg->EditOutputFolder->clear();
  dlg->BtnOKClick();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "Please select the output folder at first!");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Warning");

  // A folder where the third file goes: two files, an error naming the third, no
  // completion box, the bar left at the third frame.
  dlg->EditOutputFolder->setText(out);
  dlg->EditFileName->setText("m");
  dlg->CBFileFormat->setCurrentIndex(3);
  // A directory of that name cannot be replaced by a file, which makes exactly the third frame
  // fail.
  QDir().mkpath(out + "/m003.png");
  ClearBoxes();
  dlg->BtnOKClick();
  EXPECT_EQ(files(), QStringList({"m001.png", "m002.png"}));
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_TRUE(RecordedBoxes()[0].Text.contains("m003.png")) << RecordedBoxes()[0].Text.toStdString();
  // The bar holds the zero-based index of the failing frame; after a complete run it is back at 0.
  EXPECT_EQ(dlg->TeProgressBar->value(), 2);

  // A missing folder fails at the first frame.
  dlg->EditOutputFolder->setText(out + "/missing");
  ClearBoxes();
  dlg->BtnOKClick();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_EQ(RecordedBoxes()[0].Text, "Cannot create the file " + out + "/missing/m001.png: No such file or directory.");
}

TEST_F(TStripFixture, CloseReleasesTheDialog) {
  open();
  // open() does not set this global, so the test does, to see it cleared when the dialog goes.
  FormExportFrames = dlg;
  dlg->BtnCancelClick();
  // Closing only posts the deletion, and no event loop runs here to carry it out, so it is
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dlg.isNull());
  EXPECT_EQ(FormExportFrames, nullptr);
}

TEST_F(TStripFixture, MissingDesktopFolderIsMadeOrAnotherFolderTakesItsPlace) {
  addFrames(2);
  const QString desktop = GetSpecialFolder(CSIDL_DESKTOP);
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString home = QDir::homePath();
  // Has to stand before the removals: outside the test home they would delete a user's real
  // folders.
  ASSERT_TRUE(desktop.startsWith(TestHome())) << "the test's own home";
  QDir(desktop).removeRecursively();
  QDir(pictures).removeRecursively();
  // Uses a fresh dialog each time and leaves the folder field alone, since the default desktop
  // folder is what is being tested; open() would overwrite it.
  const auto shown = [&] {
    ClearBoxes();
    dlg = new TFormExportFrames(strip.Model(), nullptr);
    dlg->show();  // the desktop folder, as a fresh dialog has it
    EXPECT_EQ(dlg->EditOutputFolder->text(), desktop);
    dlg->EditFileName->setText("d");
    dlg->CBFileFormat->setCurrentIndex(1);
    dlg->BtnOKClick();
  };

  // Missing: made, and the files go there.
  shown();
  EXPECT_EQ(QDir(desktop).entryList(QDir::Files), QStringList({"d001.bmp", "d002.bmp"}));
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "Task completed !");
  delete dlg;

  // Cannot be made (a file has its name): the pictures folder, then the home folder; the
  // box and the folder field say where the files went.
  QDir(desktop).removeRecursively();
  // With a plain file at the desktop's path, the folder can no longer be created.
  QFile blocker(desktop);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ASSERT_TRUE(QDir().mkpath(pictures));
  // The first pass finds the pictures folder and removes it at its end, so the second has only the
  // home folder left.
  for (const QString& where : {pictures, home}) {
    shown();
    EXPECT_EQ(dlg->EditOutputFolder->text(), where);
    EXPECT_TRUE(QFileInfo::exists(where + "/d001.bmp") && QFileInfo::exists(where + "/d002.bmp")) << where.toStdString();
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Info);
    EXPECT_EQ(RecordedBoxes()[0].Text,
              "Task completed: the files are in " + where + ", as the desktop folder " + desktop + " could not be created.");
    delete dlg;
    QFile::remove(where + "/d001.bmp");
    QFile::remove(where + "/d002.bmp");
    QDir(pictures).removeRecursively();
  }
  // Frees the desktop path again, so that later use of the same home can create the folder.
  QFile::remove(desktop);
}
