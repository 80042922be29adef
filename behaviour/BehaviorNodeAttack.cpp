/*
 * Polls A and the left Shift; the two tests exclude each other, so one update sets at most one
 * state.
 */
#include "behaviour/BehaviorNodeAttack.h"

#include "engine/input/Input.h"

bool BehaviorNodeAttack::Update() {
  using engine::Input;
  using engine::KeyCode;
  if (Input::GetKey(KeyCode::A) && !Input::GetKey(KeyCode::LeftShift)) ChangeState(BehaviorNodeState::Succeed);
  if (Input::GetKey(KeyCode::A) && Input::GetKey(KeyCode::LeftShift)) ChangeState(BehaviorNodeState::Failed);
  return Finish();
}
