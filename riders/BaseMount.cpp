/*
 * Names the model and the skins to the engine's field visitor.
 */
#include "riders/BaseMount.h"

#include "engine/serialize/FieldVisitor.h"

void BaseMount::Describe(engine::FieldVisitor& v) {
  v("m_model", m_model);
  v("m_mountSkin", m_mountSkin);
}
