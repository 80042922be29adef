#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/geometry/ProceduralMesh.h"
#include "engine/geometry/ProceduralMeshCache.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"
#include "tests/render/OffscreenWindow.h"

namespace {

using engine::GameObject;

constexpr float kCameraDistance = 10.0f;

// Moves its object along x by a fixed amount in every fixed step (or every Update).
class Mover : public engine::Component {
 public:
  float perStep = 0.1f;
  bool inFixedStep = true;
  std::vector<float> stepPositions;  // x after each fixed step
  void FixedUpdate() override {
    if (!inFixedStep) return;
    Move();
    stepPositions.push_back(GetTransform().Position().x);
  }
  void Update() override {
    if (!inFixedStep) Move();
  }

 private:
  void Move() { GetTransform().Translate({perStep, 0.0f, 0.0f}); }
};

class SceneDrawingTest : public OffscreenWindow {
 protected:
  void SetUp() override {
    OffscreenWindow::SetUp();
    m_camera = GameObject::Create("Camera");
    m_camera->GetTransform().SetPosition({0.0f, 0.0f, -kCameraDistance});
    m_cameraComponent = m_camera->AddComponent<engine::Camera>();
    m_cameraComponent->SetSkyColor(kSky);
  }
  GameObject* Box(const char* name, glm::vec3 position, engine::Color color, float size = 1.0f) {
    GameObject* box = GameObject::Create(name);
    box->GetTransform().SetPosition(position);
    auto* renderer = box->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Box(glm::vec3(size))));
    renderer->SetMaterials({engine::MaterialSlot::FromColor(color)});
    return box;
  }
  // Where a point at depth kCameraDistance in front of the camera lands, in pixels (60 degrees
  // vertical field of view, x right, y up).
  glm::vec2 Projected(glm::vec3 p) const {
    const float pixelsPerUnit = static_cast<float>(Height()) * 0.5f / ((p.z + kCameraDistance) * std::tan(glm::radians(30.0f)));
    return glm::vec2(static_cast<float>(Width()) * 0.5f + p.x * pixelsPerUnit,
                     static_cast<float>(Height()) * 0.5f + p.y * pixelsPerUnit);
  }
  // A white label one unit tall at the origin.
  engine::TextLabel3D* WhiteLabel(const char* words) {
    auto* text = GameObject::Create("Label")->AddComponent<engine::TextLabel3D>();
    text->SetText(words);
    text->SetSize(1.0f);
    text->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    return text;
  }
  const engine::RenderStats& Stats() { return m_platform->GetRenderer().LastStats(); }

  static constexpr engine::Color kSky{0.2f, 0.4f, 0.8f, 1.0f};
  GameObject* m_camera = nullptr;
  engine::Camera* m_cameraComponent = nullptr;
};

bool Reddish(const Rgba& p) { return p.r > 120 && p.g < 60 && p.b < 60; }

// The left edge of what matches between two rows (from the bottom), in pixels; the frame's
// width when nothing does.
float LeftmostPixel(const engine::Texture& frame, int rowFrom, int rowTo, bool (*match)(const Rgba&)) {
  for (int x = 0; x < frame.Width(); ++x)
    for (int y = rowFrom; y < rowTo; ++y)
      if (match(PixelAt(frame, x, y))) return static_cast<float>(x);
  return static_cast<float>(frame.Width());
}

// A box in front of the camera shows lit in its colour where the camera's axes put it (x to
// the right, y up); boxes behind the camera or beside the view are culled, not drawn; inactive
// objects and disabled renderers are skipped.
TEST_F(SceneDrawingTest, DrawsWhatTheCameraSeesAndCullsTheRest) {
  Box("Seen", {2.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  Box("Behind", {0.0f, 0.0f, -20.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  Box("Beside", {40.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  Box("Inactive", {-2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f})->SetActive(false);
  Box("Disabled", {-2.0f, -2.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f})->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  const engine::Texture frame = DrawFrame();
  EXPECT_EQ(Stats().meshesDrawn, 1);
  EXPECT_EQ(Stats().meshesCulled, 2);

  const glm::vec2 expected = Projected({2.0f, 1.0f, -0.5f});  // the face toward the camera
  const PixelCount red = CountPixels(frame, {{0, 0}, {720, 1280}}, Reddish);
  ASSERT_GT(red.inside, 1000);
  EXPECT_NEAR(red.centroid.x, expected.x, 3.0f);
  EXPECT_NEAR(red.centroid.y, expected.y, 3.0f);
  const Rgba sky = PixelAt(frame, 10, 10);
  EXPECT_NEAR(sky.b, 204, 1);
}

// Drawing follows the renderers as they are disabled, enabled, cloned and destroyed between frames.
TEST_F(SceneDrawingTest, RenderersLeaveAndJoinTheDrawAsTheyAreDisabledEnabledClonedAndDestroyed) {
  GameObject* box = Box("Box", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  auto* renderer = box->GetComponent<engine::MeshRenderer>();
  GameObject* clone = nullptr;
  struct Case {
    const char* what;
    std::function<void()> change;
    int drawn;
  } cases[] = {
      {"standing", [] {}, 1},
      {"disabled", [&] { renderer->SetEnabled(false); }, 0},
      {"enabled again", [&] { renderer->SetEnabled(true); }, 1},
      {"cloned beside it",
       [&] {
         clone = GameObject::Instantiate(*box, {2.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
         // A mesh set in code is not a designer field: the clone takes it the same way.
         clone->GetComponent<engine::MeshRenderer>()->SetMesh(renderer->GetMesh());
       },
       2},
      {"destroyed at once", [&] { GameObject::DestroyImmediate(box); }, 1},
      {"the clone destroyed at the end of the last frame",
       [&] {
         GameObject::Destroy(clone);
         RunFrames(1);
       },
       0},
  };
  for (const Case& c : cases) {
    c.change();
    DrawFrame();
    EXPECT_EQ(Stats().meshesDrawn, c.drawn) << c.what;
    EXPECT_EQ(Stats().meshesCulled, 0) << c.what;
  }
}

// The drawer keeps each renderer's world box and GPU mesh between frames: whatever changes them
// between frames must still show at once.
TEST_F(SceneDrawingTest, AStillRendererIsDrawnAnewWhenItsPlaceOrMeshChanges) {
  GameObject* holder = GameObject::Create("Holder");
  GameObject* box = Box("Box", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  box->GetTransform().SetParent(&holder->GetTransform());
  auto* renderer = box->GetComponent<engine::MeshRenderer>();
  struct Case {
    const char* what;
    std::function<void()> change;
    glm::vec3 front;  // the centre of the face toward the camera
    float size;       // of the box, for the count of its pixels; below 0 when only partly in view
    int culled;
  } cases[] = {
      {"standing", [] {}, {0.0f, 0.0f, -0.5f}, 1.0f, 0},
      {"moved", [&] { box->GetTransform().SetPosition({2.0f, 1.0f, 0.0f}); }, {2.0f, 1.0f, -0.5f}, 1.0f, 0},
      {"moved by its parent", [&] { holder->GetTransform().SetPosition({-3.0f, 0.0f, 0.0f}); }, {-1.0f, 1.0f, -0.5f},
       1.0f, 0},
      {"given a bigger mesh",
       [&] { renderer->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Box(glm::vec3(2.0f)))); },
       {-1.0f, 1.0f, -1.0f}, 2.0f, 0},
      {"moved out of view", [&] { holder->GetTransform().SetPosition({60.0f, 0.0f, 0.0f}); }, {}, 0.0f, 1},
      {"back, with a smaller mesh",
       [&] {
         holder->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
         renderer->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Box(glm::vec3(0.5f))));
       },
       {2.0f, 1.0f, -0.25f}, 0.5f, 0},
      // Shared boxes of every size are one mesh to the drawer, scaled to each.
      {"given a shared box", [&] { renderer->SetMesh(engine::ProceduralMeshCache::Get("Box", glm::vec3(0.8f), 16)); },
       {2.0f, 1.0f, -0.4f}, 0.8f, 0},
      {"given a shared box of another size",
       [&] { renderer->SetMesh(engine::ProceduralMeshCache::Get("Box", glm::vec3(0.6f), 16)); },
       {2.0f, 1.0f, -0.3f}, 0.6f, 0},
      {"just out of view", [&] { holder->GetTransform().SetPosition({4.5f, 0.0f, 0.0f}); }, {}, 0.0f, 1},
      {"given a mesh that reaches into view",
       [&] { renderer->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Box(glm::vec3(14.0f)))); }, {},
       -1.0f, 0},
  };
  for (const Case& c : cases) {
    c.change();
    RunFrames(3);  // two fixed steps and more: the change is no longer drawn as the step's motion
    const engine::Texture frame = DrawFrame();
    EXPECT_EQ(Stats().meshesCulled, c.culled) << c.what;
    const PixelCount red = CountPixels(frame, {{0, 0}, {720, 1280}}, Reddish);
    if (c.culled) {
      EXPECT_EQ(red.inside, 0) << c.what;
      continue;
    }
    if (c.size < 0.0f) {  // only partly in view
      EXPECT_GT(red.inside, 1000) << c.what;
      continue;
    }
    const glm::vec2 expected = Projected(c.front);
    EXPECT_NEAR(red.centroid.x, expected.x, 3.0f) << c.what;
    EXPECT_NEAR(red.centroid.y, expected.y, 3.0f) << c.what;
    const float side = c.size * static_cast<float>(Height()) * 0.5f /
                       ((c.front.z + kCameraDistance) * std::tan(glm::radians(30.0f)));
    EXPECT_NEAR(static_cast<float>(red.inside), side * side, 0.1f * side * side) << c.what;
  }
}

// Boxes of different sizes from the shape cache are drawn in one instanced call, each at its
// own size: the face toward the camera is filled to its edges and no further (a side face may
// show beside it, toward the middle of the view).
TEST_F(SceneDrawingTest, SharedBoxesOfEverySizeAreDrawnInOneCallAtTheirOwnSize) {
  const glm::vec3 sizes[] = {{1.0f, 1.0f, 1.0f}, {2.0f, 0.5f, 1.0f}, {0.5f, 2.0f, 3.0f}};
  const float across[] = {-2.2f, 0.0f, 2.2f};
  for (int i = 0; i < 3; ++i)
    Box("Shared", {across[i], 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f})
        ->GetComponent<engine::MeshRenderer>()
        ->SetMesh(engine::ProceduralMeshCache::Get("Box", sizes[i], 16));
  const engine::Texture frame = DrawFrame();
  EXPECT_EQ(Stats().meshesDrawn, 3);
  // One call per side the camera sees them from (left of, within and right of their span): the
  // size never splits a call.
  EXPECT_EQ(Stats().drawCalls, 3);
  auto red = [&](glm::vec2 min, glm::vec2 size) { return CountPixels(frame, {min, size}, Reddish).inside; };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const glm::vec2 low = Projected({across[i] - 0.5f * sizes[i].x, -0.5f * sizes[i].y, -0.5f * sizes[i].z});
    const glm::vec2 high = Projected({across[i] + 0.5f * sizes[i].x, 0.5f * sizes[i].y, -0.5f * sizes[i].z});
    const glm::vec2 inner = high - low - glm::vec2(6.0f);
    EXPECT_GE(static_cast<float>(red(low + glm::vec2(3.0f), inner)), 0.98f * inner.x * inner.y);
    EXPECT_EQ(red({low.x + 3.0f, high.y + 3.0f}, {inner.x, 6.0f}), 0) << "above";
    EXPECT_EQ(red({low.x + 3.0f, low.y - 9.0f}, {inner.x, 6.0f}), 0) << "below";
    if (across[i] <= 0.0f) {
      EXPECT_EQ(red({low.x - 9.0f, low.y + 3.0f}, {6.0f, inner.y}), 0) << "left";
    }
    if (across[i] >= 0.0f) {
      EXPECT_EQ(red({high.x + 3.0f, low.y + 3.0f}, {6.0f, inner.y}), 0) << "right";
    }
  }
}

// Only what can show is sent down: a box's faces toward the camera, a round shape that looks
// small with fewer segments (near, with all of them), and nothing of a mesh under a pixel.
TEST_F(SceneDrawingTest, SmallAndHiddenTrianglesAreLeftOut) {
  m_cameraComponent->SetFarClipPlane(1000.0f);
  const std::size_t cylinder = engine::ProceduralMeshCache::Get("Cylinder", glm::vec3(1.0f), 16)->TriangleCount();
  const std::size_t fewest = engine::ProceduralMesh::Cylinder(0.5f, 1.0f, 6).TriangleCount();
  struct Case {
    const char* name;
    const char* shape;
    glm::vec3 size;
    glm::vec3 position;
    std::size_t triangles;
    int drawn;
  } cases[] = {
      {"a near cylinder", "Cylinder", glm::vec3(1.0f), {0.0f, 0.0f, 0.0f}, cylinder, 1},
      {"a far cylinder", "Cylinder", glm::vec3(1.0f), {0.0f, 0.0f, 150.0f}, fewest, 1},
      {"a box straight ahead: its front face", "Box", {2.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 2, 1},
      {"a box up and to the side: three faces", "Box", {2.0f, 1.0f, 1.0f}, {3.0f, 3.0f, 0.0f}, 6, 1},
      {"a speck", "Box", glm::vec3(0.01f), {0.0f, 0.0f, 50.0f}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* object = Box(c.name, c.position, {1.0f, 0.0f, 0.0f, 1.0f});
    object->GetComponent<engine::MeshRenderer>()->SetMesh(engine::ProceduralMeshCache::Get(c.shape, c.size, 16));
    const engine::Texture frame = DrawFrame();
    EXPECT_EQ(Stats().meshesDrawn, c.drawn);
    EXPECT_EQ(static_cast<std::size_t>(Stats().trianglesDrawn), c.triangles);
    if (c.drawn) {
      EXPECT_GT(CountPixels(frame, {{0, 0}, {720, 1280}}, Reddish).inside, 0);
    }
    GameObject::DestroyImmediate(object);
  }
}

// Far away a mesh fades into the sky colour; near it keeps its own.
TEST_F(SceneDrawingTest, DistanceFogFadesFarMeshesToTheSky) {
  m_cameraComponent->SetFarClipPlane(100.0f);
  Box("Near", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  GameObject* far = Box("Far", {0.0f, 30.0f, 88.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 10.0f);
  const engine::Texture frame = DrawFrame();
  const Rgba nearPixel = PixelAt(frame, Projected({0.0f, 0.0f, -0.5f}));
  EXPECT_GT(nearPixel.r, 120);
  EXPECT_LT(nearPixel.b, 40);
  const glm::vec3 farFace = far->GetTransform().Position() - glm::vec3(0.0f, 0.0f, 5.0f);
  const Rgba farPixel = PixelAt(frame, Projected(farFace));
  // Fogged at 83 of 100 units: mostly sky blue.
  EXPECT_GT(farPixel.b, 130);
  EXPECT_LT(farPixel.r, 150);
}

// With a zenith colour the sky fades from the horizon colour (at and below the horizon) to the
// zenith colour straight up, by the elevation of each pixel's view ray; the fog keeps the
// horizon colour, so far meshes melt into the horizon.
TEST_F(SceneDrawingTest, TheSkyFadesFromTheHorizonToTheZenithByElevation) {
  const engine::Color zenith{0.0f, 0.0f, 0.2f, 1.0f};
  m_cameraComponent->SetSkyZenithColor(zenith);
  engine::Texture frame = DrawFrame();
  auto expectColour = [](const Rgba& p, float r, float g, float b, const char* where) {
    EXPECT_NEAR(p.r, r * 255.0f, 3.0f) << where;
    EXPECT_NEAR(p.g, g * 255.0f, 3.0f) << where;
    EXPECT_NEAR(p.b, b * 255.0f, 3.0f) << where;
  };
  expectColour(PixelAt(frame, 360, 10), kSky.r, kSky.g, kSky.b, "below the horizon");
  expectColour(PixelAt(frame, 360, Height() / 2 - 2), kSky.r, kSky.g, kSky.b, "at the horizon");
  // The top edge looks 30 degrees up: sqrt(sin 30) of the way to the zenith colour, a little
  // more toward the corners.
  const float t = std::sqrt(0.5f);
  expectColour(PixelAt(frame, 360, Height() - 1), kSky.r + (zenith.r - kSky.r) * t, kSky.g + (zenith.g - kSky.g) * t,
               kSky.b + (zenith.b - kSky.b) * t, "top edge");

  // Looking 60 degrees up puts the zenith at the top edge.
  m_camera->GetTransform().SetEulerAngles({-60.0f, 0.0f, 0.0f});
  frame = DrawFrame();
  expectColour(PixelAt(frame, 360, Height() - 1), zenith.r, zenith.g, zenith.b, "straight up");
}

// The sky lies behind the meshes: an opaque one keeps its colour, a see-through one shows the
// sky's gradient through it (not the clear colour, nor the sky painted over it).
TEST_F(SceneDrawingTest, TheSkyShowsBehindMeshesAndThroughSeeThroughOnes) {
  m_cameraComponent->SetSkyZenithColor({0.0f, 0.0f, 0.2f, 1.0f});
  Box("Opaque", {2.0f, 4.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  Box("SeeThrough", {-2.0f, 4.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.5f});
  const engine::Texture frame = DrawFrame();
  EXPECT_TRUE(Reddish(PixelAt(frame, Projected({2.0f, 4.0f, -0.5f}))));
  const Rgba through = PixelAt(frame, Projected({-2.0f, 4.0f, -0.5f}));
  const Rgba beside = PixelAt(frame, Projected({-3.0f, 4.0f, -0.5f}));  // sky, half a unit past its edge
  ASSERT_LT(beside.b, 160);  // well on its way from the horizon's blue, which is the clear colour
  EXPECT_NEAR(through.b, 0.5f * beside.b, 8.0f);
  EXPECT_GT(through.g, beside.g);
}

// A scene's directional light sets which faces are lit, the ambient colour of the others and
// the fog's range.
TEST_F(SceneDrawingTest, TheScenesDirectionalLightLightsAndFogs) {
  Box("Box", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  GameObject* sun = GameObject::Create("Sun");
  auto* light = sun->AddComponent<engine::DirectionalLight>();
  light->SetColor({0.6f, 0.6f, 0.6f, 1.0f});
  light->SetAmbient({0.2f, 0.2f, 0.2f, 1.0f});
  const glm::vec2 face = Projected({0.0f, 0.0f, -0.5f});
  struct Case {
    float yaw;  // the light travels along +z turned by this
    int red;
  };
  for (const Case& c : {Case{0.0f, 204}, Case{180.0f, 51}, Case{90.0f, 51}}) {
    SCOPED_TRACE(c.yaw);
    sun->GetTransform().SetEulerAngles({0.0f, c.yaw, 0.0f});
    EXPECT_NEAR(PixelAt(DrawFrame(), face).r, c.red, 3);
  }
  // Fogged partly it is drawn; wholly past the fog's end it is culled and the sky shows there.
  const float distance = kCameraDistance - 0.5f;  // to the face toward the camera
  light->SetFog(1.0f, distance + 1.0f);
  const Rgba fogged = PixelAt(DrawFrame(), face);
  EXPECT_EQ(Stats().meshesCulled, 0);
  EXPECT_GT(fogged.b, 10);  // on its way to the fog's blue
  EXPECT_LT(fogged.b, 200);
  light->SetFog(1.0f, distance - 0.1f);
  const engine::Texture hidden = DrawFrame();
  EXPECT_EQ(Stats().meshesCulled, 1);
  EXPECT_EQ(CountPixels(hidden, {{0, 0}, {720, 1280}}, Reddish).inside, 0);
}

// An object moved in fixed steps is drawn between its last two step poses, by the engine's
// interpolation factor; one moved in Update is drawn where it is.
TEST_F(SceneDrawingTest, FixedStepMotionIsInterpolatedBetweenTheLastTwoSteps) {
  GameObject* stepped = Box("Stepped", {-2.4f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
  auto* mover = stepped->AddComponent<Mover>();
  // A label riding on it moves with its drawn pose, not ahead of it.
  GameObject* tag = GameObject::Create("Tag", &stepped->GetTransform());
  tag->GetTransform().SetLocalPosition({0.0f, 1.2f, 0.0f});
  auto* label = tag->AddComponent<engine::TextLabel3D>();
  label->SetText("I");
  label->SetSize(0.3f);
  GameObject* updated = Box("Updated", {-2.4f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
  auto* updateMover = updated->AddComponent<Mover>();
  updateMover->inFixedStep = false;
  updateMover->perStep = 0.04f;

  RunFrames(2);  // the renderer has seen both objects
  int framesBetweenPoses = 0;
  for (int frameIndex = 0; frameIndex < 12; ++frameIndex) {
    SCOPED_TRACE(frameIndex);
    const engine::Texture frame = DrawFrame();
    const auto& steps = mover->stepPositions;
    ASSERT_GE(steps.size(), 2u);
    // Frames of 1/60 s over steps of 1/50 s: some frames run no step and show more of the way.
    const float alpha = static_cast<float>(m_engine.GetClock().fixedAccumulator / m_engine.GetClock().fixedDeltaTime);
    const float expectedX = steps[steps.size() - 2] + (steps.back() - steps[steps.size() - 2]) * alpha;
    if (alpha > 0.2f) ++framesBetweenPoses;
    // The left edge of the front face: left of the centre no side face shows beyond it.
    const float expectedEdge = Projected({expectedX - 0.5f, 2.0f, -0.5f}).x;
    EXPECT_NEAR(LeftmostPixel(frame, 640, 1280, Reddish), expectedEdge, 1.5f);
    const glm::vec2 tagAt = Projected({expectedX, 3.2f, 0.0f});
    const PixelCount tagInk = CountPixels(frame, {{0.0f, tagAt.y - 40.0f}, {720.0f, 80.0f}},
                                          [](const Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    ASSERT_GT(tagInk.inside, 20);
    EXPECT_NEAR(tagInk.centroid.x, tagAt.x, 2.0f);
    const float updatedEdge = Projected(updated->GetTransform().Position() - glm::vec3(0.5f, 0.0f, 0.5f)).x;
    EXPECT_NEAR(LeftmostPixel(frame, 0, 640, [](const Rgba& p) { return p.g > 120 && p.r < 60; }), updatedEdge, 1.5f);
  }
  // The check means something only if some frames fell well between two steps.
  EXPECT_GE(framesBetweenPoses, 3);
}

// Place labels turn to the camera: seen from the side the text still shows, centred on its
// object.
TEST_F(SceneDrawingTest, LabelsFaceTheCameraFromAnySide) {
  WhiteLabel("1st");
  for (float yaw : {0.0f, 90.0f, 180.0f}) {
    SCOPED_TRACE(yaw);
    // The camera circles the label at the same distance, looking at it.
    const glm::quat turn = glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f));
    m_camera->GetTransform().SetPositionAndRotation(turn * glm::vec3(0.0f, 0.0f, -kCameraDistance), turn);
    const engine::Texture frame = DrawFrame();
    EXPECT_EQ(Stats().labelsDrawn, 1);
    const PixelCount ink = CountPixels(frame, {{0, 0}, {720, 1280}}, [](const Rgba& p) { return p.r > 200 && p.g > 200; });
    EXPECT_GT(ink.inside, 300);
    EXPECT_NEAR(ink.centroid.x, 360.0f, 12.0f);
    EXPECT_NEAR(ink.centroid.y, 640.0f, 12.0f);
  }
}

// A label's shadow lies below and right of its text; a label with a near fade is whole beyond
// its fade depth, fainter inside it and gone within half of it.
TEST_F(SceneDrawingTest, LabelsCastTheirShadowAndFadeOutNearTheCamera) {
  engine::TextLabel3D* text = WhiteLabel("2nd");
  text->SetShadowColor({0.0f, 0.0f, 0.0f, 1.0f});
  auto white = [](const Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  auto black = [](const Rgba& p) { return p.r < 30 && p.g < 30 && p.b < 30; };
  const engine::UiRect screen{{0, 0}, {720, 1280}};
  engine::Texture frame = DrawFrame();
  const PixelCount ink = CountPixels(frame, screen, white);
  const PixelCount shadow = CountPixels(frame, screen, black);
  ASSERT_GT(ink.inside, 300);
  ASSERT_GT(shadow.inside, 100) << "the shadow shows where the text does not cover it";
  EXPECT_GT(shadow.centroid.x, ink.centroid.x);
  EXPECT_LT(shadow.centroid.y, ink.centroid.y);

  text->SetShadowColor({0.0f, 0.0f, 0.0f, 0.0f});
  text->SetNearFade(kCameraDistance * 0.8f);  // the label stands beyond it
  EXPECT_NEAR(CountPixels(DrawFrame(), screen, white).inside, ink.inside, ink.inside / 20);
  text->SetNearFade(kCameraDistance * 1.5f);  // two thirds of the way in: a third as strong
  frame = DrawFrame();
  EXPECT_EQ(CountPixels(frame, screen, white).inside, 0) << "faded below white";
  // A third of the way from the sky (51, 102, 204) to white.
  const int faint = CountPixels(frame, screen, [](const Rgba& p) { return p.r > 100 && p.r < 140 && p.g > 135 && p.g < 172; }).inside;
  EXPECT_GT(faint, ink.inside / 3);
  text->SetNearFade(kCameraDistance * 2.5f);  // within half of it
  DrawFrame();
  EXPECT_EQ(Stats().labelsDrawn, 0);
}

// Particles appear while the effect emits and die out after it stops.
TEST_F(SceneDrawingTest, ParticlesLiveWhileTheEffectEmits) {
  GameObject* wind = GameObject::Create("Wind");
  auto* effect = wind->AddComponent<engine::ParticleEffect>();
  effect->Play();
  RunFrames(30);
  const int emitting = Stats().particlesDrawn;
  // 20 per second with a one-second life: about ten after half a second.
  EXPECT_GE(emitting, 8);
  EXPECT_LE(emitting, 12);
  effect->Stop();
  RunFrames(70);
  EXPECT_EQ(Stats().particlesDrawn, 0);
}

}  // namespace
