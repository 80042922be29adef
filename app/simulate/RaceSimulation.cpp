/*
 * Runs one race in an engine of its own, frame by frame with a fixed time step, and gathers what
 * happens in m_report. The phases go in order: Boot steps frames until controller and track exist,
 * Start creates the riders and sends the start message, Frame advances the race and notes the
 * result, and Finish hands out a sorted copy of the report. m_riders and m_report.riders share
 * their indices, so position i is the same rider in both. m_resultFrame stays at -1 until the game
 * leaves its Run state, and m_over ends the race.
 */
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

// A count of frames, not seconds: 1800 frames are 30 s of game time at the default step, and Boot
// gives up after them.
constexpr int kMaxSetUpFrames = 60 * 30;  // the boot flow and track build take well under this
constexpr float kResultWaitSeconds = 0.5f;  // the riders roll on a little after the result
constexpr std::size_t kReservedEvents = 128;  // per rider; a race's riders see a few dozen

// The clamp keeps a channel within two hex digits, so '#', six digits and the terminator fill text
// exactly. Adding 0.5 rounds to the nearest step: 0.5 gives 128, written "80".
std::string HexColour(const engine::Color& c) {
  auto channel = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b));
  return text;
}

// Whether the rider's events hold a drop off the track's edge.
bool Dropped(const RaceReport::Rider& rider) {
  // The event's texts are plain char pointers, so they are wrapped in string_view to compare
  // characters rather than addresses.
  return std::any_of(rider.events.begin(), rider.events.end(), [](const RaceReport::Event& event) {
    return std::string_view(event.type) == "fall" && std::string_view(event.kind) == "drop";
  });
}

// A map counts as built once its m_StartBackgroundItem is set; until then this returns null and
// Boot keeps stepping frames.
MapController* FindBuiltTrack() {
  MapController* found = nullptr;
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      if (!found)
        if (auto* map = root->GetComponentInChildren<MapController>(true); map && map->m_StartBackgroundItem) found = map;
  });
  return found;
}

// A name that matches neither case exactly gives Normal, while the report keeps the text from the
// options.
DifficultStyle StyleNamed(const std::string& name) {
  if (name == "Simple") return DifficultStyle::Simple;
  if (name == "Difficult") return DifficultStyle::Difficult;
  return DifficultStyle::Normal;
}

}  // namespace

std::uint64_t RaceSimulation::RaceSeed(std::uint64_t batchSeed, std::int32_t index) {
  // splitmix64 of the pair: well spread, and the same on every machine.
  std::uint64_t z = batchSeed + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(index) + 1);
  // These steps can be undone, and the multiplier above is odd, so within one batch two different
  // indices cannot end up with the same seed.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The autopilot's seed is the race seed with some bits flipped, so it and the engine start from
// different values that both follow from the batch seed and index.
RaceSimulation::RaceSimulation(const SimulateOptions& options, std::int32_t index, float frameSeconds)
    : m_options(options), m_frameSeconds(frameSeconds), m_autopilot(std::make_unique<RaceAutopilot>(RaceSeed(options.seed, index) ^ 0xA5A5A5A5u)) {
  m_report.index = index;
  m_report.seed = RaceSeed(options.seed, index);
  m_report.difficulty = options.difficulty;
  m_report.sampleSeconds = kSampleSeconds;
  // Rounded to whole frames: 0.25 s at 60 frames per second is 15. The minimum of 1 matters for
  // long frames, such as 1 s, which would give 0 and make Frame's modulo divide by zero.
  m_samplesEvery = std::max(1, static_cast<int>(kSampleSeconds / frameSeconds + 0.5f));
  m_maxFrames = static_cast<int>(options.maxRaceSeconds / frameSeconds);
  m_waitFrames = static_cast<int>(kResultWaitSeconds / frameSeconds);
  m_input = std::make_unique<engine::FrameInput>();
  // Made after m_report.seed is set, since the engine's settings take their seed from it.
  m_engine = std::make_unique<engine::Engine>(
      engine::EngineSettings{.seed = m_report.seed, .deterministicHandOff = true});
  RegisterGame();
}

// The event log was given raw rider pointers, so it goes before the rider references, and both go
// before the engine. Member order alone would drop m_riders first.
RaceSimulation::~RaceSimulation() {
  m_events.reset();
  m_riders.clear();
  // release() gives up ownership without running the engine's destructor.
  if (m_teardown == Teardown::LeaveToProcessExit) (void)m_engine.release();
}

void RaceSimulation::RunFrame(bool steer) {
  // One input reused as a platform backend reuses its own, so a frame with events allocates nothing.
  m_input->Clear();
  // Set after Clear, and taken from the fixed step rather than a clock, so the machine's speed
  // does not change the race.
  m_input->deltaSeconds = m_frameSeconds;
  if (steer) m_autopilot->Fill(*m_input);
  m_engine->RunFrame(*m_input);
}

bool RaceSimulation::Boot(std::string& error) {
  if (!engine::SceneLoader::Current().LoadScene("Boot")) {
    error = "the boot scene did not load";
    return false;
  }
  MapController* track = nullptr;
  // The && looks for a track only once a controller exists, and assigns track as part of the test.
  for (int frame = 0; frame < kMaxSetUpFrames && !(GameController::TheController() && (track = FindBuiltTrack())); ++frame)
    RunFrame(false);
  m_controller = GameController::TheController();
  if (!m_controller || !track) {
    error = "the race scene never set up within " + std::to_string(kMaxSetUpFrames) + " frames";
    return false;
  }
  m_report.trackStartZ = track->GetStartPosition();
  m_report.trackLength = track->GetMapLength();
  return true;
}

bool RaceSimulation::Start(std::string& error) {
  RoleController* roles = m_controller ? m_controller->GetRoleController() : nullptr;
  if (!roles) {
    error = "the race scene has no rider roster";
    return false;
  }
  // The designer's choice of curve, then the field as the match screen creates it.
  roles->m_difficultStyle = StyleNamed(m_options.difficulty);
  // The difficulty has to be set before this call, and m_allCharacters is read after it to find
  // the riders.
  roles->CreateCharacters();
  // The HUD's start button, dispatched at once as the HUD does.
  FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  // The player first, then the computer riders in birth-point order.
  for (const auto& ref : roles->m_allCharacters)
    if (BaseCharacter* rider = ref.Get()) m_riders.push_back({rider, dynamic_cast<BasePlayerCharacter*>(rider) != nullptr});
  for (const Followed& f : m_riders) {
    BaseCharacter& rider = *f.rider.Get();
    RaceReport::Rider entry;
    entry.name = rider.m_data.m_name;
    entry.skinIndex = rider.m_data.m_skinIndex;
    entry.player = f.player;
    // Without a mount, or with a skin index outside its list, the colour stays empty.
    if (const BaseMount* mount = rider.m_mount.Get()) {
      const auto& skins = mount->GetMountSkin().Skins();
      if (entry.skinIndex >= 0 && entry.skinIndex < static_cast<int>(skins.size()))
        entry.colour = HexColour(skins[static_cast<std::size_t>(entry.skinIndex)].m_uiColor);
    }
    // A sample every kSampleSeconds of the longest race, and room for a busy race's events: the
    // report allocates nothing mid-race.
    entry.z.reserve(static_cast<std::size_t>(m_options.maxRaceSeconds / kSampleSeconds) + 2);
    entry.events.reserve(kReservedEvents);
    m_report.riders.push_back(std::move(entry));
  }
  // This is a finished race rather than an error: Start returns true, Frame then returns false at
  // once, and Finish passes the report on as set here.
  if (m_riders.empty() || !m_riders.front().player) {
    m_report.outcome = "unfinished";
    m_report.reason = "no player rider took the start";
    m_over = true;
    return true;
  }
  std::vector<BaseNpcCharacter*> npcs;
  for (const Followed& f : m_riders)
    if (auto* npc = dynamic_cast<BaseNpcCharacter*>(f.rider.Get())) npcs.push_back(npc);
  m_autopilot->Survey(dynamic_cast<BasePlayerCharacter*>(m_riders.front().rider.Get()), npcs);
  std::vector<const BaseCharacter*> followed;
  for (const Followed& f : m_riders) followed.push_back(f.rider.Get());
  // Made once m_report.riders is filled, with the riders in the same order, so that an index means
  // the same rider to both.
  m_events = std::make_unique<RaceEventLog>(m_report, std::move(followed), engine::Time::GameTime());
  // The sample at time zero; at the default step, sample k therefore lies at k * 0.25 s.
  Sample();
  return true;
}

// A rider that no longer exists repeats its last z, which keeps the sample lists the same length
// and lined up in time.
void RaceSimulation::Sample() {
  for (std::size_t i = 0; i < m_riders.size(); ++i)
    if (const BaseCharacter* rider = m_riders[i].rider.Get())
      m_report.riders[i].z.push_back(rider->GetTransform().Position().z);
    else if (!m_report.riders[i].z.empty())
      m_report.riders[i].z.push_back(m_report.riders[i].z.back());
}

// A rider that is gone keeps the place it had, which is 0 if it was not ranked before.
void RaceSimulation::TakeRankings() {
  for (std::size_t i = 0; i < m_riders.size(); ++i)
    if (const BaseCharacter* rider = m_riders[i].rider.Get()) m_report.riders[i].finalRanking = rider->GetRanking();
}

bool RaceSimulation::Frame() {
  if (m_over || m_frame >= m_maxFrames) return false;
  // Steering stops after the frame that brought the result; the roll-on runs on cleared input.
  RunFrame(m_resultFrame < 0);
  if ((m_frame + 1) % m_samplesEvery == 0) Sample();
  // Testing m_resultFrame lets just the first change of state decide the outcome, so later changes
  // during the roll-on leave it alone.
  if (m_resultFrame < 0 && m_controller->GetState() != GameState::Run) {
    m_resultFrame = m_frame;
    // m_frame is not yet advanced here, hence the + 1: a result in frame 599 means 600 frames, or
    // 10 s at the default step.
    m_report.raceSeconds = static_cast<float>(m_frame + 1) * m_frameSeconds;
    if (m_controller->GetState() == GameState::Win) {
      m_report.outcome = "win";
      m_report.reason = "the player crossed the finish line";
    } else {
      // The cause comes from the logged events: a drop among the player's events means the edge,
      // and without one the failure is put down to a hydrant.
      const bool playerDropped = Dropped(m_report.riders.front());
      m_report.outcome = "fail";
      m_report.failCause = playerDropped ? "edge" : "hydrant";
      m_report.reason = playerDropped ? "the player fell off the track's edge" : "the player hit a fire hydrant";
    }
    // Ranks at the result, as the result screen shows them.
    TakeRankings();
  }
  // With m_waitFrames at 30, a result in frame 100 ends the race after frame 130. Sampling goes on
  // meanwhile, so z can run past the result while the ranks stay as taken.
  if (m_resultFrame >= 0 && m_frame - m_resultFrame >= m_waitFrames) m_over = true;
  ++m_frame;
  return !m_over && m_frame < m_maxFrames;
}

RaceReport RaceSimulation::Finish() {
  // Works on a copy, so the sorting and the unfinished outcome below leave m_report as it was.
  RaceReport report = m_report;
  if (m_riders.empty() || !m_riders.front().player) return report;
  if (m_resultFrame < 0 && report.outcome.empty()) {
    report.outcome = "unfinished";
    report.reason = "no result within " + std::to_string(static_cast<int>(m_options.maxRaceSeconds)) + " s of game time";
    report.raceSeconds = m_options.maxRaceSeconds;
    for (std::size_t i = 0; i < m_riders.size(); ++i)
      if (const BaseCharacter* rider = m_riders[i].rider.Get()) report.riders[i].finalRanking = rider->GetRanking();
  }
  // A physics step's events carry the step's time, which can be a little before the last frame's:
  // each rider's list goes in race-time order.
  for (RaceReport::Rider& rider : report.riders)
    std::stable_sort(rider.events.begin(), rider.events.end(),
                     [](const RaceReport::Event& a, const RaceReport::Event& b) { return a.t < b.t; });
  // The ranking by the riders' own places; riders the roster never ranked follow by z.
  std::vector<std::size_t> order(report.riders.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorts indices, not riders, because Event::other points into riders by position. Riders with
  // equal places also go by z. Places 2, 0, 1, 0 with last z 50, 40, 60, 45 give the order 2, 0,
  // 3, 1.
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

std::optional<RaceReport> RaceSimulation::Run(const SimulateOptions& options, std::int32_t index, std::string& error,
                                              Teardown teardown, const std::function<void()>& started) {
  RaceSimulation race(options, index);
  race.SetTeardown(teardown);
  // Start runs only if Boot succeeded, and whichever failed has filled in error.
  if (!race.Boot(error) || !race.Start(error)) return std::nullopt;
  // Calling an empty std::function throws, and the default argument is empty, hence the test.
  if (started) started();
  while (race.Frame()) {
  }
  return race.Finish();
}
