/*
 * Builds one scene document with a root object for each listed engine component, loads it through
 * the scene loader and checks that the objects and a few of the components are there. No game
 * registration comes first, so a type name the loader resolves here must have been registered by
 * the engine.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiRoot.h"
#include "tests/support/EngineTest.h"

namespace {

// A program that never registers game components (a tool, a test) still loads documents made of
// the engine's own components: the engine registers every one of them itself.
class EngineComponentsTest : public EngineTest {};

TEST_F(EngineComponentsTest, EveryEngineComponentLoadsWithoutAnyGameRegistration) {
  const std::string types[] = {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                               "CharacterController", "Rigidbody", "Animator", "AudioSource",
                               "MeshRenderer", "ParticleEffect", "TextLabel3D", "Camera",
                               "UiRoot", "RectWidget", "Image", "Text", "Button", "InputField",
                               "TweenScale", "TweenPosition"};
  std::string objects;
  for (const std::string& type : types) {
    if (!objects.empty()) objects += ",";
    // For "Camera" this appends {"name": "Camera", "components": [{"type": "Camera"}]}; naming the
    // object after its type lets the checks below look it up by that type.
    objects += R"({"name": ")" + type + R"(", "components": [{"type": ")" + type + R"("}]})";
  }
  WriteFile("Scenes/Everything.json", R"({"objects": [)" + objects + "]}");

  // The loader is given the bare scene name, without the folder and extension the file was written
  // under.
  engine::Scene* scene = engine::SceneLoader::Current().LoadScene("Everything");
  ASSERT_NE(scene, nullptr);
  for (const std::string& type : types) EXPECT_NE(scene->FindRoot(type), nullptr) << type;
  // Finding a root proves only that the object loaded; these lookups prove that the component was
  // attached with its real C++ type.
  EXPECT_NE(scene->FindRoot("AudioSource")->GetComponent<engine::AudioSource>(), nullptr);
  EXPECT_NE(scene->FindRoot("Rigidbody")->GetComponent<engine::Rigidbody>(), nullptr);
  EXPECT_NE(scene->FindRoot("UiRoot")->GetComponent<engine::UiRoot>(), nullptr);
}

}  // namespace
