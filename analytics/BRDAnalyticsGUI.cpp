/*
 * Starts the analytics bridge from a scene component and toggles a status panel with F4. Awake
 * makes the bridge's calls in a fixed order, and Update only reads back what they found.
 */
#include "analytics/BRDAnalyticsGUI.h"

#include <map>
#include <string>

#include "analytics/BRDAnalyticsManager.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/Text.h"

void BRDAnalyticsGUI::Describe(engine::FieldVisitor& v) { v("m_panelText", m_panelText); }

void BRDAnalyticsGUI::Awake() {
  // Has to come first: track and trackEvent do not search for services themselves and act only on
  // the flags this call sets.
  BRDAnalyticsManager::Initialize();
  BRDAnalyticsManager::track();
  BRDAnalyticsManager::setDebug(true);
  BRDAnalyticsManager::trackEvent("af_starup", {{"count", "1"}});
  if (m_panelText) m_panelText->GetGameObject().SetActive(false);
}

// The debug panel: what the bridge found, never the configuration's keys or ids.
void BRDAnalyticsGUI::Update() {
  if (!m_panelText || !engine::Input::GetKeyDown(engine::KeyCode::F4)) return;
  m_panelShown = !m_panelShown;
  m_panelText->GetGameObject().SetActive(m_panelShown);
  if (!m_panelShown) return;
  // The text is built only when the panel opens, so it shows the state at that key press.
  const auto& platform = BRDAnalyticsManager::Environment().platform;
  std::string text = "Analytics bridge " + BRDAnalyticsManager::sdkVersion + "\nplatform: ";
  text += !platform ? "desktop" : *platform == BRDPlatformType::Plat_ANDROID ? "Android" : "iOS";
  text += std::string("\nAppsFlyer: ") + (BRDAnalyticsManager::IsAppsFlyerEnable() ? "present" : "absent");
  text += std::string("\nUmeng: ") + (BRDAnalyticsManager::IsUmengEnable() ? "present" : "absent");
  m_panelText->SetText(std::move(text));
}
