#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

// The timing of a tween component: a factor from 0 (start pose) to 1 (end pose) that runs over
// `duration` seconds after a `delay`, eased by `method`, and that poses the object through the
// subclass at every step. It runs while the component is enabled and its object active; a
// disabled tween keeps its pose and its factor (that is how a tween is stopped), and a tween
// that plays Once disables itself at the end and fires OnFinished. Time is the unscaled frame
// time unless ignoreTimeScale is cleared, so a slowed game does not slow its screens.
//
// A tween does not move in the frame in which it is started (by ResetToBeginning, by
// PlayForward/PlayReverse when it was not running, or by coming to life enabled), wherever in
// the frame that happens, so the order of updates does not matter; the delay counts from that
// frame's time, and a delay that ends inside a frame moves the tween by the rest of the frame.
//
// JSON fields: "duration" (seconds, default 1), "delay" (seconds, default 0), "method"
// (0 Linear, 1 EaseIn, 2 EaseOut, 3 EaseInOut), "style" (0 Once, 1 Loop, 2 PingPong),
// "ignoreTimeScale" (default true), plus the subclass's "from" and "to".
class Tweener : public Component {
 public:
  enum class Method : int { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3 };
  enum class Style : int { Once = 0, Loop = 1, PingPong = 2 };

  void Describe(FieldVisitor& v) override;
  void OnEnable() override;
  void Update() override;

  // Plays toward the end pose (enabling the component); a tween that was not running waits its
  // delay again.
  void PlayForward();
  void PlayReverse();
  // Back to the start pose of the current direction (factor 0 forward, 1 in reverse); the delay
  // is waited again. Does not enable the component.
  void ResetToBeginning();
  // Poses the object at `factor` (clamped to [0, 1], then eased) and makes it the tween's factor.
  void Sample(float factor, bool isFinished);

  float TweenFactor() const { return m_factor; }
  void SetTweenFactor(float factor);
  float Duration() const { return m_duration; }
  void SetDuration(float seconds) { m_duration = seconds; }
  float Delay() const { return m_delay; }
  void SetDelay(float seconds) { m_delay = seconds; }
  Method GetMethod() const { return m_method; }
  void SetMethod(Method method) { m_method = method; }
  Style GetStyle() const { return m_style; }
  void SetStyle(Style style) { m_style = style; }
  bool IgnoreTimeScale() const { return m_ignoreTimeScale; }
  // Switching clocks mid-play keeps the time already run (or still to wait).
  void SetIgnoreTimeScale(bool ignore);
  bool IsForward() const { return m_direction > 0.0f; }
  Event<>& OnFinished() { return m_onFinished; }

  static float Ease(Method method, float factor);

 protected:
  // Applies the eased factor (0 = from, 1 = to; it may leave [0, 1] for no built-in method).
  virtual void OnSample(float easedFactor, bool isFinished) = 0;

 private:
  void Play(float direction);
  void Restart();
  static double Now(bool unscaled);

  float m_duration = 1.0f;
  float m_delay = 0.0f;
  Method m_method = Method::Linear;
  Style m_style = Style::Once;
  bool m_ignoreTimeScale = true;

  float m_factor = 0.0f;
  float m_direction = 1.0f;
  bool m_started = false;  // m_startTime holds when the current play starts moving
  double m_startTime = 0.0;
  Event<> m_onFinished;
};

}  // namespace engine
