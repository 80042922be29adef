#include "app/simulate/RaceSimulation.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "app/simulate/RaceAutopilot.h"
#include "app/simulate/RaceEventLog.h"
#include "engine/app/Engine.h"
#include "engine/assets/SceneLoader.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "game/GameRegistration.h"
#include "race/GameController.h"
#include "race/MapController.h"
#include "race/RoleController.h"
#include "riders/BaseMount.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/BasePlayerCharacter.h"

namespace {

constexpr int kMaxSetUpFrames = 60 * 30;  // the boot flow and track build take well under this
constexpr float kResultWaitSeconds = 0.5f;  // the riders roll on a little after the result

std::string HexColour(const engine::Color& c) {
  auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
  return text;
}

// A rider the report follows.
struct Followed {
  engine::Ref<BaseCharacter> rider;
  bool player = false;
};

// Whether the rider's events hold a drop off the track's edge.
bool Dropped(const RaceReport::Rider& rider) {
  return std::any_of(rider.events.begin(), rider.events.end(), [](const RaceReport::Event& event) {
    return std::string_view(event.type) == "fall" && std::string_view(event.kind) == "drop";
  });
}

MapController* FindBuiltTrack() {
  MapController* found = nullptr;
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      if (!found)
        if (auto* map = root->GetComponentInChildren<MapController>(true); map && map->m_StartBackgroundItem) found = map;
  });
  return found;
}

// The roster's field: the player first, then the computer riders in birth-point order.
std::vector<Followed> FieldOf(const RoleController& roles) {
  std::vector<Followed> riders;
  for (const auto& ref : roles.m_allCharacters)
    if (BaseCharacter* rider = ref.Get()) riders.push_back({rider, dynamic_cast<BasePlayerCharacter*>(rider) != nullptr});
  return riders;
}

DifficultStyle StyleNamed(const std::string& name) {
  if (name == "Simple") return DifficultStyle::Simple;
  if (name == "Difficult") return DifficultStyle::Difficult;
  return DifficultStyle::Normal;
}

}  // namespace

std::uint64_t RaceSimulation::RaceSeed(std::uint64_t batchSeed, std::int32_t index) {
  // splitmix64 of the pair: well spread, and the same on every machine.
  std::uint64_t z = batchSeed + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(index) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::optional<RaceReport> RaceSimulation::Run(const SimulateOptions& options, std::int32_t index, std::string& error,
                                              Teardown teardown) {
  // Made first so that it goes last, after the engine: a left engine is released, never destroyed.
  std::unique_ptr<engine::Engine> owned;
  struct Leave {
    std::unique_ptr<engine::Engine>& engine;
    Teardown teardown;
    ~Leave() {
      if (teardown == Teardown::LeaveToProcessExit) (void)engine.release();
    }
  } leave{owned, teardown};
  RaceReport report;
  report.index = index;
  report.seed = RaceSeed(options.seed, index);
  report.difficulty = options.difficulty;
  report.sampleSeconds = kSampleSeconds;

  owned = std::make_unique<engine::Engine>(engine::EngineSettings{.seed = report.seed, .deterministicHandOff = true});
  engine::Engine& engine = *owned;
  RegisterGame();
  if (!engine::SceneLoader::Current().LoadScene("Boot")) {
    error = "the boot scene did not load";
    return std::nullopt;
  }
  RaceAutopilot autopilot(report.seed ^ 0xA5A5A5A5u);
  auto runFrame = [&](bool steer) {
    engine::FrameInput frame;
    frame.deltaSeconds = kFrameSeconds;
    if (steer) autopilot.Fill(frame);
    engine.RunFrame(frame);
  };

  // The boot flow, until the race controller is set up and its track is built.
  MapController* track = nullptr;
  for (int frame = 0; frame < kMaxSetUpFrames && !(GameController::TheController() && (track = FindBuiltTrack())); ++frame)
    runFrame(false);
  GameController* controller = GameController::TheController();
  if (!controller || !track) {
    error = "the race scene never set up within " + std::to_string(kMaxSetUpFrames) + " frames";
    return std::nullopt;
  }
  report.trackStartZ = track->GetStartPosition();
  report.trackLength = track->GetMapLength();

  RoleController* roles = controller->GetRoleController();
  if (!roles) {
    error = "the race scene has no rider roster";
    return std::nullopt;
  }
  // The designer's choice of curve, then the field as the match screen creates it.
  roles->m_difficultStyle = StyleNamed(options.difficulty);
  roles->CreateCharacters();
  // The HUD's start button, dispatched at once as the HUD does.
  FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  std::vector<Followed> riders = FieldOf(*roles);
  for (const Followed& f : riders) {
    BaseCharacter& rider = *f.rider.Get();
    RaceReport::Rider entry;
    entry.name = rider.m_data.m_name;
    entry.skinIndex = rider.m_data.m_skinIndex;
    entry.player = f.player;
    if (const BaseMount* mount = rider.m_mount.Get()) {
      const auto& skins = mount->GetMountSkin().Skins();
      if (entry.skinIndex >= 0 && entry.skinIndex < static_cast<int>(skins.size()))
        entry.colour = HexColour(skins[static_cast<std::size_t>(entry.skinIndex)].m_uiColor);
    }
    report.riders.push_back(std::move(entry));
  }
  if (riders.empty() || !riders.front().player) {
    report.outcome = "unfinished";
    report.reason = "no player rider took the start";
    return report;
  }
  std::vector<BaseNpcCharacter*> npcs;
  for (const Followed& f : riders)
    if (auto* npc = dynamic_cast<BaseNpcCharacter*>(f.rider.Get())) npcs.push_back(npc);
  autopilot.Survey(dynamic_cast<BasePlayerCharacter*>(riders.front().rider.Get()), npcs);
  std::vector<const BaseCharacter*> followed;
  for (const Followed& f : riders) followed.push_back(f.rider.Get());
  RaceEventLog events(report, std::move(followed), engine::Time::GameTime());

  const int samplesEvery = static_cast<int>(kSampleSeconds / kFrameSeconds + 0.5f);
  const int maxFrames = static_cast<int>(options.maxRaceSeconds / kFrameSeconds);
  const int waitFrames = static_cast<int>(kResultWaitSeconds / kFrameSeconds);
  int frame = 0, resultFrame = -1;
  auto sample = [&] {
    for (std::size_t i = 0; i < riders.size(); ++i)
      if (const BaseCharacter* rider = riders[i].rider.Get())
        report.riders[i].z.push_back(rider->GetTransform().Position().z);
      else if (!report.riders[i].z.empty())
        report.riders[i].z.push_back(report.riders[i].z.back());
  };
  sample();
  for (; frame < maxFrames; ++frame) {
    runFrame(resultFrame < 0);
    if ((frame + 1) % samplesEvery == 0) sample();
    if (resultFrame < 0 && controller->GetState() != GameState::Run) {
      resultFrame = frame;
      report.raceSeconds = static_cast<float>(frame + 1) * kFrameSeconds;
      if (controller->GetState() == GameState::Win) {
        report.outcome = "win";
        report.reason = "the player crossed the finish line";
      } else {
        const bool playerDropped = Dropped(report.riders.front());
        report.outcome = "fail";
        report.failCause = playerDropped ? "edge" : "hydrant";
        report.reason = playerDropped ? "the player fell off the track's edge" : "the player hit a fire hydrant";
      }
      // Ranks at the result, as the result screen shows them.
      for (std::size_t i = 0; i < riders.size(); ++i)
        if (const BaseCharacter* rider = riders[i].rider.Get()) report.riders[i].finalRanking = rider->GetRanking();
    }
    if (resultFrame >= 0 && frame - resultFrame >= waitFrames) break;
  }
  if (resultFrame < 0) {
    report.outcome = "unfinished";
    report.reason = "no result within " + std::to_string(static_cast<int>(options.maxRaceSeconds)) + " s of game time";
    report.raceSeconds = options.maxRaceSeconds;
    for (std::size_t i = 0; i < riders.size(); ++i)
      if (const BaseCharacter* rider = riders[i].rider.Get()) report.riders[i].finalRanking = rider->GetRanking();
  }
  // A physics step's events carry the step's time, which can be a little before the last frame's:
  // each rider's list goes in race-time order.
  for (RaceReport::Rider& rider : report.riders)
    std::stable_sort(rider.events.begin(), rider.events.end(),
                     [](const RaceReport::Event& a, const RaceReport::Event& b) { return a.t < b.t; });
  // The ranking by the riders' own places; riders the roster never ranked follow by z.
  std::vector<std::size_t> order(riders.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int ra = report.riders[a].finalRanking, rb = report.riders[b].finalRanking;
    if ((ra > 0) != (rb > 0)) return ra > 0;
    if (ra > 0 && ra != rb) return ra < rb;
    const float za = report.riders[a].z.empty() ? 0.0f : report.riders[a].z.back();
    const float zb = report.riders[b].z.empty() ? 0.0f : report.riders[b].z.back();
    return za > zb;
  });
  for (std::size_t i : order) report.ranking.push_back(report.riders[i].name);
  return report;
}
