/*
 * Runs the screen shown after a failed race. OnCreate looks up the template and its button, OnOpen
 * attaches the tap handler and OnClose detaches it; a tap hands over to ResultRestart under this
 * screen's name. OnCreate has to come first, or OnOpen has no button to attach to.
 */
#include "screens/FailViewModule.h"

#include "engine/log/Log.h"
#include "framework/GameApp.h"
#include "framework/ViewTools.h"
#include "screens/ResultRestart.h"

namespace {
using ClickHandler = engine::Delegate<void()>;
}

engine::GameObject* FailViewModule::OnCreate() {
  UIPool* pool = GameApp::UI() ? GameApp::UI()->Pool() : nullptr;
  m_gameObject = pool ? pool->m_failUI.Get() : nullptr;
  const auto objects = ViewTools::CollectAllGameObjects(m_gameObject.Get());
  auto found = objects.find("TapToPlay");
  // A missing object and one without a Button both end as null, which is logged; the screen then
  // opens without reacting to taps.
  m_tapToPlayButton = found != objects.end() ? found->second->GetComponent<engine::Button>() : nullptr;
  if (!m_tapToPlayButton) engine::Log::Error("FailViewModule: the screen has no widget \"TapToPlay\"");
  return m_gameObject.Get();
}

void FailViewModule::OnOpen(const std::any&) {
  Unsubscribe();
  if (m_tapToPlayButton)
    m_tapToPlayButton->OnClick().AddListener(ClickHandler::Bind<&FailViewModule::OnClickTapToPlayButton>(this));
}

void FailViewModule::OnClose() { Unsubscribe(); }

void FailViewModule::Unsubscribe() {
  if (m_tapToPlayButton)
    m_tapToPlayButton->OnClick().RemoveListener(ClickHandler::Bind<&FailViewModule::OnClickTapToPlayButton>(this));
}

void FailViewModule::OnClickTapToPlayButton() { ResultRestart::Run(ViewName::FailViewModule); }
