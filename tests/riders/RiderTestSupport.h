#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/scene/GameObject.h"
#include "race/GameController.h"
#include "race/LevelSettings.h"
#include "race/MapController.h"
#include "riders/BaseMount.h"
#include "tests/framework/FrameworkTest.h"
#include "tests/race/RaceTestControllers.h"

// Riders cloned from the shipped rider template onto the shipped start scenery (a 12-unit road
// on the ground layer over a canal, laid end to end), in a race on the shipped level's settings
// whose sub-controllers only record their phases. Frames are one 0.02 s physics step each.
class RiderTest : public FrameworkTest {
 protected:
  static constexpr float kStep = 0.02f;

  RiderTest() {
    RegisterRecordingControllers();
    WriteFile("Scenes/Track.json", RecordingRaceScene());
    EXPECT_NE(engine::SceneLoader::Current().LoadScene("Track"), nullptr);
    RunFrame(kStep);
    controller = GameController::TheController();
    EXPECT_NE(controller, nullptr);
    if (controller) map = controller->GetMapController();
    if (map) map->CurrentLevelResources = engine::AssetRef<LevelSettings>(engine::Resources::Load<LevelSettings>("Levels/Level01"));
    auto road = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Track/StartScenery");
    EXPECT_NE(road, nullptr);
    if (road)
      for (int i = 0; i < 10; ++i)
        engine::GameObject::Instantiate(road->Root(), glm::vec3(0.0f, 0.0f, 12.0f * i), glm::quat(1, 0, 0, 0));
  }

  // A rider of class T cloned from the template at `feet`, its component enabled (the other one
  // stays disabled, as the roster leaves it until it removes it), mount set, then OnInit.
  template <class T>
  T* MakeRider(const std::string& name, const glm::vec3& feet) {
    auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Role/Role02");
    if (!bike) return nullptr;
    engine::GameObject* object = engine::GameObject::Instantiate(bike->Root(), feet, glm::quat(1, 0, 0, 0));
    object->SetName(name);
    T* rider = object->GetComponent<T>();
    if (!rider) return nullptr;
    rider->SetEnabled(true);
    rider->m_mount = object->GetComponent<BaseMount>();
    rider->OnInit();
    return rider;
  }

  void Steps(int count) { RunFrames(count, kStep); }

  GameController* controller = nullptr;
  MapController* map = nullptr;
};
