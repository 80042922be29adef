#include "engine/render/SceneDrawer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/geometry/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/DrawLists.h"
#include "engine/render/DrawRecord.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlyphAtlasSet.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Diffuse light per vertex (the look has no highlights, so a face lights the same either way),
// the fog per pixel: a software rasteriser's cost is in the pixels.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;  // per instance: the model matrix's columns,
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec3 a_normal0;  // the normal matrix's columns
layout(location = 7) in vec3 a_normal1;
layout(location = 8) in vec3 a_normal2;
layout(location = 9) in vec4 a_color;   // and the material colour
uniform mat4 u_viewProjection;
uniform vec3 u_lightDirection;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;
out vec3 v_fromCamera;
out vec4 v_color;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = normalize(mat3(a_normal0, a_normal1, a_normal2) * a_normal);
  float diffuse = max(dot(n, -u_lightDirection), 0.0);
  v_color = vec4(a_color.rgb * (u_ambient + u_lightColor * diffuse), a_color.a);
  v_fromCamera = world.xyz - u_cameraPosition;
  gl_Position = u_viewProjection * world;
}
)";

constexpr const char* kFragment = R"(
precision mediump float;
in vec3 v_fromCamera;
in vec4 v_color;
uniform vec3 u_fogColor;
uniform vec2 u_fog;  // where it starts, and 1 / its depth
layout(location = 0) out vec4 o_color;
void main() {
  float fog = clamp((length(v_fromCamera) - u_fog.x) * u_fog.y, 0.0, 1.0);
  o_color = vec4(mix(v_color.rgb, u_fogColor, fog), v_color.a);
}
)";

// The sky behind everything: one triangle over the screen whose pixels take the elevation of
// their view ray, horizon colour at and below the horizon, zenith colour straight up.
constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 a_corner;
uniform mat4 u_inverseViewProjection;
out vec3 v_ray;
void main() {
  vec4 near = u_inverseViewProjection * vec4(a_corner, -1.0, 1.0);
  vec4 far = u_inverseViewProjection * vec4(a_corner, 1.0, 1.0);
  v_ray = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(a_corner, 1.0, 1.0);  // on the far plane: only where no mesh was drawn
}
)";

constexpr const char* kSkyFragment = R"(
precision mediump float;
in vec3 v_ray;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
layout(location = 0) out vec4 o_color;
void main() {
  float up = max(normalize(v_ray).y, 0.0);
  o_color = vec4(mix(u_horizon, u_zenith, sqrt(up)), 1.0);
}
)";

constexpr int kLabelPixels = 64;       // atlas size of place labels; they are scaled in the world
constexpr float kCapHeightPerEm = 0.73f;  // DejaVu Sans capital height per em
constexpr int kForgetAfterFrames = 120;  // records of objects not seen for this long are dropped
// Smaller than this on screen, as a bounding radius in pixels, a mesh would cover a pixel at most.
constexpr float kSubpixelRadius = 0.5f;

std::uint64_t NextDrawerId() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

// The planes of the view volume, normals inward, from a view-projection matrix.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
  auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  std::array<glm::vec4, 6> planes{row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (glm::vec4& plane : planes) plane /= glm::length(glm::vec3(plane));
  return planes;
}

bool BoxInView(const std::array<glm::vec4, 6>& planes, const Bounds& box) {
  for (const glm::vec4& plane : planes) {
    // The corner furthest along the plane's normal.
    const glm::vec3 far(plane.x >= 0.0f ? box.max.x : box.min.x, plane.y >= 0.0f ? box.max.y : box.min.y,
                        plane.z >= 0.0f ? box.max.z : box.min.z);
    if (glm::dot(glm::vec3(plane), far) + plane.w < 0.0f) return false;
  }
  return true;
}

bool PointInView(const std::array<glm::vec4, 6>& planes, const glm::vec3& point, float radius) {
  for (const glm::vec4& plane : planes)
    if (glm::dot(glm::vec3(plane), point) + plane.w < -radius) return false;
  return true;
}

// The world seen from the camera: x to the right, y up, looking along +z, as the game's axes
// are; GL's view space looks along -z, so the forward axis is negated (a mirror, hence the
// clockwise front faces below).
glm::mat4 ViewMatrix(const glm::vec3& eye, const glm::vec3& right, const glm::vec3& up, const glm::vec3& forward) {
  glm::mat4 view(1.0f);
  for (int c = 0; c < 3; ++c) {
    view[c][0] = right[c];
    view[c][1] = up[c];
    view[c][2] = -forward[c];
  }
  view[3][0] = -glm::dot(right, eye);
  view[3][1] = -glm::dot(up, eye);
  view[3][2] = glm::dot(forward, eye);
  return view;
}

}  // namespace

SceneDrawer::SceneDrawer(GlyphAtlasSet& glyphs)
    : m_id(NextDrawerId()),
      m_glyphs(glyphs),
      m_program("meshes", kVertex, kFragment),
      m_skyProgram("sky", kSkyVertex, kSkyFragment) {
  glGenBuffers(1, &m_instanceBuffer);
  // One triangle that covers the whole screen.
  const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
  glGenVertexArrays(1, &m_skyVao);
  glGenBuffers(1, &m_skyVbo);
  glBindVertexArray(m_skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_skyVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
}

SceneDrawer::~SceneDrawer() {
  glDeleteBuffers(1, &m_skyVbo);
  glDeleteVertexArrays(1, &m_skyVao);
  glDeleteBuffers(1, &m_instanceBuffer);
  for (auto& [key, mesh] : m_meshes) {
    glDeleteBuffers(1, &mesh.vbo);
    glDeleteBuffers(1, &mesh.ibo);
    glDeleteVertexArrays(1, &mesh.vao);
  }
}

void SceneDrawer::RecordFixedStep(const DrawLists& lists) {
  ++m_fixedStep;
  lists.Renderers().ForEach(
      [&](const MeshRenderer& renderer) { RecordPose(RecordOf(renderer), renderer.GetTransform()); });
  lists.Labels().ForEach([&](const TextLabel3D& label) { RecordPose(label.GetGameObject()); });
  if (Camera* camera = Camera::Main()) RecordPose(camera->GetGameObject());
}

void SceneDrawer::RecordPose(const GameObject& object) {
  const Transform& transform = object.GetTransform();
  auto [it, inserted] = m_poses.try_emplace(object.GetInstanceID());
  Pose& pose = it->second;
  if (!inserted && pose.version == transform.Version()) return;
  const glm::vec3 position = transform.Position();
  const glm::quat rotation = transform.Rotation();
  pose.previousPosition = inserted ? position : pose.position;
  pose.previousRotation = inserted ? rotation : pose.rotation;
  pose.position = position;
  pose.rotation = rotation;
  pose.version = transform.Version();
  pose.step = inserted ? -1 : m_fixedStep;
  pose.lastSeenFrame = m_frame;
}

DrawRecord& SceneDrawer::RecordOf(const MeshRenderer& renderer) const {
  DrawRecord& record = renderer.GetDrawRecord();
  if (record.drawer != m_id) {
    record = DrawRecord{};
    record.drawer = m_id;
  }
  return record;
}

// As RecordPose for an object, on the renderer's own record: most renderers never move, and then
// this is one comparison.
void SceneDrawer::RecordPose(DrawRecord& record, const Transform& transform) {
  if (record.posed && record.poseVersion == transform.Version()) return;
  const glm::vec3 position = transform.Position();
  const glm::quat rotation = transform.Rotation();
  record.previousPosition = record.posed ? record.position : position;
  record.previousRotation = record.posed ? record.rotation : rotation;
  record.position = position;
  record.rotation = rotation;
  record.poseVersion = transform.Version();
  record.poseStep = record.posed ? m_fixedStep : -1;
  record.posed = true;
}

bool SceneDrawer::VisualPose(const GameObject& object, float interpolation, glm::vec3& position, glm::quat& rotation) {
  const Transform& transform = object.GetTransform();
  auto it = m_poses.find(object.GetInstanceID());
  if (it != m_poses.end()) {
    Pose& pose = it->second;
    pose.lastSeenFrame = m_frame;
    // Only what the last fixed step moved, and nothing moved since (by Update, a teleport).
    if (pose.version == transform.Version() && pose.step == m_fixedStep) {
      position = glm::mix(pose.previousPosition, pose.position, interpolation);
      rotation = glm::slerp(pose.previousRotation, pose.rotation, interpolation);
      return true;
    }
  }
  position = transform.Position();
  rotation = transform.Rotation();
  return false;
}

bool SceneDrawer::InterpolatedModel(const MeshRenderer& renderer, const DrawRecord& record, float interpolation,
                                    glm::mat4& model) const {
  const Transform& transform = renderer.GetTransform();
  if (!record.posed || record.poseVersion != transform.Version() || record.poseStep != m_fixedStep) return false;
  const glm::vec3 position = glm::mix(record.previousPosition, record.position, interpolation);
  const glm::quat rotation = glm::slerp(record.previousRotation, record.rotation, interpolation);
  model = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
          glm::scale(glm::mat4(1.0f), transform.LossyScale() * record.meshScale);
  return true;
}

const SceneDrawer::GpuMesh* SceneDrawer::MeshOf(const MeshRenderer& renderer, DrawRecord& record) {
  const std::shared_ptr<const Mesh>& mesh = renderer.GetMesh();
  // By owner, not address: a freed mesh's address may come back as another mesh, and the weak
  // reference keeps the old owner from coming back.
  const bool same = !record.mesh.owner_before(mesh) && !mesh.owner_before(record.mesh);
  if (same && record.gpuMesh && mesh) return static_cast<const GpuMesh*>(record.gpuMesh);
  // A stretched shape is drawn as its unit one, so every size of it shares one instanced call.
  const bool scaled = mesh && mesh->scaledFrom;
  const GpuMesh* gpu = Upload(scaled ? mesh->scaledFrom : mesh);
  record.mesh = mesh;
  record.gpuMesh = gpu;
  record.meshScale = scaled ? mesh->scale : glm::vec3(1.0f);
  record.boxVersion = 0;
  return gpu;
}

const SceneDrawer::GpuMesh* SceneDrawer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  if (!mesh || mesh->indices.empty()) return nullptr;
  auto found = m_meshes.find(mesh.get());
  if (found != m_meshes.end()) {
    if (!found->second.mesh.expired()) return &found->second;
    // A freed mesh's address was reused: drop the stale buffers.
    glDeleteBuffers(1, &found->second.vbo);
    glDeleteBuffers(1, &found->second.ibo);
    glDeleteVertexArrays(1, &found->second.vao);
    m_meshes.erase(found);
  }
  GpuMesh gpu;
  gpu.mesh = mesh;
  std::vector<float> interleaved;
  interleaved.reserve(mesh->positions.size() * 6);
  for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
    const glm::vec3 n = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    interleaved.insert(interleaved.end(), {mesh->positions[i].x, mesh->positions[i].y, mesh->positions[i].z, n.x, n.y, n.z});
  }
  glGenVertexArrays(1, &gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glGenBuffers(1, &gpu.ibo);
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  for (GLuint attribute = 2; attribute <= 9; ++attribute) {
    glEnableVertexAttribArray(attribute);
    glVertexAttribDivisor(attribute, 1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  gpu.indexCount = static_cast<int>(mesh->indices.size());
  gpu.localBounds = mesh->LocalBounds();
  // The variant lives while this mesh does, so its upload outlives this one's.
  gpu.coarser = mesh->coarser ? Upload(mesh->coarser) : nullptr;
  gpu.coarserBelowPixels = mesh->coarserBelowPixels;
  for (const auto& faces : mesh->facing) gpu.facing.push_back(Upload(faces));
  return &m_meshes.emplace(mesh.get(), gpu).first->second;
}

void SceneDrawer::Draw(const DrawLists& lists, const ParticleSystem& particles, int width, int height,
                       float interpolation, RenderStats& stats) {
  ++m_frame;
  m_interpolation = interpolation;
  Camera* camera = Camera::Main();
  const Color sky = camera ? camera->GetSkyColor() : Color{0.0f, 0.0f, 0.0f, 1.0f};  // no camera: black
  glDepthMask(GL_TRUE);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  m_light = lists.Light();
  if (!camera || width <= 0 || height <= 0) {
    Forget();
    return;
  }

  glm::quat eyeRotation;
  VisualPose(camera->GetGameObject(), interpolation, m_cameraPosition, eyeRotation);
  m_cameraRight = glm::normalize(eyeRotation * glm::vec3(1.0f, 0.0f, 0.0f));
  m_cameraUp = glm::normalize(eyeRotation * glm::vec3(0.0f, 1.0f, 0.0f));
  m_cameraForward = glm::normalize(eyeRotation * glm::vec3(0.0f, 0.0f, 1.0f));
  const float nearPlane = std::max(camera->GetNearClipPlane(), 0.001f);
  const float farPlane = std::max(camera->GetFarClipPlane(), nearPlane * 2.0f);
  const float fieldOfView = glm::radians(std::clamp(camera->GetFieldOfView(), 1.0f, 179.0f));
  const glm::mat4 projection = glm::perspective(fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                                nearPlane, farPlane);
  m_pixelsPerUnitAtOne = 0.5f * static_cast<float>(height) / std::tan(0.5f * fieldOfView);
  m_viewProjection = projection * ViewMatrix(m_cameraPosition, m_cameraRight, m_cameraUp, m_cameraForward);
  m_fogColor = sky;
  // The scene's light, if it has one, over the defaults.
  m_frameLighting = m_lighting;
  if (m_light) {
    m_frameLighting.direction = m_light->GetTransform().Forward();
    m_frameLighting.light = m_light->GetColor();
    m_frameLighting.ambient = m_light->GetAmbient();
  }
  if (m_light && m_light->GetFogEnd() > m_light->GetFogStart()) {
    m_fogStart = m_light->GetFogStart();
    m_fogEnd = m_light->GetFogEnd();
  } else {
    m_fogStart = farPlane * m_lighting.fogStartFraction;
    m_fogEnd = farPlane * m_lighting.fogEndFraction;
  }

  // Culling: one box test per renderer against the view volume.
  const auto planes = FrustumPlanes(m_viewProjection);
  m_opaque.clear();
  m_transparent.clear();
  lists.Renderers().ForEach([&](const MeshRenderer& renderer) {
    DrawRecord& record = RecordOf(renderer);
    const GpuMesh* mesh = MeshOf(renderer, record);
    if (!mesh) return;
    glm::mat4 moving;
    Bounds movingBox;
    const glm::mat4* model = &record.model;
    const Bounds* box = &record.box;
    if (InterpolatedModel(renderer, record, interpolation, moving)) {
      movingBox = mesh->localBounds.Transformed(moving);
      model = &moving;
      box = &movingBox;
    } else if (const Transform& transform = renderer.GetTransform(); record.boxVersion != transform.Version()) {
      record.model = glm::scale(transform.LocalToWorldMatrix(), record.meshScale);
      record.box = mesh->localBounds.Transformed(record.model);
      record.boxVersion = transform.Version();
    }
    // Wholly past the fog's end a mesh is drawn in the fog's colour alone, the horizon's: culled,
    // its pixels cost nothing on a software rasteriser.
    // So is one too small to cover more than a pixel. Round shapes that look small are drawn
    // with fewer segments: a software rasteriser's vertex work follows the triangle count.
    const float pixelRadius = BoxInView(planes, *box) && !BeyondFog(*box) ? PixelRadius(*box) : 0.0f;
    if (pixelRadius < kSubpixelRadius) {
      ++stats.meshesCulled;
      return;
    }
    while (mesh->coarser && pixelRadius < mesh->coarserBelowPixels) mesh = mesh->coarser;
    mesh = FacingCamera(mesh, *model);
    const Color color = renderer.GetColor(0);
    const float depth = glm::dot(box->Center() - m_cameraPosition, m_cameraForward);
    (color.a < 1.0f ? m_transparent : m_opaque).push_back(Item{&renderer, mesh, *model, color, depth, depth});
  });
  DrawMeshes(stats);
  if (camera->GetSkyZenithColor().a > 0.0f) DrawSky(sky, camera->GetSkyZenithColor(), stats);
  DrawTransparent(stats);
  m_billboards.Begin(m_viewProjection, m_cameraRight, m_cameraUp, m_cameraPosition, m_fogColor, m_fogStart, m_fogEnd);
  DrawParticles(particles, stats);
  DrawLabels(lists, width, height, stats);
  m_billboards.End();
  stats.drawCalls += m_billboards.DrawCalls();
  Forget();
}

void SceneDrawer::WarmUp() {
  // A speck in the middle of the view, in the order a frame draws them: particles, then labels.
  const glm::vec2 speck(0.001f);
  m_billboards.Begin(glm::mat4(1.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f),
                     Color{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1.0f);
  const Color white{1.0f, 1.0f, 1.0f, 1.0f};
  m_billboards.Add(0, glm::vec3(0.0f), -speck, speck, glm::vec2(0.0f), glm::vec2(1.0f), white);
  if (m_glyphs.HasFont())
    m_billboards.Add(m_glyphs.ForSize(kLabelPixels).Texture(), glm::vec3(0.0f), -speck, speck, glm::vec2(0.0f),
                     glm::vec2(1.0f), white);
  m_billboards.End();
}

void SceneDrawer::DrawSky(const Color& horizon, const Color& zenith, RenderStats& stats) {
  m_skyProgram.Use();
  const glm::mat4 inverse = glm::inverse(m_viewProjection);
  glUniformMatrix4fv(m_skyProgram.Uniform("u_inverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3f(m_skyProgram.Uniform("u_horizon"), horizon.r, horizon.g, horizon.b);
  glUniform3f(m_skyProgram.Uniform("u_zenith"), zenith.r, zenith.g, zenith.b);
  // After the opaque meshes, on the far plane: the depth test leaves out every pixel they cover,
  // so a software rasteriser shades only the sky that shows.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glBindVertexArray(m_skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  ++stats.drawCalls;
}

float SceneDrawer::PixelRadius(const Bounds& box) const {
  const float radius = 0.5f * glm::length(box.max - box.min);
  // From the box's nearest possible depth, so that nothing is drawn smaller than it shows.
  const float depth = glm::dot(box.Center() - m_cameraPosition, m_cameraForward) - radius;
  if (depth <= 1e-3f) return std::numeric_limits<float>::infinity();
  return radius * m_pixelsPerUnitAtOne / depth;
}

const SceneDrawer::GpuMesh* SceneDrawer::FacingCamera(const GpuMesh* mesh, const glm::mat4& model) const {
  if (mesh->facing.size() != 27) return mesh;
  // The camera in the box's own space; a degenerate matrix gives no number and the whole box.
  const glm::vec3 eye = glm::vec3(glm::inverse(model) * glm::vec4(m_cameraPosition, 1.0f));
  int region = 0;
  for (int axis = 2; axis >= 0; --axis)
    region = 3 * region + (eye[axis] < mesh->localBounds.min[axis] ? 0 : eye[axis] > mesh->localBounds.max[axis] ? 2 : 1);
  return mesh->facing[static_cast<std::size_t>(region)];
}

bool SceneDrawer::BeyondFog(const Bounds& box) const {
  if (m_fogEnd <= m_fogStart) return false;
  const glm::vec3 nearest = glm::clamp(m_cameraPosition, box.min, box.max);
  return glm::distance(nearest, m_cameraPosition) > m_fogEnd;
}

void SceneDrawer::UseMeshProgram() {
  m_program.Use();
  glUniformMatrix4fv(m_program.Uniform("u_viewProjection"), 1, GL_FALSE, glm::value_ptr(m_viewProjection));
  const glm::vec3 light = glm::normalize(m_frameLighting.direction);
  glUniform3fv(m_program.Uniform("u_lightDirection"), 1, glm::value_ptr(light));
  const SceneLighting& lit = m_frameLighting;
  glUniform3f(m_program.Uniform("u_lightColor"), lit.light.r, lit.light.g, lit.light.b);
  glUniform3f(m_program.Uniform("u_ambient"), lit.ambient.r, lit.ambient.g, lit.ambient.b);
  glUniform3fv(m_program.Uniform("u_cameraPosition"), 1, glm::value_ptr(m_cameraPosition));
  glUniform3f(m_program.Uniform("u_fogColor"), m_fogColor.r, m_fogColor.g, m_fogColor.b);
  glUniform2f(m_program.Uniform("u_fog"), m_fogStart, 1.0f / std::max(m_fogEnd - m_fogStart, 0.001f));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the view mirrors the right-handed winding of the meshes
}

// One instanced draw per run of items sharing a mesh: per-draw costs dominate a software GL.
void SceneDrawer::DrawRuns(const std::vector<Item>& items, RenderStats& stats) {
  m_instances.clear();
  for (const Item& item : items) {
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    Instance instance;
    std::copy_n(glm::value_ptr(item.model), 16, instance.model);
    std::copy_n(glm::value_ptr(normalMatrix), 9, instance.normal);
    instance.color[0] = item.color.r;
    instance.color[1] = item.color.g;
    instance.color[2] = item.color.b;
    instance.color[3] = item.color.a;
    m_instances.push_back(instance);
  }
  glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_instances.size() * sizeof(Instance)), m_instances.data(),
               GL_STREAM_DRAW);
  for (std::size_t first = 0; first < items.size();) {
    std::size_t last = first + 1;
    while (last < items.size() && items[last].mesh == items[first].mesh) ++last;
    const GpuMesh& mesh = *items[first].mesh;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceBuffer);
    const std::size_t base = first * sizeof(Instance);
    for (int column = 0; column < 4; ++column)
      glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, model) + column * 4 * sizeof(float)));
    for (int column = 0; column < 3; ++column)
      glVertexAttribPointer(6 + column, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + offsetof(Instance, normal) + column * 3 * sizeof(float)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(last - first));
    stats.meshesDrawn += static_cast<int>(last - first);
    stats.trianglesDrawn += mesh.indexCount / 3 * static_cast<int>(last - first);
    ++stats.drawCalls;
    first = last;
  }
}

void SceneDrawer::DrawMeshes(RenderStats& stats) {
  if (m_opaque.empty()) return;
  UseMeshProgram();
  // Near to far, so the depth test spares the rasteriser the pixels of what lies behind: each
  // mesh's run takes the place of its nearest item and holds its items near to far.
  std::sort(m_opaque.begin(), m_opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
  for (Item& item : m_opaque) {
    if (item.mesh->runFrame != m_frame) {
      item.mesh->runFrame = m_frame;
      item.mesh->runDepth = item.depth;
    }
    item.runDepth = item.mesh->runDepth;
  }
  std::sort(m_opaque.begin(), m_opaque.end(), [](const Item& a, const Item& b) {
    if (a.runDepth != b.runDepth) return a.runDepth < b.runDepth;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.depth < b.depth;
  });
  glDisable(GL_BLEND);
  DrawRuns(m_opaque, stats);
  EndMeshes();
}

// See-through ones back to front over the opaque ones and the sky (runs only where neighbours
// share a mesh, so the order holds).
void SceneDrawer::DrawTransparent(RenderStats& stats) {
  if (m_transparent.empty()) return;
  UseMeshProgram();
  std::sort(m_transparent.begin(), m_transparent.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawRuns(m_transparent, stats);
  glDepthMask(GL_TRUE);
  EndMeshes();
}

void SceneDrawer::EndMeshes() {
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void SceneDrawer::DrawLabels(const DrawLists& lists, int width, int height, RenderStats& stats) {
  m_declutter.Clear();
  m_labelsOffered.clear();
  if (lists.Labels().Count() == 0 || !m_glyphs.HasFont()) {
    m_labelsShown.clear();
    return;
  }
  const auto planes = FrustumPlanes(m_viewProjection);
  GlyphAtlas& atlas = m_glyphs.ForSize(kLabelPixels);
  const glm::vec2 viewport(static_cast<float>(width), static_cast<float>(height));
  auto toScreen = [&](const glm::vec3& point) {
    const glm::vec4 clip = m_viewProjection * glm::vec4(point, 1.0f);
    return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * viewport;
  };
  // First where each label would go, so that crowded ones give way to the nearest.
  lists.Labels().ForEach([&](const TextLabel3D& label) {
    if (label.GetText().empty() || label.GetSize() <= 0.0f) return;
    OfferedLabel offered{&label, glm::vec3(0.0f), 1.0f, glm::vec2(0.0f)};
    glm::quat unusedRotation;
    VisualPose(label.GetGameObject(), m_interpolation, offered.center, unusedRotation);
    const float unitsPerPixel = label.GetSize() / (kCapHeightPerEm * static_cast<float>(kLabelPixels));
    atlas.LayOut(label.GetText(), 0.5f, m_layout);
    offered.size = m_layout.size * unitsPerPixel;
    if (!PointInView(planes, offered.center, glm::length(offered.size))) return;
    const float depth = glm::dot(offered.center - m_cameraPosition, m_cameraForward);
    if (depth <= 0.0f) return;
    if (const float nearFade = label.GetNearFade(); nearFade > 0.0f) {
      offered.fade = std::clamp((depth - 0.5f * nearFade) / (0.5f * nearFade), 0.0f, 1.0f);
      if (offered.fade <= 0.0f) return;
    }
    const glm::vec3 halfRight = m_cameraRight * (0.5f * offered.size.x);
    const glm::vec3 halfUp = m_cameraUp * (0.5f * offered.size.y);
    const glm::vec2 corners[] = {toScreen(offered.center - halfRight - halfUp), toScreen(offered.center + halfRight + halfUp)};
    m_declutter.Offer({glm::min(corners[0], corners[1]), glm::max(corners[0], corners[1])}, depth,
                      std::binary_search(m_labelsShown.begin(), m_labelsShown.end(), &label));
    m_labelsOffered.push_back(offered);
  });
  m_declutter.Resolve();
  m_labelsShown.clear();
  for (std::size_t i = 0; i < m_labelsOffered.size(); ++i)
    if (m_declutter.Shown(i)) m_labelsShown.push_back(m_labelsOffered[i].label);
  std::sort(m_labelsShown.begin(), m_labelsShown.end());

  for (std::size_t i = 0; i < m_labelsOffered.size(); ++i) {
    if (!m_declutter.Shown(i)) {
      ++stats.labelsCrowdedOut;
      continue;
    }
    const OfferedLabel& offered = m_labelsOffered[i];
    const TextLabel3D& label = *offered.label;
    const float unitsPerPixel = label.GetSize() / (kCapHeightPerEm * static_cast<float>(kLabelPixels));
    atlas.LayOut(label.GetText(), 0.5f, m_layout);
    // Centred on the object; the shadow first, so the text lies over it.
    const glm::vec2 topLeft(-0.5f * offered.size.x, 0.5f * offered.size.y);
    const unsigned int texture = atlas.Texture();
    auto addGlyphs = [&](glm::vec2 offset, Color color) {
      color.a *= offered.fade;
      for (const GlyphAtlas::PlacedGlyph& glyph : m_layout.glyphs) {
        const glm::vec2 min = topLeft + offset + glyph.min * unitsPerPixel;
        m_billboards.Add(texture, offered.center, min, min + glyph.size * unitsPerPixel, glyph.uvMin, glyph.uvMax, color);
      }
    };
    if (label.GetShadowColor().a > 0.0f) {
      const float shift = 0.07f * label.GetSize();
      addGlyphs(glm::vec2(shift, -shift), label.GetShadowColor());
    }
    addGlyphs(glm::vec2(0.0f), label.GetColor());
    ++stats.labelsDrawn;
  }
}

void SceneDrawer::DrawParticles(const ParticleSystem& particles, RenderStats& stats) {
  // World-space particles as the simulation left them; they fade out over their life.
  particles.Effects().ForEach([&](const ParticleEffect& effect) {
    const float lifetime = std::max(effect.Lifetime(), 0.01f);
    const Color base = effect.GetColor();
    const float half = 0.5f * effect.Size();
    for (const ParticleEffect::Particle& p : effect.Particles()) {
      Color color = base;
      color.a *= 1.0f - p.age / lifetime;
      m_billboards.Add(0, p.position, glm::vec2(-half), glm::vec2(half), glm::vec2(0.0f), glm::vec2(1.0f), color);
      ++stats.particlesDrawn;
    }
  });
}

void SceneDrawer::Forget() {
  if (m_frame % 60 != 0) return;
  std::erase_if(m_poses, [&](const auto& item) { return m_frame - item.second.lastSeenFrame > kForgetAfterFrames; });
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    if (it->second.mesh.expired()) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      glDeleteVertexArrays(1, &it->second.vao);
      it = m_meshes.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
