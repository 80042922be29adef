/*
 * Draws one scene with a mesh, a 3D label, particles and a UI panel under the GLSL ES version
 * line, then checks the log, two pixels and the renderer's counts. The fixture sets the line
 * before the window is set up, and the test fills the scene, runs frames and reads one back. The
 * version line is static state, so it must be in place before programs are compiled.
 */
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/geometry/ProceduralMesh.h"
#include "engine/log/LogRecorder.h"
#include "engine/render/Camera.h"
#include "engine/render/GlProgram.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoot.h"
#include "tests/render/OffscreenWindow.h"

namespace {

using engine::GameObject;

// Every shader the renderer has, compiled as GLSL ES 3.00 instead of desktop 3.30, still
// compiles and draws: the bodies keep to what phones accept.
class ShaderDialectTest : public OffscreenWindow {
 protected:
  void SetUp() override {
    engine::GlProgram::SetVersionLine("#version 300 es");
    OffscreenWindow::SetUp();
  }
  void TearDown() override {
    OffscreenWindow::TearDown();
    // The setting outlives the fixture, so without this later tests in the same process would
    // still build their shaders as ES.
    engine::GlProgram::SetVersionLine("#version 330 core");
  }
};

TEST_F(ShaderDialectTest, AllShadersCompileAsGlslEs300) {
  engine::LogRecorder log;
  GameObject* camera = GameObject::Create("Camera");
  camera->GetTransform().SetPosition({0.0f, 0.0f, -6.0f});
  camera->AddComponent<engine::Camera>()->SetSkyColor({0.0f, 0.0f, 0.0f, 1.0f});
  GameObject* box = GameObject::Create("Box");
  auto* renderer = box->AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Box(glm::vec3(1.0f))));
  renderer->SetMaterials({engine::MaterialSlot::FromColor({1.0f, 0.0f, 0.0f, 1.0f})});
  GameObject::Create("Label")->AddComponent<engine::TextLabel3D>()->SetText("ES");
  GameObject::Create("Wind")->AddComponent<engine::ParticleEffect>()->Play();
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<engine::UiRoot>();
  GameObject* panel = GameObject::Create("Panel", &canvas->GetTransform());
  panel->AddComponent<engine::RectWidget>()->SetAnchoredPosition({0.0f, -500.0f});
  panel->AddComponent<engine::Image>()->SetColor({0.0f, 1.0f, 0.0f, 1.0f});

  // At 20 particles a second and 60 frames a second, ten frames give about three particles for the
  // count below.
  RunFrames(10);
  const engine::Texture frame = DrawFrame();
  EXPECT_THAT(log.Texts(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Shader"))));
  // Still on the box: in a 60 degree view its front face, 5.5 units away, reaches about 100 pixels
  // from the centre each way.
  const Rgba boxPixel = PixelAt(frame, 360, 640 - 40);
  EXPECT_GT(boxPixel.r, 100);
  EXPECT_LT(boxPixel.g, 40);
  EXPECT_EQ(PixelAt(frame, 360, 140).g, 255);  // the panel, 500 below the centre
  EXPECT_GT(m_platform->GetRenderer().LastStats().particlesDrawn, 0);
  EXPECT_EQ(m_platform->GetRenderer().LastStats().labelsDrawn, 1);
}

}  // namespace
