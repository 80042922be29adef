/*
 * Polls D and the left Shift; while D is up the state stays unfinished, yet the action still runs.
 */
#include "behaviour/BehaviorNodeDefence.h"

#include "engine/input/Input.h"

bool BehaviorNodeDefence::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKey(KeyCode::D) && !Input::GetKey(KeyCode::LeftShift)) ChangeState(BehaviorNodeState::Succeed);
  if (Input::GetKey(KeyCode::D) && Input::GetKey(KeyCode::LeftShift)) ChangeState(BehaviorNodeState::Failed);
  return Finish();
}
