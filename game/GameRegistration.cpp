/*
 * Ties names to C++ component types and lists the modules, screens and states the application is
 * built from. RegisterGame first fills the static ComponentRegistry, then passes the AppRegistry
 * built by ApplicationContent to GameApp. Nothing is returned to the caller: both results are held
 * by those two classes.
 */
#include "game/GameRegistration.h"

#include "analytics/BRDAnalyticsGUI.h"
#include "analytics/BRDAnalyticsManager.h"
#include "behaviour/BehaviorDemoGraph.h"
#include "behaviour/BehaviorTest.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/AppRegistry.h"
#include "framework/FrameworkComponents.h"
#include "framework/GameApp.h"
#include "framework/LevelDataModule.h"
#include "framework/LevelState.h"
#include "framework/LoadingLevelState.h"
#include "framework/PlayerDataModule.h"
#include "legacy/RoleDefault.h"
#include "legacy/RoleDriver.h"
#include "legacy/RoleStateLabel.h"
#include "race/AccelerateBandTrigger.h"
#include "race/AddSpeedJumpboardTile.h"
#include "race/CameraController.h"
#include "race/ExpressBoxTrigger.h"
#include "race/FinishedTrigger.h"
#include "race/FireHydrantEnemy.h"
#include "race/GameController.h"
#include "race/JumpboardTile.h"
#include "race/ManholeCoverTrigger.h"
#include "race/InputController.h"
#include "race/MapController.h"
#include "race/MusicController.h"
#include "race/RoleController.h"
#include "race/TileDefault.h"
#include "riders/BikeMount.h"
#include "riders/NpcDefault.h"
#include "riders/PlayerDefault.h"
#include "screens/FailViewModule.h"
#include "screens/LevelViewModule.h"
#include "screens/LoadingViewModule.h"
#include "screens/LoginViewModule.h"
#include "screens/MatchViewModule.h"
#include "screens/MuteButton.h"
#include "screens/WinViewModule.h"

namespace {

// Component classes of the game folders, by folder.
void RegisterComponents() {
  using engine::ComponentRegistry;
  RegisterFrameworkComponents();
  // Race.
  ComponentRegistry::Register<GameController>("GameController");
  // The string is the key that documents use and is written apart from the type. Renaming the C++
  // class can therefore leave the key alone, while changing the key breaks each document that
  // still holds the old one.
  ComponentRegistry::Register<MapController>("MapController");
  ComponentRegistry::Register<MusicController>("MusicController");
  ComponentRegistry::Register<InputController>("InputController");
  ComponentRegistry::Register<RoleController>("RoleController");
  ComponentRegistry::Register<CameraController>("CameraController");
  // Track elements.
  ComponentRegistry::Register<TileDefault>("TileDefault");
  ComponentRegistry::Register<JumpboardTile>("JumpboardTile");
  ComponentRegistry::Register<AddSpeedJumpboardTile>("AddSpeedJumpboardTile");
  ComponentRegistry::Register<AccelerateBandTrigger>("AccelerateBandTrigger");
  ComponentRegistry::Register<ManholeCoverTrigger>("ManholeCoverTrigger");
  ComponentRegistry::Register<ExpressBoxTrigger>("ExpressBoxTrigger");
  ComponentRegistry::Register<FinishedTrigger>("FinishedTrigger");
  ComponentRegistry::Register<FireHydrantEnemy>("FireHydrantEnemy");
  // Riders.
  ComponentRegistry::Register<BikeMount>("BikeMount");
  ComponentRegistry::Register<PlayerDefault>("PlayerDefault");
  ComponentRegistry::Register<NpcDefault>("NpcDefault");
  // Screens' widgets.
  ComponentRegistry::Register<MuteButton>("MuteButton");
  // Analytics bridge.
  ComponentRegistry::Register<BRDAnalyticsManager>("BRDAnalyticsManager");
  ComponentRegistry::Register<BRDAnalyticsGUI>("BRDAnalyticsGUI");
  // Behaviour tree.
  ComponentRegistry::Register<BehaviorTest>("BehaviorTest");
  ComponentRegistry::Register<BehaviorDemoGraph>("BehaviorDemoGraph");
  // Legacy roles.
  ComponentRegistry::Register<RoleDefault>("RoleDefault");
  // BaseRole has no entry in this group because it is abstract: IsGrounded is pure virtual, so
  // only a concrete role such as RoleDefault can be created by name.
  ComponentRegistry::Register<RoleDriver>("RoleDriver");
  ComponentRegistry::Register<RoleStateLabel>("RoleStateLabel");
}

// Builds a fresh registry on each call, so a second call gives the same list and not a doubled
// one. A new screen's place in the chain matters: if an earlier screen opens it, it is ticked in
// that same frame, but if it stands before its opener, its first tick waits for the next frame.
AppRegistry ApplicationContent() {
  AppRegistry registry;
  registry.AddDataModule<PlayerDataModule>().AddDataModule<LevelDataModule>();
  // Registration order is the screens' tick order: the match screen opens the race HUD and
  // closes itself in one tick, so the HUD comes after it and is ticked in that same frame.
  registry.AddViewModule<LoginViewModule>()
      .AddViewModule<MatchViewModule>()
      .AddViewModule<LoadingViewModule>()
      .AddViewModule<LevelViewModule>()
      .AddViewModule<WinViewModule>()
      .AddViewModule<FailViewModule>();
  registry.AddState<LoadingLevelState>().AddState<LevelState>();
  return registry;
}

}  // namespace

void RegisterGame() {
  RegisterComponents();
  // The registry is a temporary that dies at the end of this statement, so GameApp has to copy or
  // move it; a kept reference would dangle.
  GameApp::SetRegistry(ApplicationContent());
}
