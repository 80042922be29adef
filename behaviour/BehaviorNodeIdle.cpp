/*
 * Waits for I, running the action on every update meanwhile.
 */
#include "behaviour/BehaviorNodeIdle.h"

#include "engine/input/Input.h"

bool BehaviorNodeIdle::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::I)) ChangeState(BehaviorNodeState::Succeed);
  return Finish();
}
