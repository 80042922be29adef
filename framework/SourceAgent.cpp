/*
 * Hands the channel's audio player to the field visitor by name.
 */
#include "framework/SourceAgent.h"

#include "engine/serialize/FieldVisitor.h"

void SourceAgent::Describe(engine::FieldVisitor& v) { v("m_audioSource", m_audioSource); }
