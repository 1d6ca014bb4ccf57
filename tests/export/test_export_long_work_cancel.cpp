// Long work that the user cancels half way: the numbered export, the GIF, the contact sheet
// and the replay of edits on every frame. Each test clicks the dialog's Cancel button from
// inside the run, as a user would; an export must keep what it finished and leave no
// partial file, the replay must put every frame back as it was, and the windows must go
// on processing messages while the work runs.
#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "controls/CancellableWork.h"
#include "desktop/message_box.h"
#include "editor/form_edit_kcp_changed.h"
#include "export/form_export_frames.h"
#include "export/save_gif.h"
#include "export/save_thumb.h"
#include "strip/thumbnails.h"
#include "support/testenv.h"

namespace {

QImage Frame(int i, int w = 64, int h = 48) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(qRgb(30 * i % 256, 200 - 20 * i % 200, 90));
  return img;
}

// Clicks the running work's cancel button when the run reaches position `at`, and counts
// the timer ticks that reach the event loop while the run goes on.
struct TCancelAt {
  int At;
  int Steps = 0;
  int Ticks = 0;
  QTimer Timer;
  explicit TCancelAt(int at) : At(at) {
    QObject::connect(&Timer, &QTimer::timeout, [this] { ++Ticks; });
    Timer.start(0);
    TCancellableWork::OnStep = [this](TCancellableWork& w, int position) {
      ++Steps;
      ASSERT_NE(w.CancelButton(), nullptr);
      EXPECT_TRUE(w.CancelButton()->isEnabled());
      EXPECT_TRUE(w.CancelButton()->isVisible());
      if (position == At) QTest::mouseClick(w.CancelButton(), Qt::LeftButton);
    };
  }
  ~TCancelAt() { TCancellableWork::OnStep = nullptr; }
};

struct TCancelFixture : ::testing::Test {
  TThumbnails strip;
  QString out;
  void SetUp() override {
    ClearBoxes();
    out = NewTestDir();
    strip.SetFrameSizeAndThumbSize(64, 48);
  }
  void AddFrames(int n) {
    for (int i = 0; i < n; ++i) strip.AppendItem(Frame(i));
  }
  std::vector<bool> ExportedMarks() const {
    std::vector<bool> v;
    for (const TThumbFrame* f : strip.Model()->ThumbsList()) v.push_back(f->Exported());
    return v;
  }
};

}  // namespace

TEST_F(TCancelFixture, NumberedExportKeepsTheFilesWrittenBeforeCancel) {
  AddFrames(6);
  QPointer<TFormExportFrames> dlg = new TFormExportFrames(strip.Model(), nullptr);
  dlg->show();
  dlg->EditOutputFolder->setText(out);
  dlg->EditFileName->setText("clip-");
  {
    TCancelAt cancel(3);
    dlg->BtnOKClick();
    EXPECT_GT(cancel.Ticks, 0);  // the event loop ran during the export
  }
  ASSERT_FALSE(dlg.isNull());  // Cancel stopped the run, not the dialog
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"clip-001.jpg", "clip-002.jpg", "clip-003.jpg"}));
  for (const QString& f : QDir(out).entryList(QDir::Files)) EXPECT_FALSE(QImage(out + "/" + f).isNull()) << f.toStdString();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "The export was cancelled after 3 of 6 files.");
  EXPECT_EQ(ExportedMarks(), std::vector<bool>({true, true, true, false, false, false}));
  // The controls are back, and a full run afterwards completes.
  EXPECT_TRUE(dlg->BtnOK->isEnabled());
  EXPECT_TRUE(dlg->EditOutputFolder->isEnabled());
  ClearBoxes();
  dlg->BtnOKClick();
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 6);
  EXPECT_EQ(RecordedBoxes().back().Text, "Task completed !");
  EXPECT_EQ(strip.Model()->UnexportedCount(), 0);
  // Closing the dialog while the run goes on cancels the run; the dialog stays.
  ClearBoxes();
  const QString other = NewTestDir();
  dlg->EditOutputFolder->setText(other);
  TCancellableWork::OnStep = [&](TCancellableWork&, int position) {
    if (position == 1) dlg->close();
  };
  dlg->BtnOKClick();
  TCancellableWork::OnStep = nullptr;
  ASSERT_FALSE(dlg.isNull());
  EXPECT_EQ(QDir(other).entryList(QDir::Files).size(), 1);
  delete dlg.data();
}

TEST_F(TCancelFixture, GifCancelledBeforeItIsWrittenLeavesNoFileAndAnOldOneAsItWas) {
  AddFrames(5);
  TFormSaveGIF dlg(strip.Model());
  const QString name = out + "/anim.gif";
  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older file");
  old.close();
  int completes = 0;
  dlg.AskFileName = [&](const QString&) { return name; };
  dlg.AskComplete = [&] {
    ++completes;
    return false;
  };
  dlg.show();
  {
    TCancelAt cancel(2);
    dlg.Btn_SaveClick();
    EXPECT_EQ(cancel.Steps, 3);
    EXPECT_GT(cancel.Ticks, 0);
  }
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(RecordedBoxes().empty());
  QFile again(name);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), "an older file");
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"anim.gif"}));
  EXPECT_EQ(strip.Model()->UnexportedCount(), 5);
  EXPECT_TRUE(dlg.Btn_Save->isEnabled());
  EXPECT_TRUE(dlg.Btn_Cancel->isEnabled());
  EXPECT_TRUE(dlg.isVisible());
  // Without Cancel the GIF is written and its frames count as exported.
  dlg.Btn_SaveClick();
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(strip.Model()->UnexportedCount(), 0);
  QFile gif(name);
  ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
  EXPECT_TRUE(gif.read(6) == "GIF89a");
}

TEST_F(TCancelFixture, ContactSheetCancelledWritesNoFile) {
  AddFrames(6);
  QString answer = out + "/sheet.jpg";
  SetSheetFileChooser([&](QWidget*, QString* fileName, int* filter) {
    *fileName = answer;
    *filter = 0;
    return true;
  });
  TShellOpenRecorder shell;
  QPointer<TFormSaveThumb> dlg = new TFormSaveThumb(strip.Model(), nullptr);
  dlg->show();
  {
    TCancelAt cancel(2);
    // Escape cancels as well as the button does; here the button.
    dlg->btn_saveClick();
  }
  ASSERT_FALSE(dlg.isNull());
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(shell.Opened.isEmpty());
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_EQ(strip.Model()->UnexportedCount(), 6);
  EXPECT_TRUE(dlg->btn_save->isEnabled());

  // Escape during the run cancels too.
  TCancellableWork::OnStep = [&](TCancellableWork&, int position) {
    if (position == 1) QTest::keyClick(dlg.data(), Qt::Key_Escape);
  };
  dlg->btn_saveClick();
  TCancellableWork::OnStep = nullptr;
  ASSERT_FALSE(dlg.isNull());
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());

  // A full run: the frames with a cell on the 4 x 4 sheet count as exported.
  dlg->btn_saveClick();
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"sheet.jpg"}));
  EXPECT_EQ(strip.Model()->UnexportedCount(), 0);
  delete dlg.data();
  SetSheetFileChooser({});
}

TEST(ReplayCancel, EveryFrameGoesBackAsItWasAndThePromptStaysOpen) {
  TImageListFrames frames;
  for (int i = 0; i < 5; ++i) frames.Frames.push_back(Frame(i, 40, 30));
  QDomDocument doc;
  QDomElement root = doc.createElement("Action");
  doc.appendChild(root);
  QDomElement crop = doc.createElement("Crop");
  crop.setAttribute("Active", "yes");
  crop.setAttribute("X", 5);
  crop.setAttribute("Y", 5);
  crop.setAttribute("Width", 20);
  crop.setAttribute("Height", 10);
  root.appendChild(crop);
  QDomElement resize = doc.createElement("Resize");
  resize.setAttribute("Active", "yes");
  resize.setAttribute("Width", 8);
  resize.setAttribute("Height", 4);
  root.appendChild(resize);

  TFormChanged prompt;
  prompt.Init(&doc, Frame(9, 40, 30), 1, &frames);
  prompt.show();
  EXPECT_FALSE(prompt.BtnCancel->isVisible());  // only while the replay runs
  prompt.RBSaveAll->setChecked(true);
  ClearBoxes();
  {
    // The crop's progress reports frames 0 to 4; cancel once frame 2 is done.
    TCancelAt cancel(2);
    prompt.BtnOKClick();
  }
  // All or nothing: the three frames cropped before Cancel are put back too.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frames.Frames[size_t(i)], Frame(i, 40, 30)) << "frame " << i;
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Kind, TMsgKind::Info);
  EXPECT_EQ(RecordedBoxes()[0].Text, QStringLiteral("The replay was cancelled and every frame is as it was before."));
  EXPECT_TRUE(prompt.isVisible()) << "the prompt stays open for another choice";
  EXPECT_FALSE(prompt.Replaying());
  EXPECT_FALSE(prompt.BtnCancel->isVisible());
  EXPECT_TRUE(prompt.BtnOK->isEnabled());
}
