/*
 * Copies fields by running one describe callback twice, with a tape of typed entries between the
 * passes. The source pass appends to the tape; the target pass reads it back through Next, which
 * checks the type of the entry against the field asking for it. Both passes share the string and
 * asset lists, which entries refer to by index, so those must stay untouched until the target pass
 * ends.
 */
#include "engine/serialize/FieldCopier.h"

#include <cassert>

#include "engine/assets/AssetRef.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Each thread keeps one copier warm; a copy started inside another (a Describe that clones)
// gets a fresh one.
thread_local FieldCopier t_copier;
thread_local bool t_copierBusy = false;

}  // namespace

// A nested copy on the shared copier would clear the outer copy's tape halfway, so it runs on a
// local one.
void FieldCopier::CopyWith(void* from, void* to, void (*describe)(void*, FieldVisitor&)) {
  if (t_copierBusy) {
    FieldCopier nested;
    nested.Run(from, to, describe);
    return;
  }
  t_copierBusy = true;
  t_copier.Run(from, to, describe);
  t_copierBusy = false;
}

void FieldCopier::Run(void* from, void* to, void (*describe)(void*, FieldVisitor&)) {
  m_entries.clear();
  // Only the count goes back to zero; the strings stay so that their buffers can be reused.
  m_stringCount = 0;
  m_recording = true;
  describe(from, *this);
  m_recording = false;
  m_strayed = false;
  m_next = 0;
  describe(to, *this);
  // Next notices a wrong type or a visit too many; entries left over show that the target visited
  // too few.
  if (m_next != m_entries.size()) m_strayed = true;
  if (m_strayed) Log::Error("FieldCopier: the copy's Describe visited other fields than the original's");
  assert(!m_strayed && "Describe must visit the same fields on objects of one class");
  if (m_heldAssets) {  // hold no asset past the copy
    for (auto& asset : m_assets) asset.reset();
    m_heldAssets = false;
  }
}

std::string& FieldCopier::NextString() {
  if (m_stringCount == m_strings.size()) m_strings.emplace_back();
  return m_strings[m_stringCount++];
}

void FieldCopier::Value(std::string_view, std::string& field) {
  if (m_recording) {
    m_entries.emplace_back(StringAt{m_stringCount});
    NextString() = field;  // assignment into a kept string reuses its buffer
  } else if (const StringAt* at = Next<StringAt>()) {
    field = m_strings[at->index];
  }
}

void FieldCopier::Value(std::string_view, RefBase& field) {
  if (m_recording) m_entries.emplace_back(RefTo{field.GetObject()});
  else if (const RefTo* ref = Next<RefTo>()) field.SetObject(ref->target);
}

void FieldCopier::Value(std::string_view, AssetRefBase& field) {
  if (m_recording) {
    const std::size_t index = m_stringCount;
    m_entries.emplace_back(AssetAt{index});
    NextString() = field.Path();
    // An asset shares the index of its path: after one plain string, the first asset lands in slot
    // 1 and slot 0 is skipped.
    if (m_assets.size() <= index) m_assets.resize(index + 1);
    m_assets[index] = field.GetAsset();
    m_heldAssets = true;
  } else if (const AssetAt* at = Next<AssetAt>()) {
    field.Set(m_strings[at->index], m_assets[at->index]);
  }
}

bool FieldCopier::BeginObject(std::string_view) {
  if (m_recording) {
    m_entries.emplace_back(RecordMark{});
    return true;
  }
  return Next<RecordMark>() != nullptr;
}

bool FieldCopier::BeginArray(std::string_view, std::size_t& size) {
  if (m_recording) {
    m_entries.emplace_back(ArraySize{size});
    return true;
  }
  const ArraySize* recorded = Next<ArraySize>();
  if (!recorded) return false;
  size = recorded->size;
  return true;
}

}  // namespace engine
