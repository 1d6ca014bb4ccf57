#pragma once
// The main window over a numbered video, one window per test, with the settings store of
// the private test home; for the main window's test programs.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "main/unit_main.h"
#include "numbered_video.h"
#include "player/VideoPanel.h"
#include "support/testenv.h"

class TMainWindowTest : public ::testing::Test {
 protected:
  // For the SetUpTestSuite of a test program: its video, and the settings store.
  static void OpenSuite(const QString& video) {
    Video = video;
    Settings = new TSettings(TestHome() + "/.local/share/Morvane/kcp/kcp.dat", SettingsFileKey());
  }
  static void TearDownTestSuite() {
    delete Settings;
    Settings = nullptr;
  }
  // A new main window, shown, without popup menus; no message boxes recorded yet.
  void ShowWindow() {
    ASSERT_FALSE(Video.isEmpty());
    ClearBoxes();
    TFormMain::PopupMenus = false;
    W = std::make_unique<TFormMain>();
    FormMain = W.get();
    W->show();
  }
  void TearDown() override {
    W.reset();
    FormMain = nullptr;
  }
  int Shown() const { return ReadFrameIndex(W->PanelVideoPlayer->Picture()); }

  static inline QString Video;
  std::unique_ptr<TFormMain> W;
};
