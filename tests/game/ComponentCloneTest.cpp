// Every component class the game registers, cloned with every described field away from its
// default: the clone must describe the same values as its original, so a field that cloning
// leaves out shows here.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/AssetRef.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectCloner.h"
#include "engine/serialize/FieldVisitor.h"
#include "game/GameRegistration.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Component;
using engine::GameObject;

// Moves every visited field away from the value it has: bools flip, numbers, strings, vectors,
// rotations and colours change, arrays grow by an element (which is then moved in turn),
// references point at an object or component of `targets`, asset references get a path and an
// asset. Fields it cannot move (a reference no target accepts) are listed in `unmoved`.
class PerturbVisitor final : public engine::FieldVisitor {
 public:
  explicit PerturbVisitor(const GameObject& targets) : m_targets(targets) {}

  void Value(std::string_view, bool& field) override { field = !field; }
  void Value(std::string_view, std::int32_t& field) override { field += 1; }
  void Value(std::string_view, std::int64_t& field) override { field += 3; }
  void Value(std::string_view, float& field) override { field += 1.25f; }
  void Value(std::string_view, double& field) override { field += 2.5; }
  void Value(std::string_view, std::string& field) override { field += "~moved"; }
  void Value(std::string_view, glm::vec2& field) override { field += glm::vec2(0.25f, -0.5f); }
  void Value(std::string_view, glm::vec3& field) override { field += glm::vec3(0.25f, -0.5f, 0.75f); }
  void Value(std::string_view, glm::vec4& field) override { field += glm::vec4(0.25f, -0.5f, 0.75f, 1.0f); }
  void Value(std::string_view, glm::quat& field) override {
    field = glm::normalize(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3))) * field);
  }
  void Value(std::string_view, engine::Color& field) override {
    for (float* channel : {&field.r, &field.g, &field.b, &field.a}) *channel += *channel > 0.5f ? -0.3f : 0.3f;
  }
  void Value(std::string_view name, engine::RefBase& field) override {
    engine::Object* chosen = nullptr;
    if (!field.WantsComponent()) chosen = const_cast<GameObject*>(&m_targets);
    else
      for (const auto& component : m_targets.Components())
        if (field.Accepts(component.get())) {
          chosen = component.get();
          break;
        }
    if (chosen && field.Accepts(chosen) && chosen != field.GetObject()) field.SetObject(chosen);
    else unmoved.emplace_back(name);
  }
  void Value(std::string_view name, engine::AssetRefBase& field) override {
    auto asset = std::make_shared<engine::Asset>();  // never read as its kind: only held and compared
    field.Set("Moved/" + std::string(name), std::move(asset));
  }
  bool BeginObject(std::string_view) override { return true; }
  void EndObject() override {}
  bool BeginArray(std::string_view, std::size_t& size) override {
    size += 1;
    return true;
  }
  void EndArray() override {}

  std::vector<std::string> unmoved;

 private:
  const GameObject& m_targets;
};

// Prints every described value, one line per field. A reference prints as the path of its
// target below `root`, or "elsewhere" when the target is outside that tree; an asset reference
// as its path and the asset's address.
class PrintVisitor final : public engine::FieldVisitor {
 public:
  explicit PrintVisitor(const GameObject& root) : m_root(root) {}

  void Value(std::string_view name, bool& field) override { Field(name) << field; }
  void Value(std::string_view name, std::int32_t& field) override { Field(name) << field; }
  void Value(std::string_view name, std::int64_t& field) override { Field(name) << field; }
  void Value(std::string_view name, float& field) override { Field(name) << field; }
  void Value(std::string_view name, double& field) override { Field(name) << field; }
  void Value(std::string_view name, std::string& field) override { Field(name) << '"' << field << '"'; }
  void Value(std::string_view name, glm::vec2& field) override { Field(name) << field.x << ' ' << field.y; }
  void Value(std::string_view name, glm::vec3& field) override {
    Field(name) << field.x << ' ' << field.y << ' ' << field.z;
  }
  void Value(std::string_view name, glm::vec4& field) override {
    Field(name) << field.x << ' ' << field.y << ' ' << field.z << ' ' << field.w;
  }
  void Value(std::string_view name, glm::quat& field) override {
    Field(name) << field.w << ' ' << field.x << ' ' << field.y << ' ' << field.z;
  }
  void Value(std::string_view name, engine::Color& field) override {
    Field(name) << field.r << ' ' << field.g << ' ' << field.b << ' ' << field.a;
  }
  void Value(std::string_view name, engine::RefBase& field) override {
    std::ostream& out = Field(name);
    engine::Object* target = field.GetObject();
    if (!target) {
      out << "null";
      return;
    }
    auto* component = dynamic_cast<Component*>(target);
    const GameObject* object = component ? &component->GetGameObject() : dynamic_cast<GameObject*>(target);
    std::string path;
    for (const GameObject* at = object; at; at = at->GetParent()) {
      if (at == &m_root) {
        out << "/" << path << (component ? " " + component->GetTypeName() : std::string());
        return;
      }
      path = at->GetName() + (path.empty() ? "" : "/" + path);
    }
    out << "elsewhere";
  }
  void Value(std::string_view name, engine::AssetRefBase& field) override {
    Field(name) << '"' << field.Path() << "\" " << field.GetAsset().get();
  }
  bool BeginObject(std::string_view name) override {
    Field(name) << "{";
    m_prefix.push_back({m_path, false});
    return true;
  }
  void EndObject() override { m_prefix.pop_back(); }
  bool BeginArray(std::string_view name, std::size_t& size) override {
    Field(name) << "[" << size << "]";
    m_prefix.push_back({m_path, true});
    return true;
  }
  void EndArray() override { m_prefix.pop_back(); }

  std::string Text() const { return m_out.str(); }

 private:
  struct Level {
    std::string path;
    bool isArray;
    int nextElement = 0;
  };
  // Starts the line of a field, named by its path (array elements by their index).
  std::ostream& Field(std::string_view name) {
    m_path = m_prefix.empty() ? std::string() : m_prefix.back().path;
    if (!m_prefix.empty() && m_prefix.back().isArray) m_path += "[" + std::to_string(m_prefix.back().nextElement++) + "]";
    else m_path += (m_path.empty() ? "" : ".") + std::string(name);
    return m_out << '\n' << m_path << " = ";
  }

  const GameObject& m_root;
  std::vector<Level> m_prefix;
  std::string m_path;
  std::ostringstream m_out;
};

std::string Print(Component& component, const GameObject& root) {
  PrintVisitor printer(root);
  component.Describe(printer);
  return printer.Text();
}

class ComponentCloneTest : public EngineTest {
 protected:
  ComponentCloneTest() { RegisterGame(); }
};

TEST_F(ComponentCloneTest, EveryRegisteredClassClonesEveryDescribedField) {
  const std::vector<std::string> names = engine::ComponentRegistry::Names();
  ASSERT_GE(names.size(), 40u) << "the game's registration has not run";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Not live, so no lifecycle hook runs: the tree is data only. The targets object holds one
    // component of every registered class, for references to point at.
    GameObject holder("Holder");
    auto targetsOwned = std::make_unique<GameObject>("Targets");
    GameObject& targets = *targetsOwned;
    engine::GameObjectCloner::AdoptChild(holder, std::move(targetsOwned));
    for (const std::string& other : names) ASSERT_NE(targets.AddComponentByType(other), nullptr) << other;
    Component* original = holder.AddComponentByType(name);
    ASSERT_NE(original, nullptr);

    const std::string defaults = Print(*original, holder);
    PerturbVisitor perturb(targets);
    original->Describe(perturb);
    original->SetEnabled(false);
    EXPECT_TRUE(perturb.unmoved.empty()) << "no target for the references " << testing::PrintToString(perturb.unmoved);
    const std::string moved = Print(*original, holder);
    if (!defaults.empty()) {
      EXPECT_NE(moved, defaults) << "the fields did not move:" << moved;
    }

    std::unique_ptr<GameObject> copy = engine::GameObjectCloner::CloneDetached(holder);
    ASSERT_EQ(copy->Components().size(), 1u);
    Component& clone = *copy->Components().front();
    EXPECT_EQ(clone.GetTypeName(), name);
    EXPECT_FALSE(clone.IsEnabled());
    EXPECT_NE(clone.GetInstanceID(), original->GetInstanceID());
    EXPECT_EQ(Print(clone, *copy), moved) << "the clone's fields differ from its original's";
  }
}

}  // namespace
