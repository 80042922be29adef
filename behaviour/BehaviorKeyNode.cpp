/*
 * Turns the held state of one key and the left Shift into a finished state, then runs the action.
 */
#include "behaviour/BehaviorKeyNode.h"

#include "engine/input/Input.h"

bool BehaviorKeyNode::Update() {
  using engine::Input;
  if (Input::GetKey(m_key) && !Input::GetKey(engine::KeyCode::LeftShift)) ChangeState(BehaviorNodeState::Succeed);
  if (Input::GetKey(m_key) && Input::GetKey(engine::KeyCode::LeftShift)) ChangeState(BehaviorNodeState::Failed);
  return Finish();
}
