/*
 * Moves the two halves of a curtain between a closed pose at the centre and an open pose m_moveY
 * above and below it. OnCreate finds the widgets, OnOpen puts the halves where a motion will
 * begin, and Play picks the direction and restarts the clock. From then on OnUpdate feeds Step,
 * which works out positions and alpha from m_time and runs the callback stored for that direction
 * once the duration is reached.
 */
#include "screens/LoadingViewModule.h"

#include <utility>

#include "engine/log/Log.h"
#include "framework/GameApp.h"
#include "framework/ViewTools.h"
#include "screens/Easing.h"

namespace {

// Null both when the name is absent and when the object carries no image; the two helpers below
// skip a null half.
engine::Image* ImageOf(const std::unordered_map<std::string, engine::GameObject*>& objects, const std::string& name) {
  auto found = objects.find(name);
  engine::Image* image = found != objects.end() ? found->second->GetComponent<engine::Image>() : nullptr;
  if (!image) engine::Log::Error("LoadingViewModule: the curtain has no image \"" + name + "\"");
  return image;
}

void PlaceAt(engine::Image* half, const glm::vec3& position) {
  if (half) half->GetTransform().SetLocalPosition(position);
}

void SetAlpha(engine::Image* half, float alpha) {
  if (!half) return;
  engine::Color color = half->GetColor();
  color.a = alpha;
  half->SetColor(color);
}

}  // namespace

engine::GameObject* LoadingViewModule::OnCreate() {
  UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  m_gameObject = pool ? pool->m_loadingUI.Get() : nullptr;
  const auto objects = ViewTools::CollectAllGameObjects(m_gameObject.Get());
  m_upObj = ImageOf(objects, "Up");
  m_downObj = ImageOf(objects, "Down");
  auto label = objects.find("Label");
  m_label = label != objects.end() ? label->second->GetComponent<engine::Text>() : nullptr;
  return m_gameObject.Get();
}

void LoadingViewModule::OnOpen(const std::any& data) {
  m_loadingType = LoadingType::Null;
  LoadingType start = LoadingType::Null;
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so an
  // unsuitable value leaves start at Null and the halves where they are.
  if (const auto* type = std::any_cast<LoadingType>(&data)) start = *type;
  else if (const auto* raw = std::any_cast<int>(&data)) start = static_cast<LoadingType>(*raw);
  else engine::Log::Error("LoadingViewModule: opened without a LoadingType");
  const glm::vec3 centre(0.0f);
  const glm::vec3 up(0.0f, m_moveY, 0.0f);
  if (start == LoadingType::Closed) {
    PlaceAt(m_upObj.Get(), up);
    PlaceAt(m_downObj.Get(), -up);
  } else if (start == LoadingType::Opened) {
    PlaceAt(m_upObj.Get(), centre);
    PlaceAt(m_downObj.Get(), centre);
  }
  m_time = 0.0f;
}

void LoadingViewModule::Play(LoadingType type, std::function<void()> finished, bool isFading) {
  m_isFading = isFading;
  // Null returns before the callback is stored, so finished is dropped and the motion type and
  // clock stay as they were.
  if (type == LoadingType::Null) return;
  (type == LoadingType::Opened ? m_openedAction : m_closedAction) = std::move(finished);
  m_loadingType = type;
  m_time = 0.0f;
  engine::Log::Info(type == LoadingType::Opened ? "Loading curtain: opening" : "Loading curtain: closing");
}

void LoadingViewModule::OnUpdate(float, float unscaledDeltaTime) {
  if (m_loadingType == LoadingType::Opened) Step(unscaledDeltaTime, true);
  else if (m_loadingType == LoadingType::Closed) Step(unscaledDeltaTime, false);
}

void LoadingViewModule::ShowError(const std::string& message) {
  if (!m_label) {
    engine::Log::Error("LoadingViewModule: the curtain has no label to show the error on");
    return;
  }
  m_label->SetText(message);
  m_label->SetFontSize(22);
  m_label->SetColor(engine::Color{1.0f, 0.45f, 0.4f, 1.0f});
}

// With the type at Null, OnUpdate no longer calls Step, so a callback still waiting runs at the
// end of the next motion in its direction unless Play replaces it.
void LoadingViewModule::OnClose() { m_loadingType = LoadingType::Null; }

void LoadingViewModule::Step(float unscaledDeltaTime, bool opening) {
  m_time += unscaledDeltaTime;
  const float t = m_time;
  const glm::vec3 centre(0.0f);
  const glm::vec3 up(0.0f, m_moveY, 0.0f);
  // The vector form clamps its factor: a half never passes its end pose.
  PlaceAt(m_upObj.Get(), Easing::EasingVector3(t, opening ? centre : up, opening ? up : centre, m_duration, EaseType::Linear));
  // Mirrors the upper half. Closing at t = 0.25 of 0.5 puts the halves at y = 350 and y = -350,
  // and a fade then gives alpha 0.75.
  PlaceAt(m_downObj.Get(), Easing::EasingVector3(t, opening ? centre : -up, opening ? -up : centre, m_duration, EaseType::Linear));
  if (m_isFading) {
    // Not clamped: after the end the alpha keeps following the line while the view stays open.
    const float alpha = opening ? Easing::EasingFloat(t, 1.0f, 0.5f, m_duration, EaseType::Linear)
                                : Easing::EasingFloat(t, 0.5f, 1.0f, m_duration, EaseType::Linear);
    SetAlpha(m_upObj.Get(), alpha);
    SetAlpha(m_downObj.Get(), alpha);
  }
  std::function<void()>& slot = opening ? m_openedAction : m_closedAction;
  // True only in the frame that crosses the end: a step from 0.49 to 0.51 logs, while the next
  // frame starts at 0.51 and does not.
  if (m_time >= m_duration && m_time - unscaledDeltaTime < m_duration)
    engine::Log::Info(opening ? "Loading curtain: open" : "Loading curtain: closed");
  if (m_time >= m_duration && slot) {
    // Cleared before it runs: a callback that plays the curtain again keeps its new callback.
    std::function<void()> finished = std::move(slot);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; otherwise
    // the test above could pass again next frame.
    slot = nullptr;
    finished();
  }
}
