#pragma once

#include <cstdint>
#include <string_view>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class ChangedTransforms;
class GameObject;

// Position, rotation and scale of a scene object relative to its parent. World values are
// derived through the parents and cached until something above or here changes.
class Transform {
 public:
  explicit Transform(GameObject& owner) : m_owner(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform();

  GameObject& GetGameObject() const { return *m_owner; }
  Transform* GetParent() const;
  // Moves this object under `parent` (nullptr: to the root of its scene); with worldPositionStays
  // the world pose is kept, otherwise the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const;
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A descendant by path of child names ("Point/PointBackground"); nullptr when absent.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  const glm::vec3& LocalPosition() const { return m_localPosition; }
  const glm::quat& LocalRotation() const { return m_localRotation; }
  const glm::vec3& LocalScale() const { return m_localScale; }
  glm::vec3 LocalEulerAngles() const;
  void SetLocalPosition(const glm::vec3& position);
  void SetLocalRotation(const glm::quat& rotation);
  void SetLocalScale(const glm::vec3& scale);
  void SetLocalEulerAngles(const glm::vec3& degrees);

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 LossyScale() const;
  glm::vec3 EulerAngles() const;
  void SetPosition(const glm::vec3& position);
  void SetRotation(const glm::quat& rotation);
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
  void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

  glm::vec3 Forward() const;  // +z of the object in world space
  glm::vec3 Up() const;       // +y
  glm::vec3 Right() const;    // +x
  // Turns +z toward `target` with +y as close to `worldUp` as possible.
  void LookAt(const glm::vec3& target, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
  void Translate(const glm::vec3& worldOffset);

  const glm::mat4& LocalToWorldMatrix() const;
  glm::mat4 WorldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& local) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
  glm::vec3 TransformDirection(const glm::vec3& local) const;

  // Differs from any earlier reading whenever the world pose may have changed since (physics and
  // drawing watch it); compare readings for equality only.
  std::uint64_t Version() const {
    if (m_walked) ClearWalked();
    return m_version;
  }

  // Lists this transform on `changes` whenever its world pose or its object's layer changes,
  // until Unwatch has been called as often as Watch; all watchers of one transform share one list.
  void Watch(ChangedTransforms& changes);
  void Unwatch();

 private:
  friend class ChangedTransforms;
  friend class GameObject;
  friend class GameObjectCloner;
  friend class World;
  // A world pose in the parent's frame: what the world setters store.
  glm::vec3 ToLocalPosition(const glm::vec3& position) const;
  glm::quat ToLocalRotation(const glm::quat& rotation) const;
  void MarkDirty();
  void NoteChanged();  // to the watcher: a change that is not a pose change
  void ClearWalked() const;  // here and on the ancestors that have it

  GameObject* m_owner;
  glm::vec3 m_localPosition{0.0f};
  glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 m_localScale{1.0f};
  mutable glm::mat4 m_localToWorld{1.0f};
  mutable bool m_dirty = true;
  std::uint64_t m_version = 1;
  ChangedTransforms* m_watcher = nullptr;
  int m_watchCount = 0;
  int m_changedSlot = -1;  // in the watcher's list, -1 when not listed
  // Left by MarkDirty's walk: this transform is dirty, listed with its watcher if it has one, and
  // its version has not been read since the walk bumped it; so is every descendant (a walk marks
  // whole subtrees, and whatever undoes one of those on a transform clears the flag on it and its
  // ancestors). Another walk here would change nothing anyone can observe, so it stops here.
  mutable bool m_walked = false;
};

}  // namespace engine
