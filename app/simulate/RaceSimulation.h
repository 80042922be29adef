#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/simulate/RaceReport.h"
#include "app/simulate/SimulateOptions.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
struct FrameInput;
}
class BaseCharacter;
class GameController;
class RaceAutopilot;
class RaceEventLog;

// One headless race in an engine of its own: the boot flow up to the race scene, the start
// message as the HUD sends it, the autopilot on the pointer, then the result. The report
// depends on the batch seed and the race's index alone. Run does it all; the phases are open
// for benchmarks, which change the scene between boot and start and time the frames.
class RaceSimulation {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  static constexpr float kSampleSeconds = 0.25f;

  enum class Teardown {
    Destroy,             // the race's engine and world go with the simulation
    LeaveToProcessExit,  // a process about to end leaves them for the exit to reclaim
  };

  // `frameSeconds`: the length of every frame; reports are made with kFrameSeconds.
  RaceSimulation(const SimulateOptions& options, std::int32_t index, float frameSeconds = kFrameSeconds);
  RaceSimulation(const RaceSimulation&) = delete;
  RaceSimulation& operator=(const RaceSimulation&) = delete;
  ~RaceSimulation();

  // The boot flow, until the race controller is set up and its track is built.
  bool Boot(std::string& error);
  // The field as the match screen creates it, then the HUD's start button.
  bool Start(std::string& error);
  // One frame of the race; false once it is over (a short roll-on after the result, or the
  // time limit).
  bool Frame();
  // The race's report as it stands: after the last frame, the whole race.
  RaceReport Finish();

  engine::Engine& Engine() { return *m_engine; }
  GameController* Controller() const { return m_controller; }
  void SetTeardown(Teardown teardown) { m_teardown = teardown; }

  // The race's own seed: the batch seed and the index mixed, so neighbouring races differ.
  static std::uint64_t RaceSeed(std::uint64_t batchSeed, std::int32_t index);

  // A whole race; nullopt and `error` when the race scene never came up. `started` runs once the
  // field is on the grid, before the first frame of the race.
  static std::optional<RaceReport> Run(const SimulateOptions& options, std::int32_t index, std::string& error,
                                       Teardown teardown = Teardown::Destroy,
                                       const std::function<void()>& started = {});

 private:
  // A rider the report follows.
  struct Followed {
    engine::Ref<BaseCharacter> rider;
    bool player = false;
  };
  void RunFrame(bool steer);
  void Sample();
  void TakeRankings();

  SimulateOptions m_options;
  float m_frameSeconds;
  Teardown m_teardown = Teardown::Destroy;
  RaceReport m_report;
  std::unique_ptr<engine::FrameInput> m_input;
  std::unique_ptr<engine::Engine> m_engine;
  std::unique_ptr<RaceAutopilot> m_autopilot;
  std::unique_ptr<RaceEventLog> m_events;  // listens from the start signal on
  GameController* m_controller = nullptr;
  std::vector<Followed> m_riders;
  int m_samplesEvery = 1;
  int m_maxFrames = 0;
  int m_waitFrames = 0;
  int m_frame = 0;
  int m_resultFrame = -1;
  bool m_over = false;
};
