#include "engine/app/Engine.h"

#include <cassert>
#include <chrono>
#include <cmath>

#include "engine/animation/AnimationComponents.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/app/FrameRenderer.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioComponents.h"
#include "engine/core/BackgroundWorker.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FrameInput.h"
#include "engine/random/Random.h"
#include "engine/render/DrawLists.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/World.h"
#include "engine/ui/GuiLayout.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/UiRoots.h"
#include "engine/web/WebClient.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Rounding slack so that frames of exactly n fixed steps are not a step short.
constexpr double kAccumulatorSlack = 1e-7;

}  // namespace

Engine::Engine(EngineSettings settings) : m_settings(settings), m_previous(g_current) {
  g_current = this;
  m_clock.fixedDeltaTime = settings.fixedStepSeconds;
  m_clock.maxFixedStepsPerFrame = settings.maxFixedStepsPerFrame;
  Random::SetRunSeed(settings.seed);
  m_worker = std::make_unique<BackgroundWorker>();
  m_physics = std::make_unique<PhysicsWorld>();
  m_animation = std::make_unique<AnimationSystem>();
  m_particles = std::make_unique<ParticleSystem>();
  m_drawLists = std::make_unique<DrawLists>();
  m_uiRoots = std::make_unique<UiRoots>();
  m_gui = std::make_unique<GuiLayout>();
  m_world = std::make_unique<World>();
  m_resources = std::make_unique<Resources>(*this);
  m_scenes = std::make_unique<SceneLoader>(*this);
  RegisterPhysicsComponents();
  RegisterAnimationComponents();
  RegisterAudioComponents();
  RegisterRenderComponents();
  RegisterUiComponents();
  AddFrameService(UiInput::FrameService());
  // Web requests advance and complete here, so routines waiting on them see the results this frame.
  AddFrameService([] { WebClient::Main().Poll(); });
}

Engine::~Engine() {
  // Objects go first, while every service their OnDestroy may reach is still there.
  m_world->DestroyAllObjects();
  m_scenes.reset();
  m_world.reset();  // components may still release assets while they go
  m_uiRoots.reset();
  m_drawLists.reset();
  m_gui.reset();
  m_particles.reset();
  m_animation.reset();
  m_physics.reset();
  m_resources.reset();
  m_worker.reset();
  g_current = m_previous;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::AddFrameService(std::function<void()> service) { m_frameServices.push_back(std::move(service)); }

// The frame, in the one order every system follows:
//   1. input is polled, background results are handed over
//   2. fixed steps: FixedUpdate, LateFixedUpdate, the physics step, trigger reports (as many as
//      the time asks)
//   3. Update
//   4. resumable routines
//   5. LateUpdate, then animation, then particles
//   6. drawing: the immediate-mode GUI pass, then the renderer (both skipped headless)
//   7. deferred destruction; the rendered-frame counter advances
void Engine::RunFrame(const FrameInput& frame) {
  const auto simulationStart = std::chrono::steady_clock::now();
  m_clock.inFrame = true;

  // 1.
  m_input.Apply(frame);
  // A clock that went back or a broken reading must neither run time backwards nor poison it.
  const float delta = std::isfinite(frame.deltaSeconds) && frame.deltaSeconds > 0.0f ? frame.deltaSeconds : 0.0f;
  m_clock.unscaledDeltaTime = delta;
  m_clock.deltaTime = delta * m_clock.timeScale;
  m_clock.unscaledTime += m_clock.unscaledDeltaTime;
  for (auto& service : m_frameServices) service();
  m_resources->Poll();
  m_scenes->Poll();

  // 2.
  m_world->RunStarts();
  RunFixedSteps();

  // 3.
  m_clock.gameTime += m_clock.deltaTime;
  m_world->RunStarts();
  ++m_clock.tickCount;
  m_world->RunUpdate();

  // 4.
  m_world->RunRoutines();

  // 5.
  m_world->RunLateUpdate();
  m_animation->Evaluate(m_clock.deltaTime);
  m_particles->Step(m_clock.deltaTime);

  const auto drawStart = std::chrono::steady_clock::now();
  m_lastSimulationSeconds = Seconds(drawStart - simulationStart);

  // 6.
  if (m_renderer) {
    m_gui->BeginPass();
    m_world->RunGui();
    const float interpolation =
        static_cast<float>(std::clamp(m_clock.fixedAccumulator / m_clock.fixedDeltaTime, 0.0, 1.0));
    m_renderer->Render(*m_world, interpolation);
  }
  m_lastDrawSeconds = Seconds(std::chrono::steady_clock::now() - drawStart);

  // 7.
  m_world->FlushDestroyQueue();
  ++m_clock.frameCount;
  m_clock.inFrame = false;
}

void Engine::RunFixedSteps() {
  m_clock.fixedAccumulator += m_clock.deltaTime;
  int steps = 0;
  const double step = m_clock.fixedDeltaTime;
  const float frameDelta = m_clock.deltaTime;
  while (m_clock.fixedAccumulator + kAccumulatorSlack >= step && steps < m_clock.maxFixedStepsPerFrame) {
    m_clock.inFixedStep = true;
    m_clock.deltaTime = m_clock.fixedDeltaTime;
    ++m_clock.tickCount;
    m_world->RunFixedUpdate();
    m_world->RunLateFixedUpdate();
    m_physics->Step(m_clock.fixedDeltaTime);
    m_physics->DeliverTriggerReports();
    m_clock.fixedTime += step;
    m_clock.fixedAccumulator -= step;
    ++steps;
    m_clock.inFixedStep = false;
    m_clock.deltaTime = frameDelta;
    if (m_renderer) m_renderer->AfterFixedStep(*m_world);  // poses for drawing between steps
  }
  // After a long frame, drop what the cap did not simulate instead of spiralling.
  if (m_clock.fixedAccumulator >= step) m_clock.fixedAccumulator = std::fmod(m_clock.fixedAccumulator, step);
  if (m_clock.fixedAccumulator < 0.0) m_clock.fixedAccumulator = 0.0;
}

}  // namespace engine
