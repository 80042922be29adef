#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

// A loaded scene: a named set of root objects. Objects marked to survive scene loads live in the
// world's "DontDestroyOnLoad" scene.
class Scene {
 public:
  Scene(World& world, std::string name, int handle);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& GetName() const { return m_name; }
  int GetHandle() const { return m_handle; }
  World& GetWorld() const { return *m_world; }
  bool IsLoaded() const { return m_loaded; }
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return m_roots; }
  std::vector<GameObject*> GetRootGameObjects() const;
  GameObject* FindRoot(const std::string& name) const;

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;

  World* m_world;
  std::string m_name;
  int m_handle;
  bool m_loaded = true;
  std::vector<std::unique_ptr<GameObject>> m_roots;
};

}  // namespace engine
