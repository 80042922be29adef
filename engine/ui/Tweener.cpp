/*
 * Advances a factor with the clock and poses the object through OnSample. Restart sets the moment
 * at which motion begins, Update adds the share of the duration that has passed, and the style
 * decides what happens at the ends. Sample then clamps, stores and eases the factor. The sign of
 * m_direction tells Update which end to run to and ResetToBeginning which end to start from.
 */
#include "engine/ui/Tweener.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

namespace engine {

void Tweener::Describe(FieldVisitor& v) {
  v("duration", m_duration);
  v("delay", m_delay);
  v("method", m_method);
  v("style", m_style);
  v("ignoreTimeScale", m_ignoreTimeScale);
}

float Tweener::Ease(Method method, float x) {
  switch (method) {
    case Method::Linear:
      return x;
    case Method::EaseIn:
      return x * x;
    case Method::EaseOut:
      return 1.0f - (1.0f - x) * (1.0f - x);
    case Method::EaseInOut:
      return x * x * (3.0f - 2.0f * x);
  }
  return x;
}

double Tweener::Now(bool unscaled) { return unscaled ? Time::UnscaledTime() : Time::GameTime(); }

void Tweener::SetIgnoreTimeScale(bool ignore) {
  if (ignore == m_ignoreTimeScale) return;
  // Moves the start by the gap between the clocks: started at 8 with the old clock at 10 and the
  // new at 50, it becomes 48, still 2 seconds ago.
  if (m_started && Engine::HasCurrent()) m_startTime += Now(ignore) - Now(m_ignoreTimeScale);
  m_ignoreTimeScale = ignore;
}

void Tweener::Restart() {
  // Outside a running engine the start is taken at the first update instead.
  m_started = Engine::HasCurrent();
  if (m_started) m_startTime = Now(m_ignoreTimeScale) + m_delay;
}

void Tweener::OnEnable() {
  // A tween that is merely enabled again keeps its old start, so a delay already waited out is not
  // waited again.
  if (!m_started) Restart();
}

void Tweener::Update() {
  if (!m_started) Restart();
  const double now = Now(m_ignoreTimeScale);
  if (now <= m_startTime) return;
  const double frame = m_ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime();
  // Only the part of this frame after the start moves the tween, so a delay ends mid-frame.
  const double moving = std::min(frame, now - m_startTime);
  float factor = m_factor;
  // A zero duration jumps to the end, which also avoids the division below.
  if (m_duration <= 0.0f) factor = m_direction > 0.0f ? 1.0f : 0.0f;
  else factor += m_direction * static_cast<float>(moving / m_duration);

  const bool forward = m_direction > 0.0f;
  switch (m_style) {
    case Style::Once:
      if (forward ? factor >= 1.0f : factor <= 0.0f) {
        Sample(forward ? 1.0f : 0.0f, true);
        // Disabled before the event fires, so a listener that calls PlayReverse finds the tween
        // stopped and starts it anew.
        SetEnabled(false);
        m_onFinished.Invoke();
        return;
      }
      break;
    case Style::Loop:
      // Keeps the overshoot: 1.25 becomes 0.25, and -0.25 becomes 0.75.
      if (factor > 1.0f) factor -= std::floor(factor);
      else if (factor < 0.0f) factor += std::ceil(-factor);
      break;
    case Style::PingPong:
      if (factor > 1.0f || factor < 0.0f) {
        // Unfold along the current leg: every whole leg past its end turns the tween around.
        const float along = std::fmod(forward ? factor : 1.0f - factor, 2.0f);
        const bool turned = along > 1.0f;
        const float leg = turned ? 2.0f - along : along;
        if (turned) m_direction = -m_direction;
        factor = forward ? leg : 1.0f - leg;
      }
      break;
  }
  Sample(factor, false);
}

void Tweener::Play(float direction) {
  m_direction = direction;
  if (!IsEnabled()) {
    // Comes before enabling, so OnEnable finds the start already set. A running tween skips this
    // and turns round from its present factor.
    Restart();
    SetEnabled(true);
  }
}

void Tweener::PlayForward() { Play(1.0f); }
void Tweener::PlayReverse() { Play(-1.0f); }

void Tweener::ResetToBeginning() {
  Restart();
  Sample(m_direction > 0.0f ? 0.0f : 1.0f, false);
}

void Tweener::Sample(float factor, bool isFinished) {
  m_factor = std::clamp(factor, 0.0f, 1.0f);
  OnSample(Ease(m_method, m_factor), isFinished);
}

// Stores the factor without posing the object; the pose follows with the next Sample, for instance
// from Update.
void Tweener::SetTweenFactor(float factor) { m_factor = std::clamp(factor, 0.0f, 1.0f); }

}  // namespace engine
