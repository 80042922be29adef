// Feeds arbitrary bytes to the JSON document loaders: as a template, as a scene, as a designer
// settings asset of every field kind, as an animator controller and as a material, both straight
// from memory and through the resource cache (the input is also a resource file, so a document
// can include or reference itself). Besides the sanitizers it checks what the loaders promise of
// damaged data: a failure is one error line naming the file and leaves nothing behind, a success
// holds only finite numbers, unit rotations and references into the document it came from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/AnimatorController.h"
#include "engine/app/Engine.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/DocumentLoader.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/serialize/JsonDocument.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

int g_liveProbes = 0;

// Counts probes alive, copies included: a failed load must keep none.
struct LiveCount {
  LiveCount() { ++g_liveProbes; }
  LiveCount(const LiveCount&) { ++g_liveProbes; }
  ~LiveCount() { --g_liveProbes; }
};

struct Stage {
  float gain = 1.0f;
  std::int32_t level = 0;
  std::vector<std::int32_t> steps;
  glm::quat turn{1, 0, 0, 0};
  void Describe(engine::FieldVisitor& v) {
    v("gain", gain);
    v("level", level);
    v("steps", steps);
    v("turn", turn);
  }
};

enum class Mood { Calm = 0, Angry = 2 };

// Every kind of designer field, so that each reader of the loader is reachable.
template <class Self>
struct AllFields {
  bool flag = false;
  std::int32_t count = 0;
  std::int64_t big = 0;
  float speed = 0.0f;
  double ratio = 0.0;
  std::string label;
  glm::vec2 size{0.0f};
  glm::vec3 offset{0.0f};
  glm::vec4 rect{0.0f};
  glm::quat turn{1, 0, 0, 0};
  engine::Color tint;
  engine::Ref<engine::GameObject> target;
  engine::Ref<Self> peer;
  std::vector<engine::Ref<engine::GameObject>> targets;
  engine::AssetRef<engine::TextAsset> notes;
  engine::AssetRef<engine::Material> material;
  engine::AssetRef<engine::AnimatorController> controller;
  Stage stage;
  std::vector<Stage> stages;
  std::vector<std::vector<float>> grid;
  std::vector<engine::Color> palette;
  engine::AnimationCurve curve;
  Mood mood = Mood::Calm;

  void DescribeAll(engine::FieldVisitor& v) {
    v("m_flag", flag);
    v("m_count", count);
    v("m_big", big);
    v("m_speed", speed);
    v("m_ratio", ratio);
    v("m_label", label);
    v("m_size", size);
    v("m_offset", offset);
    v("m_rect", rect);
    v("m_turn", turn);
    v("m_tint", tint);
    v("m_target", target);
    v("m_peer", peer);
    v("m_targets", targets);
    v("m_notes", notes);
    v("m_material", material);
    v("m_controller", controller);
    v("m_stage", stage);
    v("m_stages", stages);
    v("m_grid", grid);
    v("m_palette", palette);
    v("m_curve", curve);
    v("m_mood", mood);
  }
};

class FuzzProbe : public engine::Component, public AllFields<FuzzProbe> {
 public:
  void Describe(engine::FieldVisitor& v) override { DescribeAll(v); }
  LiveCount live;
};

class FuzzSettings : public engine::DataAsset, public AllFields<FuzzSettings> {
 public:
  void Describe(engine::FieldVisitor& v) override { DescribeAll(v); }
  static const engine::AssetType& StaticAssetType() { return engine::DataAssetType<FuzzSettings>("FuzzSettings"); }
  LiveCount live;
};

bool Finite(float x) { return std::isfinite(x); }
bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const engine::Color& c) { return Finite(c.r) && Finite(c.g) && Finite(c.b) && Finite(c.a); }

void RequireUnit(const glm::quat& q) {
  Require(Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w));
  Require(std::abs(glm::length(q) - 1.0f) < 1e-3f);
}

template <class Self>
void CheckValues(const AllFields<Self>& f) {
  Require(Finite(f.speed) && std::isfinite(f.ratio) && Finite(glm::vec3(f.offset)) && Finite(f.tint));
  Require(Finite(f.size.x) && Finite(f.size.y) && Finite(f.rect.x) && Finite(f.rect.w));
  RequireUnit(f.turn);
  RequireUnit(f.stage.turn);
  for (const Stage& s : f.stages) {
    Require(Finite(s.gain));
    RequireUnit(s.turn);
  }
  for (const auto& row : f.grid)
    for (float x : row) Require(Finite(x));
  for (const engine::Color& c : f.palette) Require(Finite(c));
  const auto& keys = f.curve.Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Require(Finite(keys[i].time) && Finite(keys[i].value) && Finite(keys[i].inTangent) && Finite(keys[i].outTangent));
    Require(i == 0 || keys[i - 1].time <= keys[i].time);
  }
  // A reference to an asset always carries the asset it names.
  Require(f.notes.Path().empty() == !f.notes);
  Require(f.material.Path().empty() == !f.material);
  Require(f.controller.Path().empty() == !f.controller);
  if (f.controller) Require(f.controller->IsCompiled());
}

// Every object, component and probe of a built tree; the references of a successful load point
// only into the trees built from the same document.
struct Built {
  std::set<const engine::Object*> objects;
  std::vector<const FuzzProbe*> probes;

  void Add(const engine::GameObject& root) {
    root.ForEachInTree([&](const engine::GameObject& object) {
      objects.insert(&object);
      Require(object.GetLayer() >= 0 && object.GetLayer() <= 31);
      const engine::Transform& t = object.GetTransform();
      Require(Finite(t.LocalPosition()) && Finite(t.LocalScale()));
      RequireUnit(t.LocalRotation());
      for (const auto& component : object.Components()) {
        objects.insert(component.get());
        if (const auto* probe = dynamic_cast<const FuzzProbe*>(component.get())) probes.push_back(probe);
      }
    });
  }

  void Check() const {
    for (const FuzzProbe* probe : probes) {
      CheckValues(*probe);
      Require(probe->target == nullptr || objects.count(probe->target.Get()));
      Require(probe->peer == nullptr || objects.count(probe->peer.Get()));
      for (const auto& target : probe->targets) Require(target == nullptr || objects.count(target.Get()));
    }
  }
};

std::filesystem::path g_root;       // a resource root of the fuzzer's own, searched first
std::string g_inputFile;            // the input as a resource file, "Fuzz/Input"
constexpr const char* kInputPath = "Fuzz/Input";

// One line that starts with the file: no line break nor any other C0 control character,
// whatever names the document holds.
void RequireFailureLine(const std::string& error, const std::string& file) {
  Require(error.size() > file.size() && StartsWith(error, file));
  for (const char c : error) Require(static_cast<unsigned char>(c) >= 0x20);
}

void CheckTemplate(const engine::JsonDocument& document) {
  std::string error;
  std::unique_ptr<engine::GameObject> root = engine::DocumentLoader::BuildTemplate(document, g_inputFile, error);
  if (!root) {
    RequireFailureLine(error, g_inputFile);
    return;
  }
  Built built;
  built.Add(*root);
  built.Check();
}

void CheckScene(const engine::JsonDocument& document) {
  std::string error;
  std::vector<std::unique_ptr<engine::GameObject>> roots;
  if (!engine::DocumentLoader::BuildScene(document, g_inputFile, roots, error)) {
    RequireFailureLine(error, g_inputFile);
    Require(roots.empty());
    return;
  }
  Built built;
  for (const auto& root : roots) {
    Require(root != nullptr);
    built.Add(*root);
  }
  built.Check();
}

// A data asset type's own build, as the resource cache calls it after the type's parse.
template <class T, class Check>
void CheckAsset(const std::shared_ptr<void>& parsed, Check check) {
  std::string error;
  std::shared_ptr<engine::Asset> asset = T::StaticAssetType().build(parsed, g_inputFile, kInputPath, error);
  if (!asset) {
    RequireFailureLine(error, g_inputFile);
    return;
  }
  check(static_cast<const T&>(*asset));
}

void CheckController(const engine::AnimatorController& controller) {
  Require(controller.IsCompiled());
  const int states = static_cast<int>(controller.m_states.size());
  Require(controller.DefaultStateIndex() >= 0 && controller.DefaultStateIndex() < states);
  for (int s = 0; s < states; ++s) {
    Require(controller.m_states[s].m_length > 0.0f && Finite(controller.m_states[s].m_length));
    for (int i : controller.TransitionsFrom(s)) {
      Require(i >= 0 && i < static_cast<int>(controller.m_transitions.size()));
      const auto& transition = controller.m_transitions[i];
      Require(transition.toIndex >= 0 && transition.toIndex < states);
      Require(transition.fromIndex == -1 || transition.fromIndex == s);
      for (const auto& condition : transition.m_conditions)
        Require(condition.parameterIndex >= 0 &&
                condition.parameterIndex < static_cast<int>(controller.m_parameters.size()));
    }
  }
}

// Through the cache, by path: whatever the document includes or names, the load ends and a
// failure is cached nowhere.
template <class T>
void CheckCachedLoad() {
  std::string error;
  auto& resources = engine::Resources::Current();
  std::shared_ptr<engine::Asset> asset = resources.LoadNow(T::StaticAssetType(), kInputPath, error);
  if (!asset) {
    Require(!error.empty());
    Require(!resources.IsCached(T::StaticAssetType(), kInputPath));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Damaged documents log an error line each; the lines are not what is tested here.
  engine::Log::SetLevel(engine::LogLevel::Off);
  // Lives for the whole run; its constructor registers the engine's own component types.
  static engine::Engine* const theEngine = new engine::Engine();
  (void)theEngine;
  engine::ComponentRegistry::Register<FuzzProbe>("FuzzProbe");

  // Memory-backed, since the input is written as a file at every run.
  char folder[] = "/dev/shm/bikerace-docfuzz-XXXXXX";
  Require(::mkdtemp(folder) != nullptr);
  g_root = folder;
  std::filesystem::create_directories(g_root / "Fuzz");
  g_inputFile = (g_root / (std::string(kInputPath) + ".json")).string();
  engine::ResourceRoots::Prepend(g_root);
  // The shipped documents stay loaded, so that including them costs a copy, not a parse, and
  // the cache check below sees only what this input loaded.
  static std::vector<std::shared_ptr<engine::Asset>> shipped;
  for (const auto& root : engine::ResourceRoots::All()) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->path().extension() != ".json") continue;
      std::string path = std::filesystem::relative(it->path(), root).replace_extension().string();
      std::string error;
      const engine::AssetType& type = path.rfind("Animators/", 0) == 0
                                          ? engine::AnimatorController::StaticAssetType()
                                          : engine::ObjectTemplate::StaticAssetType();
      if (path.rfind("Prefab/", 0) != 0 && path.rfind("Animators/", 0) != 0) continue;
      if (auto asset = engine::Resources::Current().LoadNow(type, path, error)) shipped.push_back(std::move(asset));
    }
  }
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  {
    std::ofstream out(g_inputFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // Every JSON asset kind parses alike; the document is parsed once and handed to each build.
  std::string error;
  std::shared_ptr<void> parsed = FuzzSettings::StaticAssetType().parse(bytes, g_inputFile, error);
  if (!parsed) {
    RequireFailureLine(error, g_inputFile);
  } else {
    const auto& document = *std::static_pointer_cast<engine::JsonDocument>(parsed);
    CheckTemplate(document);
    CheckScene(document);
    CheckAsset<FuzzSettings>(parsed, [](const FuzzSettings& settings) { CheckValues(settings); });
    CheckAsset<engine::AnimatorController>(parsed, CheckController);
    CheckAsset<engine::Material>(parsed, [](const engine::Material& material) { Require(Finite(material.GetColor())); });
  }
  // Once through the cache by path, where the document can include itself; its fields can name
  // it as a material or a controller too.
  CheckCachedLoad<engine::ObjectTemplate>();

  // Nothing of this input outlives it: the next input starts from the shipped resources alone.
  engine::Resources::UnloadUnusedAssets();
  Require(g_liveProbes == 0);
  Require(!engine::Resources::Current().IsCached(engine::ObjectTemplate::StaticAssetType(), kInputPath));
  return 0;
}
