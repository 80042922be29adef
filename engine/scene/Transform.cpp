/*
 * Stores each object's local pose and derives world values through the parents, which are found
 * through the owner objects. Setters write local values and call MarkDirty, which bumps versions,
 * marks the subtree stale and lists watched transforms; a matrix is rebuilt only when read. World
 * setters convert into the parent's frame first and then take the same path. Repeated writes stop
 * early at m_walked, so reading a version, rebuilding a matrix or starting a watch has to clear
 * that flag on the ancestors as well.
 */
#include "engine/scene/Transform.h"

#include <cassert>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/scene/ChangedTransforms.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace engine {

// Leaves the list even while watches are still counted, so no entry outlives the transform.
Transform::~Transform() {
  if (m_watcher) m_watcher->Remove(*this);
}

void Transform::Watch(ChangedTransforms& changes) {
  assert(!m_watcher || m_watcher == &changes);
  m_watcher = &changes;
  ++m_watchCount;
  ClearWalked();  // watched but not listed: the next change must list it
}

void Transform::Unwatch() {
  assert(m_watchCount > 0);
  if (--m_watchCount > 0) return;
  m_watcher->Remove(*this);
  m_watcher = nullptr;
}

// A slot of 0 or more means it is already listed, so it is added once however often it changes.
void Transform::NoteChanged() {
  if (m_watcher && m_changedSlot < 0) m_watcher->Add(*this);
}

Transform* Transform::GetParent() const { return m_owner->m_parent ? &m_owner->m_parent->m_transform : nullptr; }

int Transform::ChildCount() const { return static_cast<int>(m_owner->m_children.size()); }

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return &m_owner->m_children[index]->m_transform;
}

namespace {
// The object must have a parent or a scene; callers return early when it has neither, since
// GetScene() is dereferenced here.
std::vector<std::unique_ptr<GameObject>>& SiblingList(GameObject& object) {
  if (object.GetParent()) return const_cast<std::vector<std::unique_ptr<GameObject>>&>(object.GetParent()->Children());
  return const_cast<std::vector<std::unique_ptr<GameObject>>&>(object.GetScene()->Roots());
}
}  // namespace

int Transform::GetSiblingIndex() const {
  if (!m_owner->m_parent && !m_owner->GetScene()) return 0;
  auto& siblings = SiblingList(*m_owner);
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == m_owner) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!m_owner->m_parent && !m_owner->GetScene()) return;
  auto& siblings = SiblingList(*m_owner);
  const int from = GetSiblingIndex();
  // The index is the final position, counted after removal: moving A to 2 in A B C D leaves B C D,
  // then gives B C A D. An index of 9 among four siblings becomes 3.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  auto moving = std::move(siblings[from]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + index, std::move(moving));
  if (m_owner->m_live && from != index) World::Current().NoteHierarchyChanged();
}

Transform* Transform::Find(std::string_view path) const {
  GameObject* found = m_owner->Find(path);
  return found ? &found->GetTransform() : nullptr;
}

// A transform counts as a child of itself, which is how SetParent also refuses to put an object
// under itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->GetParent())
    if (t == &ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GameObject* self = m_owner;
  GameObject* newParent = parent ? &parent->GetGameObject() : nullptr;
  if (newParent == self->m_parent) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle

  // Both are read before the links change: the matrix is the pose to keep, and the scene receives
  // the object if it becomes a root.
  const glm::mat4 world = LocalToWorldMatrix();
  Scene* scene = self->GetScene();

  // Take ownership out of the old container.
  std::unique_ptr<GameObject> owned;
  auto& from = self->m_parent ? self->m_parent->m_children : scene->m_roots;
  for (auto it = from.begin(); it != from.end(); ++it) {
    if (it->get() == self) {
      owned = std::move(*it);
      from.erase(it);
      break;
    }
  }
  if (!owned) return;

  if (newParent) {
    newParent->m_children.push_back(std::move(owned));
    self->m_parent = newParent;
    self->m_scene = nullptr;
  } else {
    self->m_parent = nullptr;
    self->m_scene = scene;
    scene->m_roots.push_back(std::move(owned));
  }

  // With the object at world x = 5 and an unrotated, unscaled parent at x = 3, the local x becomes
  // 2. Skew is dropped, so under a rotated parent with uneven scale the pose is only approximated.
  // If decompose fails, the old local values stay.
  if (worldPositionStays) {
    const glm::mat4 parentWorld = newParent ? newParent->m_transform.LocalToWorldMatrix() : glm::mat4(1.0f);
    const glm::mat4 local = glm::inverse(parentWorld) * world;
    glm::vec3 scale, translation, skew;
    glm::vec4 perspective;
    glm::quat rotation;
    if (glm::decompose(local, scale, rotation, translation, skew, perspective)) {
      m_localPosition = translation;
      m_localRotation = glm::normalize(rotation);
      m_localScale = scale;
    }
  }
  // Needed even when the local pose is unchanged, since the parent differs. It also leaves this
  // subtree dirty and listed, as it must be if the new parent has m_walked set.
  MarkDirty();
  if (self->m_live) {
    World::Current().NoteHierarchyChanged();
    self->UpdateActiveInHierarchy(newParent ? newParent->ActiveInHierarchy() : true);
  }
}

// The middle angle comes from an arcsine and stays within 90 degrees either way, so a yaw of 120
// can read back as the equal rotation (180, 60, 180).
glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(m_localRotation)); }

void Transform::SetLocalPosition(const glm::vec3& position) {
  m_localPosition = position;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& rotation) {
  m_localRotation = rotation;
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& scale) {
  m_localScale = scale;
  MarkDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(glm::quat(glm::radians(degrees))); }

// Scale applies first, then rotation, then translation: local x = 1 with scale 2 and position 10
// lands at 12. Testing only this m_dirty is enough, because MarkDirty reaches the descendants and
// so a clean transform has no dirty ancestor.
const glm::mat4& Transform::LocalToWorldMatrix() const {
  if (m_dirty) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    const Transform* parent = GetParent();
    m_localToWorld = parent ? parent->LocalToWorldMatrix() * local : local;
    m_dirty = false;
    m_walked = false;  // the parents' were cleared by their own update above
  }
  return m_localToWorld;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

// Multiplies the rotations up the chain instead of taking them from the matrix, where scale would
// be mixed in.
glm::quat Transform::Rotation() const {
  glm::quat rotation = m_localRotation;
  for (const Transform* p = GetParent(); p; p = p->GetParent()) rotation = p->m_localRotation * rotation;
  return rotation;
}

// Ignores rotations between the levels: a child turned 90 degrees about z under a parent scaled
// (2, 1, 1) still reports (2, 1, 1), although its own y axis is the one stretched.
glm::vec3 Transform::LossyScale() const {
  glm::vec3 scale = m_localScale;
  for (const Transform* p = GetParent(); p; p = p->GetParent()) scale *= p->m_localScale;
  return scale;
}

glm::vec3 Transform::EulerAngles() const { return glm::degrees(glm::eulerAngles(Rotation())); }

// Undoes the parent's scale too: under a parent at x = 10 with scale 2, world x = 14 gives local
// 2.
glm::vec3 Transform::ToLocalPosition(const glm::vec3& position) const {
  const Transform* parent = GetParent();
  return parent ? parent->InverseTransformPoint(position) : position;
}

glm::quat Transform::ToLocalRotation(const glm::quat& rotation) const {
  const Transform* parent = GetParent();
  return parent ? glm::inverse(parent->Rotation()) * rotation : rotation;
}

void Transform::SetPosition(const glm::vec3& position) { SetLocalPosition(ToLocalPosition(position)); }

void Transform::SetRotation(const glm::quat& rotation) { SetLocalRotation(ToLocalRotation(rotation)); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(glm::quat(glm::radians(degrees))); }

// Both conversions depend on the parent alone, so one MarkDirty covers the two writes.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  SetLocalPositionAndRotation(ToLocalPosition(position), ToLocalRotation(rotation));
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  m_localPosition = position;
  m_localRotation = rotation;
  MarkDirty();
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
  const glm::vec3 forward = target - Position();
  // Compares the squared length, so a target closer than 1e-6 leaves the rotation as it was.
  if (glm::dot(forward, forward) < 1e-12f) return;
  const glm::vec3 f = glm::normalize(forward);
  glm::vec3 up = worldUp;
  // An up vector parallel to f gives a zero cross product that cannot be normalized. Looking
  // straight down, f.y is -1, so z becomes the up vector, giving right = +x and up = +z.
  if (glm::length(glm::cross(up, f)) < 1e-6f) up = std::abs(f.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
  const glm::vec3 r = glm::normalize(glm::cross(up, f));
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 basis(r, u, f);  // columns: x = right, y = up, z = forward
  SetRotation(glm::normalize(glm::quat_cast(basis)));
}

void Transform::Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
  return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
  return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}
// Applies rotation only, so unlike TransformPoint it keeps the length and ignores position and
// scale.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return Rotation() * local; }

void Transform::MarkDirty() {
  // A walked subtree is already dirty and listed throughout, and no one has read a version in it
  // since. Readers only compare a version with one they read before, so a second bump shows them
  // nothing the first did not; the cached matrices are already stale, and a dirty transform keeps
  // only dirty descendants.
  if (m_walked) return;
  // Also reached when already dirty, if the version was read since the last walk: after a reading
  // of 7 the next write makes it 8, and further writes leave it at 8 until someone reads again.
  ++m_version;
  m_dirty = true;
  NoteChanged();
  m_walked = true;
  for (auto& child : m_owner->m_children) child->m_transform.MarkDirty();
}

// Goes upwards only. Descendants and siblings keep their flags, so a later walk from above still
// stops at them.
void Transform::ClearWalked() const {
  // Walked transforms make up whole subtrees, so the first ancestor without the flag has none
  // above it either.
  for (const Transform* t = this; t && t->m_walked; t = t->GetParent()) t->m_walked = false;
}

}  // namespace engine
