#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// The screens' root objects, supplied by the boot scene; each screen takes its own in OnCreate.
class UIPool final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;

  engine::Ref<engine::GameObject> m_loginUI;
  engine::Ref<engine::GameObject> m_loadingUI;
  engine::Ref<engine::GameObject> m_levelUI;
  engine::Ref<engine::GameObject> m_winUI;
  engine::Ref<engine::GameObject> m_matchUI;
  engine::Ref<engine::GameObject> m_failUI;
};
