#pragma once

#include "engine/core/Ref.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Component.h"
#include "legacy/RoleDefault.h"

// Shows a legacy role's name, its animator's state and its speed on a 3D label above it, so a
// scene of roles shows what they do. Sits on the label's object, under the role's.
class RoleStateLabel final : public engine::Component {
 public:
  void Start() override;
  void LateUpdate() override;

 private:
  engine::Ref<RoleDefault> m_role;  // the nearest role at or above this object
  engine::Ref<engine::TextLabel3D> m_label;  // on this object
};
