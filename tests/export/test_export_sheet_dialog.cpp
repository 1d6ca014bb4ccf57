// "Save As Thumbnails" and the strip's wallpaper command on a real strip.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/folders.h"
#include "controls/digits_only.h"
#include "controls/UpDown.h"
#include "desktop/message_box.h"
#include "export/save_thumb.h"
#include "export/setwallpaper.h"
#include "export/sheet_layout.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {
// Fills a strip with frames of one flat colour, works the dialog's controls as a user would, and
// judges the outcome by the files written, the boxes recorded and the paths handed to the shell.
// Because a frame's colour follows from its index, the pixel at a cell's centre tells which frame
// landed there. The fixture takes the place of the file chooser: a test sets `answer` and
// `answerFilter`, calls open() once, then save(), which presses the button and checks what must
// hold after each attempt. The last test leaves the dialog out and calls SetWallpaper on the same
// strip with a recording command runner.
QRgb colourOf(int i) { return qRgb(12 * i, 250 - 12 * i, (40 * i) & 255); }

struct TSheetFixture : ::testing::Test {
  TThumbnails strip;
  // Created without a parent, so TearDown deletes it; a QPointer turns null should the dialog go
  // earlier, and deleting null does nothing.
  QPointer<TFormSaveThumb> dlg;
  QString dir;
  TShellOpenRecorder shell;
  // Counts chooser calls, so a test can prove that a bad setting is refused before the user is
  // asked for a name.
  int asked = 0;
  // Empty means the user cancelled the chooser.
  QString answer;
  int answerFilter = 0;

  void SetUp() override {
    ClearBoxes();
    dir = NewTestDir();
    strip.SetFrameSizeAndThumbSize(640, 480);
    // The callback holds `this`, so it must be uninstalled before the fixture is destroyed;
    // TearDown does that.
    SetSheetFileChooser([this](QWidget*, QString* name, int* filter) {
      ++asked;
      if (answer.isEmpty()) return false;
      *name = answer;
      *filter = answerFilter;
      return true;
    });
  }
  void TearDown() override {
    // The dialog was given the strip's model, so it goes first, while the member `strip` still
    // exists.
    delete dlg;
    SetSheetFileChooser({});
  }
  // Colours restart at index 0 on every call: a second call repeats the colours of the first.
  void addFrames(int n, int w = 640, int h = 480, bool withSource = false) {
    for (int i = 0; i < n; ++i) {
      QImage img(w, h, QImage::Format_RGB888);
      img.fill(colourOf(i));
      // Times are in microseconds: frame 3 gets 3000000, labelled 00:03.000, and the duration
      // 83456000 reads 01:23.456.
      strip.AppendItem(img, withSource ? TFrameSource{"/videos/movie.avi", 1000000LL * i, i, 83456000} : TFrameSource());
    }
  }
  QList<QImage> frames() const {
    QList<QImage> r;
    for (const TThumbFrame* f : strip.Model()->ThumbsList()) r << f->Bitmap;
    return r;
  }
  // A file that cannot be opened gives an empty array, so the comparison in the test fails instead
  // of the helper.
  static QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  TFormSaveThumb* open() {
    dlg = new TFormSaveThumb(strip.Model(), nullptr);
    dlg->show();
    return dlg;
  }
  // Boxes are cleared first, so whatever is recorded afterwards belongs to this save alone. The
  // click handler must have finished when it returns: both buttons usable again and no override
  // cursor left, whether the save succeeded, was cancelled or failed.
  void save() {
    ClearBoxes();
    dlg->btn_saveClick();
    EXPECT_TRUE(dlg->btn_save->isEnabled());
    EXPECT_TRUE(dlg->btn_cancel->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
};
}  // namespace

TEST_F(TSheetFixture, DefaultsAndArrows) {
  open();
  EXPECT_EQ(dlg->windowTitle(), "Save As Thumbnails");
  EXPECT_EQ(dlg->size(), QSize(311, 331));  // room for the two check boxes and the note
  EXPECT_EQ(dlg->CheckBoxLabelTime->text(), "Label with play time");
  EXPECT_EQ(dlg->CheckBoxFitAll->text(), "Fit all frames");
  EXPECT_FALSE(dlg->CheckBoxLabelTime->isChecked());
  EXPECT_FALSE(dlg->CheckBoxFitAll->isChecked());
  EXPECT_EQ(dlg->LabelLeftOut->text(), "");
  EXPECT_EQ(dlg->TeEdit_imgw->text(), "600");
  EXPECT_EQ(dlg->TeEdit_rows->text(), "4");
  EXPECT_EQ(dlg->TeEdit_columns->text(), "4");
  EXPECT_TRUE(dlg->Rb_allframes->isChecked());
  const QRect e = dlg->TeEdit_rows->geometry();
  // The arrows sit inside the edit box: 50 pixels from its left edge and 2 in from top and bottom,
  // hence the height less 4.
  EXPECT_EQ(dlg->UpDownRows->geometry(), QRect(e.x() + 50, e.y() + 2, 14, e.height() - 4));

  dlg->UpDownRows->Up()->click();
  EXPECT_EQ(dlg->TeEdit_rows->text(), "5");
  // 1 is the lower limit, so Down leaves it alone.
  dlg->TeEdit_rows->setText("1");
  dlg->UpDownRows->Down()->click();
  EXPECT_EQ(dlg->TeEdit_rows->text(), "1");
  dlg->TeEdit_imgw->setText("99999");  // typed beyond the range: the arrows bring it back
  dlg->UpDown_Width->Up()->click();
  EXPECT_EQ(dlg->TeEdit_imgw->text(), "32767");

  // The beep counter is shared and keeps running, so only the difference counts.
  const int beeps = TDigitsOnly::Beeps();
  QKeyEvent k(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(dlg->TeEdit_columns, &k);
  EXPECT_EQ(dlg->TeEdit_columns->text(), "4");
  EXPECT_EQ(TDigitsOnly::Beeps(), beeps + 1);
}

TEST_F(TSheetFixture, SavesSelectedFramesInSelectionOrderAndOpensTheFile) {
  addFrames(8);
  // Tiles are numbered from 1 and Items from 0, so tile 7 is Items(6) with colourOf(6). The order
  // 7, 2, 5 differs from strip order on purpose.
  for (int tile : {7, 2, 5}) strip.Model()->SetItemSelected(strip.Model()->Items(tile - 1), true);
  open();
  dlg->Rb_selected->setChecked(true);
  // No extension here: the chosen filter, 1 for BMP, supplies it. BMP also keeps colours exact,
  // which the pixel checks below rely on.
  answer = dir + "/sheet";
  answerFilter = 1;
  save();
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_EQ(shell.Opened, QStringList({dir + "/sheet.bmp"}));
  EXPECT_EQ(dlg->ProgressBar1->value(), 0);
  const QImage sheet(dir + "/sheet.bmp");
  // Four columns and five gaps of 5 leave 575 of 600 pixels, so a cell is 143 wide and 107 high at
  // 640 x 480; four rows and five gaps make 4 * 107 + 25 = 453.
  ASSERT_EQ(sheet.size(), QSize(600, 453));
  const TSheetLayout l = ComputeSheetLayout(4, 4, 600, 5, 640, 480);
  EXPECT_EQ(sheet.pixel(l.Cell(0).center()), colourOf(6));  // tile 7
  EXPECT_EQ(sheet.pixel(l.Cell(1).center()), colourOf(1));  // tile 2
  EXPECT_EQ(sheet.pixel(l.Cell(2).center()), colourOf(4));  // tile 5
  // Only three frames were selected, so the fourth cell shows the white background.
  EXPECT_EQ(sheet.pixel(l.Cell(3).center()), qRgb(255, 255, 255));

  // All frames, Sheet.JPG with the JPEG entry: saved under that name, as JPEG.
  dlg->Rb_allframes->setChecked(true);
  answer = dir + "/Sheet.JPG";
  answerFilter = 0;
  shell.Opened.clear();
  save();
  EXPECT_EQ(shell.Opened, QStringList({dir + "/Sheet.JPG"}));
  QByteArray info;
  // ImageMagick's identify reads the file itself, so the format and quality 90 are confirmed
  // independently of the name.
  ASSERT_EQ(RunProgram("identify", {"-format", "%m %w %h %Q", dir + "/Sheet.JPG"}, &info), 0);
  EXPECT_EQ(info, "JPEG 600 453 90");
  EXPECT_TRUE(dlg->isVisible());
}

TEST_F(TSheetFixture, LabelsOnlyWhenAskedAndTheSheetOtherwiseUnchanged) {
  addFrames(6, 640, 480, true);
  open();
  answerFilter = 1;
  // Box off: byte for byte the sheet the plain composition gives.
  answer = dir + "/plain.bmp";
  save();
  EXPECT_TRUE(RecordedBoxes().empty());
  const QList<QImage> all = frames();
  // The expected bytes come from the same compose and encode functions, called without labels, so
  // any trace of labelling in the dialog's path would show.
  EXPECT_EQ(bytesOf(dir + "/plain.bmp"),
            EncodeSheet(ComposeSheet(ComputeSheetLayout(4, 4, 600, 5, 640, 480), all), TSheetFormat::Bmp));

  dlg->CheckBoxLabelTime->setChecked(true);
  answer = dir + "/labelled.bmp";
  save();
  EXPECT_TRUE(RecordedBoxes().empty());
  TSheetLabels labels;
  labels.On = true;
  // The header is built from the frame's source: file name without its folder, duration, then
  // frame size.
  labels.Header = "movie.avi   Duration 01:23.456   640 x 480";
  labels.Times = {"00:00.000", "00:01.000", "00:02.000", "00:03.000", "00:04.000", "00:05.000"};
  // The final `true` in the layout makes room for labels: the sheet grows from 453 to 538 pixels
  // in height.
  const QImage expected = ComposeSheet(ComputeSheetLayout(4, 4, 600, 5, 640, 480, true), all, {}, labels);
  // QImage equality also compares the pixel format, so the loaded file is first brought to the
  // format of the composed sheet.
  EXPECT_EQ(QImage(dir + "/labelled.bmp").convertToFormat(QImage::Format_RGB888), expected);
  EXPECT_EQ(expected.size(), QSize(600, 538));
}

TEST_F(TSheetFixture, FitAllFramesOrSayHowManyAreLeftOut) {
  addFrames(20);
  open();
  // 4 x 4 gives 16 places for 20 frames.
  EXPECT_EQ(dlg->LabelLeftOut->text(), "4 of 20 frames do not fit and will be left out.");
  dlg->TeEdit_rows->setText("5");
  EXPECT_EQ(dlg->LabelLeftOut->text(), "");
  dlg->TeEdit_columns->setText("3");
  // 5 rows of 3 hold 15, so 5 are left over.
  EXPECT_EQ(dlg->LabelLeftOut->text(), "5 of 20 frames do not fit and will be left out.");
  dlg->Rb_selected->setChecked(true);  // nothing selected: nothing left out
  EXPECT_EQ(dlg->LabelLeftOut->text(), "");
  dlg->Rb_allframes->setChecked(true);
  dlg->TeEdit_rows->setText("1");
  dlg->TeEdit_columns->setText("4");
  dlg->CheckBoxFitAll->setChecked(true);
  EXPECT_EQ(dlg->LabelLeftOut->text(), "");
  EXPECT_FALSE(dlg->TeEdit_rows->isEnabled());
  // The resting rows box shows the rows the sheet will have, following the columns and the
  // number of frames of the source.
  EXPECT_EQ(dlg->TeEdit_rows->text(), "5");
  // Rows are the frame count divided by the columns, rounded up: 20 over 3 gives 7, 20 over 6
  // gives 4, and two selected frames over 3 give 1. Empty columns leave the rows box empty too.
  // The steps run on one dialog, so each starts from the state the last one left.
  const struct {
    const char* columns;
    bool selected;
    const char* rows;
  } follow[] = {{"3", false, "7"}, {"6", false, "4"}, {"20", false, "1"}, {"", false, ""}, {"3", true, "1"}, {"4", false, "5"}};
  strip.Model()->MouseDown(0, Qt::LeftButton, Qt::NoModifier);
  // Ctrl adds to the selection, so two frames are now selected, the count the table's selected
  // case expects.
  strip.Model()->MouseDown(5, Qt::LeftButton, Qt::ControlModifier);
  for (const auto& c : follow) {
    dlg->TeEdit_columns->setText(c.columns);
    (c.selected ? dlg->Rb_selected : dlg->Rb_allframes)->setChecked(true);
    EXPECT_EQ(dlg->TeEdit_rows->text(), c.rows) << c.columns << (c.selected ? " columns, two selected" : " columns, all");
  }
  strip.Model()->ClearAllSelected();
  answer = dir + "/all.bmp";
  answerFilter = 1;
  save();
  EXPECT_TRUE(RecordedBoxes().empty());
  const QImage sheet(dir + "/all.bmp");
  ASSERT_EQ(sheet.size(), QSize(600, 107 * 5 + 5 * 6));  // five rows of four
  const TSheetLayout l = ComputeSheetLayout(5, 4, 600, 5, 640, 480);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sheet.pixel(l.Cell(i).center()), colourOf(i)) << i;
  addFrames(1);  // a frame more while the dialog is open: a sixth row
  // 21 frames over 4 columns need 6 rows; the dialog follows the model without being reopened.
  EXPECT_EQ(dlg->TeEdit_rows->text(), "6");
  dlg->CheckBoxFitAll->setChecked(false);
  EXPECT_TRUE(dlg->TeEdit_rows->isEnabled());
  EXPECT_EQ(dlg->TeEdit_rows->text(), "1") << "the number typed comes back";
  // With the typed single row back, 4 places remain for 21 frames.
  EXPECT_EQ(dlg->LabelLeftOut->text(), "17 of 21 frames do not fit and will be left out.");
}

TEST_F(TSheetFixture, WritesTheFormatItsNameAsksFor) {
  addFrames(3);
  open();
  const QByteArray jpeg("\xFF\xD8\xFF", 3), png("\x89PNG\r\n\x1A\n", 8), bmp("BM");
  const struct {
    const char* chosen;
    int filter;  // 0 JPEG, 1 BMP, 2 PNG
    const char* written;
    QByteArray magic;
  } cases[] = {
      {"sheet.png", 0, "sheet.png", png},       {"Sheet.JPEG", 1, "Sheet.JPEG", jpeg}, {"a.Bmp", 2, "a.Bmp", bmp},
      {"b.JPG", 2, "b.JPG", jpeg},              {"c", 2, "c.png", png},                {"d", 0, "d.jpg", jpeg},
      {"e.txt", 1, "e.txt.bmp", bmp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    answer = dir + QLatin1Char('/') + QLatin1String(c.chosen);
    answerFilter = c.filter;
    shell.Opened.clear();
    save();
    EXPECT_TRUE(RecordedBoxes().empty());
    const QString written = dir + QLatin1Char('/') + QLatin1String(c.written);
    EXPECT_EQ(shell.Opened, QStringList({written}));
    // The leading bytes are compared, so a file with the right name but another format inside
    // fails.
    EXPECT_TRUE(bytesOf(written).startsWith(c.magic));
    EXPECT_EQ(QImage(written).size(), QSize(600, 453));
  }
  // The written names are all different, so the counts match only if no save left an extra file.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), qsizetype(std::size(cases))) << "no file under another name";
}

TEST_F(TSheetFixture, BadSettingsAndFailuresWriteNothing) {
  addFrames(3);
  open();
  answer = dir + "/s";
  struct Case {
    const char *columns, *width, *rows, *says;
  } cases[] = {
      {"", "600", "4", "'' is not a valid integer value."},
      {"4", "", "4", "'' is not a valid integer value."},
      {"0", "600", "4", "columns"},
      {"4", "600", "0", "rows"},
      {"4", "20", "4", "image width is too small"},
  };
  for (const Case& c : cases) {
    dlg->TeEdit_columns->setText(c.columns);
    dlg->TeEdit_imgw->setText(c.width);
    dlg->TeEdit_rows->setText(c.rows);
    asked = 0;
    save();
    // ASSERT stops here if no box came, since the lines below read element 0.
    ASSERT_EQ(RecordedBoxes().size(), 1u) << c.says;
    EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(RecordedBoxes()[0].Text.contains(c.says)) << RecordedBoxes()[0].Text.toStdString();
    EXPECT_EQ(asked, 0);
  }
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());

  // Nothing selected.
  dlg->TeEdit_columns->setText("4");
  dlg->TeEdit_imgw->setText("600");
  dlg->TeEdit_rows->setText("4");
  dlg->Rb_selected->setChecked(true);
  save();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Captured Frames Found.");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Warning");

  // Cancelled file dialog; then a file that cannot be written.
  dlg->Rb_allframes->setChecked(true);
  answer.clear();
  // Cancelling is not an error: nothing is written and no box appears.
  save();
  EXPECT_TRUE(RecordedBoxes().empty());
  // The folder "missing" is never created, so the write fails; filter 0 explains why the message
  // names s.jpg.
  answer = dir + "/missing/s";
  save();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Error);
  EXPECT_TRUE(RecordedBoxes()[0].Text.contains("s.jpg")) << RecordedBoxes()[0].Text.toStdString();
  EXPECT_TRUE(shell.Opened.isEmpty());
}

TEST_F(TSheetFixture, TwentyFramesCountOnTheBar) {
  addFrames(20, 64, 48);
  open();
  int top = -1;
  // The bar is back at 0 after a save, so its highest value has to be caught on the way.
  QObject::connect(dlg->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { top = std::max(top, v); });
  answer = dir + "/twenty";
  save();
  // The range follows the 20 frames, counted 0 to 19, not the 16 places of the default 4 x 4
  // sheet.
  EXPECT_EQ(dlg->ProgressBar1->maximum(), 19);
  EXPECT_EQ(top, 19);
  EXPECT_TRUE(QFileInfo::exists(dir + "/twenty.jpg"));
}

TEST_F(TSheetFixture, WallpaperFromTheFirstSelectedFrame) {
  std::vector<QStringList> calls;
  // Returning 0 reports success, so the three GNOME commands are all that is issued.
  SetWallpaperCommandRunner([&](const QString&, const QStringList& a, QByteArray*) { calls.push_back(a); return 0; });
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  SetWallpaper(strip.Model(), wsCenter);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Captured Frames Selected");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Information");
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Info);
  EXPECT_TRUE(calls.empty());

  addFrames(7, 40, 30);
  // A frame changed by the editor: another size, 32 bits.
  QImage edited(50, 20, QImage::Format_RGB32);
  edited.fill(qRgb(9, 8, 7));
  strip.Model()->SetFrameBitmap(5, edited);
  // Frame 5 is selected before frame 2. The 50 x 20 picture below therefore shows that "first"
  // means first selected, not first in the strip.
  strip.Model()->SetItemSelected(strip.Model()->Items(5), true);
  strip.Model()->SetItemSelected(strip.Model()->Items(2), true);
  ClearBoxes();
  SetWallpaper(strip.Model(), wsCenter);
  EXPECT_TRUE(RecordedBoxes().empty());
  ASSERT_EQ(calls.size(), 3u);
  const QString uri = calls[0].last();
  // The argument is a file URI in single quotes; the quotes are cut off before it is turned into a
  // path.
  const QString path = QUrl(uri.mid(1, uri.size() - 2)).toLocalFile();
  EXPECT_EQ(QFileInfo(path).absolutePath(), GetSpecialFolder(CSIDL_PERSONAL));
  const QImage written(path);
  EXPECT_EQ(written.size(), QSize(50, 20));
  EXPECT_EQ(written.pixel(3, 3), qRgb(9, 8, 7));
  EXPECT_EQ(calls[2].last(), "'centered'");
  // The runner refers to the local `calls`, so it is removed before that goes out of scope.
  SetWallpaperCommandRunner({});
}
