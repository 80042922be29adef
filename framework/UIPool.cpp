/*
 * Lists the screen roots for the field visitor, each under its member's name.
 */
#include "framework/UIPool.h"

#include "engine/serialize/FieldVisitor.h"

void UIPool::Describe(engine::FieldVisitor& v) {
  v("m_loginUI", m_loginUI);
  v("m_loadingUI", m_loadingUI);
  v("m_levelUI", m_levelUI);
  v("m_winUI", m_winUI);
  v("m_matchUI", m_matchUI);
  v("m_failUI", m_failUI);
}
