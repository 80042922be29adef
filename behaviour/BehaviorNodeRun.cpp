/*
 * Runs the action before the callback and leaves the state untouched.
 */
#include "behaviour/BehaviorNodeRun.h"

bool BehaviorNodeRun::Update() {
  const bool ran = Finish();
  if (m_MyActionMKII) m_MyActionMKII();
  return ran;
}
