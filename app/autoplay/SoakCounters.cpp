/*
 * Takes a snapshot of process, scene and UI counts and formats it as one log line. Sampling reads
 * the totals first, then walks the current track's pieces to count the share that belongs to them,
 * and the line prints total minus share. A source that is absent leaves its counters at zero, so a
 * sample can also be taken without an engine, a race or a UI.
 */
#include "app/autoplay/SoakCounters.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/app/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "framework/GameApp.h"
#include "framework/ViewName.h"
#include "race/GameController.h"
#include "race/MapController.h"

namespace {

// Resident pages times the page size: 11853 pages of 4096 bytes are 48549888 bytes, printed as
// 46.3 MiB. Returns 0 when the file cannot be read.
std::uint64_t ResidentBytes() {
  // Pages in total, then resident pages.
  std::ifstream statm("/proc/self/statm");
  std::uint64_t total = 0, resident = 0;
  if (!(statm >> total >> resident)) return 0;
  return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Sums the click listeners of the buttons and the value listeners of the input fields under one
// screen's root; a null root counts as 0, so the caller can pass screens that do not exist.
std::size_t WidgetListeners(const engine::GameObject* root) {
  std::size_t listeners = 0;
  if (!root) return 0;
  for (auto* button : root->GetComponentsInChildren<engine::Button>(true)) listeners += button->OnClick().ListenerCount();
  for (auto* field : root->GetComponentsInChildren<engine::InputField>(true))
    listeners += field->OnValueChanged().ListenerCount();
  return listeners;
}

// Objects and enabled colliders in the pieces' trees.
void CountTrack(SoakCounters& counters) {
  const GameController* controller = GameController::TheController();
  const MapController* map = controller ? controller->GetMapController() : nullptr;
  // With no map the track's share stays 0, and the line then reports everything as beyond the
  // track.
  if (!map) return;
  for (const auto* pieces : {&map->m_BackgroundMapItems, &map->m_PathItems})
    for (const auto& ref : *pieces)
      if (const engine::GameObject* piece = ref.Get()) {
        piece->ForEachInTree([&](const engine::GameObject&) { ++counters.trackObjects; });
        // Disabled colliders are left out of the track's share.
        for (const auto* collider : piece->GetComponentsInChildren<engine::Collider>(false))
          if (collider->IsEnabled()) ++counters.trackColliders;
      }
}

}  // namespace

SoakCounters SoakCounters::Sample() {
  SoakCounters counters;
  counters.residentBytes = ResidentBytes();
  counters.objects = engine::GameObject::ExistingCount();
  if (engine::Engine::HasCurrent()) {
    counters.colliders = engine::Engine::Current().GetPhysics().ColliderCount();
    counters.routines = engine::Engine::Current().GetWorld().Routines().RunningCount();
  }
  CountTrack(counters);
  if (const EventSystemManager* events = GameApp::Event()) counters.busSubscriptions = events->TotalHandlerCount();
  if (const ViewModuleManager* views = GameApp::UI()) {
    for (ViewName screen : {ViewName::LoadingViewModule, ViewName::LevelViewModule, ViewName::WinViewModule,
                            ViewName::FailViewModule, ViewName::MatchViewModule, ViewName::LoginViewModule})
      if (views->IsOpened(static_cast<int>(screen))) ++counters.openScreens;
    // Listeners are summed over the pool's screens whether or not they are open, unlike the open
    // count above.
    if (const UIPool* pool = views->Pool())
      for (const auto* root : {pool->m_loadingUI.Get(), pool->m_levelUI.Get(), pool->m_winUI.Get(), pool->m_failUI.Get(),
                               pool->m_matchUI.Get(), pool->m_loginUI.Get()})
        counters.screenSubscriptions += WidgetListeners(root);
  }
  return counters;
}

std::string SoakCounters::Line() const {
  char line[256];
  // The output is cut at 255 characters if the numbers grow too long for the buffer.
  std::snprintf(line, sizeof line,
                "rss %.1f MiB, %zu objects (%zu beyond the track), %zu colliders (%zu beyond the track), %zu bus "
                "subscriptions, %zu routines, %zu open screens, %zu screen subscriptions",
                static_cast<double>(residentBytes) / (1024.0 * 1024.0), objects, objects - trackObjects, colliders,
                colliders - trackColliders, busSubscriptions, routines, openScreens, screenSubscriptions);
  return line;
}
