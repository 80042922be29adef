/*
 * Boots the game's first scene for render tests and lets them reach its widgets by name. SetUp
 * points the preferences at an empty folder, opens the window, registers the game and only then
 * loads the scene. A test can then call RunUntilLogin to get past the loading curtain and hand the
 * result of CentreOf to Click. TearDown closes the window before it deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/UiRect.h"
#include "game/GameRegistration.h"
#include "tests/render/OffscreenWindow.h"

// The real boot scene in an offscreen window, with the player preferences in a fresh folder.
class BootSceneWindow : public OffscreenWindow {
 protected:
  explicit BootSceneWindow(int width = 720, int height = 1280) : m_width(width), m_height(height) {}

  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's folder.
    m_prefsDir = std::filesystem::temp_directory_path() /
                 ("bikerace-render-prefs-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_prefsDir);
    std::filesystem::create_directories(m_prefsDir);
    // Must come before the scene loads, so that its code finds no value stored by an earlier test.
    engine::PlayerPrefs::SetStorageDirectory(m_prefsDir.string());
    engine::PlayerPrefs::DeleteAll();
    Open(m_width, m_height);
    RegisterGame();
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Boot"), nullptr);
  }
  void TearDown() override {
    OffscreenWindow::TearDown();
    std::filesystem::remove_all(m_prefsDir);
  }

  // Null when no object has the name. The first match wins, and the persistent scene is searched
  // before the loaded ones.
  engine::GameObject* FindObject(const std::string& name) {
    engine::GameObject* found = nullptr;
    auto search = [&](engine::Scene& scene) {
      for (engine::GameObject* root : scene.GetRootGameObjects())
        root->ForEachInTree([&](engine::GameObject& object) {
          if (!found && object.GetName() == name) found = &object;
        });
    };
    search(m_engine.GetWorld().DontDestroyOnLoadScene());
    for (engine::Scene* scene : m_engine.GetWorld().LoadedScenes()) search(*scene);
    return found;
  }
  // Frames until the login screen is up and the curtain is gone (the race scene loads meanwhile).
  void RunUntilLogin() {
    // 600 frames of 1/60 s give the boot ten seconds of game time.
    for (int i = 0; i < 600; ++i) {
      engine::GameObject* login = FindObject("LoginUI");
      engine::GameObject* curtain = FindObject("LoadingUI");
      if (login && login->ActiveInHierarchy() && curtain && !curtain->ActiveInHierarchy()) return;
      RunFrames(1);
    }
    FAIL() << "the login screen never opened";
  }
  // Where a widget is drawn on the window, in pixels from the bottom-left.
  engine::UiRect RectOf(const engine::GameObject& object) const {
    return object.GetComponent<engine::RectWidget>()->ScreenRect(Width(), Height());
  }
  glm::vec2 CentreOf(const std::string& name) {
    engine::GameObject* object = FindObject(name);
    // EXPECT rather than ASSERT, whose bare return does not compile in a function with a result.
    EXPECT_NE(object, nullptr) << name;
    if (!object) return {};
    return RectOf(*object).Center();
  }

  std::filesystem::path m_prefsDir;

 private:
  int m_width;
  int m_height;
};
