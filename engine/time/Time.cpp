/*
 * Reads the clock of the current engine, fetched anew on every call; the time scale is the only
 * value written here.
 */
#include "engine/time/Time.h"

#include "engine/app/Engine.h"

namespace engine {
namespace {
Clock& C() { return Engine::Current().GetClock(); }
}  // namespace

float Time::DeltaTime() { return C().deltaTime; }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return C().fixedDeltaTime; }
float Time::TimeScale() { return C().timeScale; }
// A negative scale is stored as 0: -0.5 gives 0.
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0.0f ? 0.0f : scale; }
// Inside a fixed step this is that step's time, not the frame's.
double Time::GameTime() { return C().inFixedStep ? C().fixedTime : C().gameTime; }
double Time::UnscaledTime() { return C().unscaledTime; }
double Time::FixedTime() { return C().fixedTime; }
std::int64_t Time::FrameCount() { return C().frameCount; }
std::int64_t Time::TickCount() { return C().tickCount; }
bool Time::InFixedStep() { return C().inFixedStep; }
bool Time::InFrame() { return C().inFrame; }

}  // namespace engine
