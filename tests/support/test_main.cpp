// The main of every test binary. Before anything else it points HOME and the XDG
// folders at a new temporary folder (removed at the end) and selects the offscreen platform, so that no
// test touches the real user's files or needs a display.
//
// Skipped tests are never taken for passed ones: the binary ends with a list of its
// skipped tests and their reasons, writes the same list for the skip report that ctest
// prints after the run (tests/README.md), and exits with kSkipExitCode when every test it
// ran was skipped. With CI=true a skip is a failure: CI has root, the network for the
// real clips, an X server and the package tools, so whatever a test would skip for there
// is a fault of the CI machine that must not pass unnoticed.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "desktop/message_box.h"
#include "support/testenv.h"

extern QString gTestHome;

namespace {

// The exit code of a binary whose tests were all skipped; SKIP_RETURN_CODE in tests/CMakeLists.txt.
constexpr int kSkipExitCode = 77;

bool RunningInCi() {
  const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
  return ci == QLatin1String("true") || ci == QLatin1String("1");
}

struct TSkip {
  std::string Test;
  std::string Reason;
};

// Collects the skipped tests with the reason each gave; in CI, fails them instead. Its
// OnTestEnd runs before the result printer's (end events go to the listeners in reverse
// order), so a failure added there is printed with the test.
class TSkipListener : public ::testing::EmptyTestEventListener {
 public:
  explicit TSkipListener(bool ci) : FCi(ci) {}
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    if (!result.Skipped()) return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      if (part.skipped()) reason = QString::fromStdString(part.message()).simplified().toStdString();
    }
    if (reason.empty()) reason = "no reason given";
    if (FCi) {
      ADD_FAILURE() << "Skipped, but CI (CI=true) is expected to run this test: " << reason;
      return;
    }
    Skips.push_back({std::string(info.test_suite_name()) + "." + info.name(), reason});
  }
  std::vector<TSkip> Skips;

 private:
  bool FCi;
};

// The skip list on standard output, and in KC_SKIP_RECORD_DIR (set by CTest) for the
// report after the run; a run without skips removes this entry's old record. The record is
// named after the CTest entry (KC_SKIP_RECORD_NAME: one binary may be two entries, each
// running some of its tests), else after the binary.
void ReportSkips(const std::vector<TSkip>& skips, int passed, const char* argv0) {
  const QString program =
      qEnvironmentVariable("KC_SKIP_RECORD_NAME", QFileInfo(QString::fromLocal8Bit(argv0)).fileName());
  QString text;
  for (const TSkip& s : skips)
    text += QStringLiteral("%1: %2 - %3\n").arg(program, QString::fromStdString(s.Test), QString::fromStdString(s.Reason));
  if (!skips.empty()) {
    std::printf("%d test%s passed, %zu skipped:\n%s", passed, passed == 1 ? "" : "s", skips.size(),
                text.toLocal8Bit().constData());
    std::fflush(stdout);
  }
  const QString dir = qEnvironmentVariable("KC_SKIP_RECORD_DIR");
  if (dir.isEmpty()) return;
  QFile record(dir + QLatin1Char('/') + program + QStringLiteral(".txt"));
  if (skips.empty()) {
    record.remove();
    return;
  }
  QDir().mkpath(dir);
  if (record.open(QIODevice::WriteOnly | QIODevice::Truncate)) record.write(text.toLocal8Bit());
}

// Removes a folder with all it holds, by the names' bytes (a test may leave a file whose
// name is no UTF-8, which QDir cannot remove) and whatever permissions a test gave its
// folders (as an ordinary user a read-only folder keeps its files).
void RemoveTree(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
    ::chmod(path.c_str(), S_IRWXU);
    std::filesystem::directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec)) RemoveTree(it->path());
  }
  std::filesystem::remove(path, ec);
}

}  // namespace

int main(int argc, char** argv) {
  // Below the temporary folder the run was given (TMPDIR), /tmp by default.
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kinoclip-test-XXXXXX";
  const char* home = mkdtemp(tmpl.data());
  if (!home) return 2;
  const std::string h(home);
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
  setenv("TMPDIR", (h + "/tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  QDir().mkpath(QString::fromStdString(h + "/run"));
  QDir().mkpath(QString::fromStdString(h + "/tmp"));
  QFile::setPermissions(QString::fromStdString(h + "/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  gTestHome = QString::fromStdString(h);

  ::testing::InitGoogleTest(&argc, argv);
  auto* skips = new TSkipListener(RunningInCi());
  ::testing::UnitTest::GetInstance()->listeners().Append(skips);  // owned by gtest
  int rc;
  {
    QApplication app(argc, argv);
    SetMsgBoxHandler([](TMsgKind kind, QWidget*, const QString& text, const QString& caption) {
      RecordedBoxes().push_back({kind, text, caption});
    });
    rc = RUN_ALL_TESTS();
  }
  // After the application has gone, so that nothing it writes on its way out stays behind.
  if (!std::getenv("KC_KEEP_TEST_HOME")) RemoveTree(h);
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  ReportSkips(skips->Skips, unit.successful_test_count(), argv[0]);
  if (rc == 0 && !skips->Skips.empty() && unit.successful_test_count() == 0) rc = kSkipExitCode;
  return rc;
}
