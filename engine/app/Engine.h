#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/input/Input.h"
#include "engine/time/Time.h"

namespace engine {

class World;
class PhysicsWorld;
class AnimationSystem;
class DrawLists;
class UiRoots;
class ParticleSystem;
class Resources;
class SceneLoader;
class BackgroundWorker;
class FrameRenderer;
class GuiLayout;
struct FrameInput;

struct EngineSettings {
  std::optional<std::uint64_t> seed;            // --seed: reproducible randomness and load hand-off
  // Hand background results over at the first poll after they were asked for, whatever the
  // thread timing. Seeded runs always do; so do runs whose frames do not follow the wall clock.
  bool deterministicHandOff = false;
  float fixedStepSeconds = Time::kDefaultFixedStepSeconds;
  int maxFixedStepsPerFrame = 5;                // a long frame catches up at most this many steps
};

// The engine instance: world, clock, input, resources, scenes and the frame loop. Exactly one is
// current at a time (tests make their own); static facades (Time, Input, ...) read the current one.
class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine& Current();
  static bool HasCurrent();

  // Runs one frame in the engine's fixed order (see Engine.cpp).
  void RunFrame(const FrameInput& frame);

  World& GetWorld() { return *m_world; }
  PhysicsWorld& GetPhysics() { return *m_physics; }
  AnimationSystem& GetAnimation() { return *m_animation; }
  ParticleSystem& GetParticles() { return *m_particles; }
  DrawLists& GetDrawLists() { return *m_drawLists; }
  UiRoots& GetUiRoots() { return *m_uiRoots; }
  GuiLayout& GetGui() { return *m_gui; }
  Clock& GetClock() { return m_clock; }
  const InputState& GetInput() const { return m_input; }
  Resources& GetResources() { return *m_resources; }
  SceneLoader& GetScenes() { return *m_scenes; }
  BackgroundWorker& GetWorker() { return *m_worker; }
  const EngineSettings& Settings() const { return m_settings; }
  // Background results are handed over at a frame that does not depend on thread timing.
  bool DeterministicHandOff() const { return m_settings.seed.has_value() || m_settings.deterministicHandOff; }
  void SetDeterministicHandOff(bool enabled) { m_settings.deterministicHandOff = enabled; }

  // Drawing backend; none when headless.
  void SetRenderer(FrameRenderer* renderer) { m_renderer = renderer; }
  FrameRenderer* GetRenderer() const { return m_renderer; }

  // Extra per-frame work of engine services (web requests, audio), run right after input.
  void AddFrameService(std::function<void()> service);

  // Seconds of simulation (fixed steps, updates, routines) and of drawing in the last frame.
  double LastSimulationSeconds() const { return m_lastSimulationSeconds; }
  double LastDrawSeconds() const { return m_lastDrawSeconds; }

 private:
  void RunFixedSteps();

  EngineSettings m_settings;
  Engine* m_previous = nullptr;
  Clock m_clock;
  InputState m_input;
  std::unique_ptr<BackgroundWorker> m_worker;
  std::unique_ptr<PhysicsWorld> m_physics;
  std::unique_ptr<AnimationSystem> m_animation;
  std::unique_ptr<ParticleSystem> m_particles;
  std::unique_ptr<DrawLists> m_drawLists;
  std::unique_ptr<UiRoots> m_uiRoots;
  std::unique_ptr<GuiLayout> m_gui;
  std::unique_ptr<World> m_world;
  std::unique_ptr<Resources> m_resources;
  std::unique_ptr<SceneLoader> m_scenes;
  std::vector<std::function<void()>> m_frameServices;
  FrameRenderer* m_renderer = nullptr;
  double m_lastSimulationSeconds = 0.0;
  double m_lastDrawSeconds = 0.0;
};

}  // namespace engine
