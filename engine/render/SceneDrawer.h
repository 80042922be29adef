#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/geometry/Bounds.h"
#include "engine/render/BillboardBatch.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/LabelDeclutter.h"

namespace engine {

class Camera;
class DirectionalLight;
class DrawLists;
class GameObject;
class GlyphAtlasSet;
class MeshRenderer;
class ParticleSystem;
class TextLabel3D;
class Transform;
struct DrawRecord;
struct Mesh;
struct RenderStats;

// The light of the 3D view when the scene has no DirectionalLight: one directional light and
// distance fog toward the sky colour.
struct SceneLighting {
  glm::vec3 direction{-0.35f, -1.0f, 0.45f};  // where the light travels, world space
  Color light{1.0f, 0.97f, 0.9f, 1.0f};
  Color ambient{0.42f, 0.45f, 0.52f, 1.0f};
  float fogStartFraction = 0.35f;             // of the camera's far plane
  float fogEndFraction = 1.0f;
};

// The 3D view of the main camera: every active, enabled MeshRenderer whose world bounds meet
// the view (the rest cost one box test each), lit colour materials, the camera's sky colour,
// fog, place labels facing the camera and the particles of the enabled effects. What it draws
// comes from the engine's draw lists and particle system, never from a walk over the objects.
// Objects (the camera and labels included) that moved during the last fixed step are drawn
// between their last two fixed-step poses. It only reads the scene: particles are simulated in
// the frame's own phase, headless too.
class SceneDrawer {
 public:
  explicit SceneDrawer(GlyphAtlasSet& glyphs);
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;
  ~SceneDrawer();

  // After each fixed step: the poses of what the step moved.
  void RecordFixedStep(const DrawLists& lists);
  void Draw(const DrawLists& lists, const ParticleSystem& particles, int width, int height, float interpolation,
            RenderStats& stats);

  // Draws a speck of each kind of camera-facing quad (a particle, a label's glyph) with the
  // states they are drawn with. A software GL compiles a variant of its shaders for each texture
  // format and state they meet, allocating as it does: the first particles of a race would pay for
  // it mid-race. Call before a frame's drawing clears what this left.
  void WarmUp();
  void SetLighting(const SceneLighting& lighting) { m_lighting = lighting; }
  const SceneLighting& Lighting() const { return m_lighting; }
  // Where the last frame's labels were drawn on screen, in pixels from the bottom-left: those
  // crowded out by a nearer one are not among them.
  const std::vector<LabelDeclutter::Box>& LabelBoxes() const { return m_declutter.ShownBoxes(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> mesh;
    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int ibo = 0;
    int indexCount = 0;
    Bounds localBounds;  // kept, as the mesh would count its vertices again for every ask
    // The upload of the mesh's coarser variant, drawn instead below that bounding radius on screen.
    const GpuMesh* coarser = nullptr;
    float coarserBelowPixels = 0.0f;
    std::vector<const GpuMesh*> facing;  // the uploads of the mesh's box faces by camera region
    // The depth of this frame's nearest opaque item of the mesh, where its run is drawn.
    mutable std::int64_t runFrame = -1;
    mutable float runDepth = 0.0f;
  };
  // The pose of one renderer's object at the last two fixed steps that moved it.
  struct Pose {
    glm::vec3 previousPosition{0.0f};
    glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t version = 0;  // the transform's version when recorded
    std::int64_t step = -1;     // the fixed step that last moved it
    std::int64_t lastSeenFrame = 0;
  };
  struct Instance {
    float model[16];
    float normal[9];
    float color[4];
  };
  struct Item {
    const MeshRenderer* renderer;
    const GpuMesh* mesh;
    glm::mat4 model;
    Color color;
    float depth;     // along the view: opaque ones near to far, see-through ones back to front
    float runDepth;  // the depth of the nearest item of the same mesh
  };

  const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
  // The renderer's record, emptied when another drawer filled it.
  DrawRecord& RecordOf(const MeshRenderer& renderer) const;
  const GpuMesh* MeshOf(const MeshRenderer& renderer, DrawRecord& record);
  void RecordPose(const GameObject& object);
  void RecordPose(DrawRecord& record, const Transform& transform);
  // Where to draw an object: between its last two fixed-step poses when the last step moved it
  // and nothing has since, else where it is. True when interpolated.
  bool VisualPose(const GameObject& object, float interpolation, glm::vec3& position, glm::quat& rotation);
  // Between the renderer's last two fixed-step poses when the last step moved it and nothing has
  // since; else false, and its world matrix and box are the record's.
  bool InterpolatedModel(const MeshRenderer& renderer, const DrawRecord& record, float interpolation,
                         glm::mat4& model) const;
  // The bounding radius of the box on screen, in pixels; huge for a box around the camera.
  float PixelRadius(const Bounds& box) const;
  // The upload of the box faces the camera can see, or the mesh itself for other shapes.
  const GpuMesh* FacingCamera(const GpuMesh* mesh, const glm::mat4& model) const;
  // Whether the box's nearest point lies past the fog's end, where the fog covers it wholly.
  bool BeyondFog(const Bounds& box) const;
  void UseMeshProgram();
  void DrawRuns(const std::vector<Item>& items, RenderStats& stats);
  void DrawMeshes(RenderStats& stats);
  void DrawTransparent(RenderStats& stats);
  void EndMeshes();
  void DrawSky(const Color& horizon, const Color& zenith, RenderStats& stats);
  void DrawLabels(const DrawLists& lists, int width, int height, RenderStats& stats);
  void DrawParticles(const ParticleSystem& particles, RenderStats& stats);
  void Forget();

  const std::uint64_t m_id;  // marks the renderers' records this drawer filled
  GlyphAtlasSet& m_glyphs;
  GlProgram m_program;
  GlProgram m_skyProgram;
  unsigned int m_skyVao = 0;
  unsigned int m_skyVbo = 0;
  BillboardBatch m_billboards;
  SceneLighting m_lighting;       // the defaults
  SceneLighting m_frameLighting;  // this frame's: the scene's light over the defaults
  const DirectionalLight* m_light = nullptr;  // this frame's
  std::unordered_map<const Mesh*, GpuMesh> m_meshes;
  std::unordered_map<int, Pose> m_poses;  // of labels and the camera, by object instance id
  std::int64_t m_fixedStep = 0;
  float m_interpolation = 0.0f;
  std::int64_t m_frame = 0;
  // This frame's lists, reused.
  std::vector<Item> m_opaque;
  std::vector<Item> m_transparent;
  std::vector<Instance> m_instances;
  unsigned int m_instanceBuffer = 0;
  GlyphAtlas::Layout m_layout;
  // A label in view this frame, before the declutter decides whether it shows.
  struct OfferedLabel {
    const TextLabel3D* label;
    glm::vec3 center;
    float fade;
    glm::vec2 size;  // world units
  };
  std::vector<OfferedLabel> m_labelsOffered;
  std::vector<const TextLabel3D*> m_labelsShown;  // last frame's, sorted, for the declutter's hold
  LabelDeclutter m_declutter;
  glm::vec3 m_cameraRight{1.0f, 0.0f, 0.0f};
  glm::vec3 m_cameraUp{0.0f, 1.0f, 0.0f};
  glm::vec3 m_cameraForward{0.0f, 0.0f, 1.0f};
  glm::vec3 m_cameraPosition{0.0f};
  glm::mat4 m_viewProjection{1.0f};
  float m_pixelsPerUnitAtOne = 1.0f;  // on screen, of a length one unit in front of the camera
  Color m_fogColor;
  float m_fogStart = 0.0f;
  float m_fogEnd = 1.0f;
};

}  // namespace engine
