/*
 * Looks up the role and the label once in Start, then rewrites the label's text after each frame's
 * updates, skipping frames where either is missing.
 */
#include "legacy/RoleStateLabel.h"

#include <cstdio>

#include "engine/scene/GameObject.h"

void RoleStateLabel::Start() {
  m_role = GetGameObject().GetComponentInParent<RoleDefault>();
  m_label = GetGameObject().GetComponent<engine::TextLabel3D>();
}

void RoleStateLabel::LateUpdate() {
  RoleDefault* role = m_role.Get();
  engine::TextLabel3D* label = m_label.Get();
  if (!role || !label) return;
  const engine::Animator* animator = role->GetAnimator();
  char speed[32];
  std::snprintf(speed, sizeof speed, " %.1f", role->CurrentSpeed());
  // Without an animator the state is left empty, so a speed of 7.26 gives the name, then a second
  // line " 7.3".
  label->SetText(role->GetGameObject().GetName() + "\n" + (animator ? animator->GetCurrentStateName() : std::string()) +
                 speed);
}
