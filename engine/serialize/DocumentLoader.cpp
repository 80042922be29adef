/*
 * Turns parsed JSON into detached GameObject trees, for scenes and templates, or into the fields
 * of an asset. BuildObject walks the JSON tree depth first, and JsonReadVisitor hands values to
 * whatever a transform, component or asset describes. References between objects are only noted in
 * Context while building; ResolveRefs sets them once the whole tree exists, because a path may
 * name an object further down the document. Context::Fail throws the first problem as a
 * LoadFailure, which the public functions turn into an error string, dropping the objects built so
 * far. Thread-local state links a template to the one that includes it.
 */
#include "engine/serialize/DocumentLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "engine/assets/AssetRef.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Ref.h"
#include "engine/core/Utf8.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectCloner.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/serialize/JsonDocumentImpl.h"

namespace engine {
namespace {

using nlohmann::json;

// Files of the templates being built right now, outermost first.
thread_local std::vector<std::string> t_templatesInProgress;
// Counts the templates under construction on this thread: with sixteen in progress, a seventeenth
// is refused.
constexpr std::size_t kMaxTemplateNesting = 16;
// Depth counts from 0 at a root, so 255 is the deepest level an object may have.
constexpr int kMaxObjectDepth = 256;
// Depth of the object whose template is being built right now: an included template is built
// inside its includer, so its objects count on from there and the limit holds for the whole
// chain, not per file (sixteen files of 255 levels each would exhaust the stack).
thread_local int t_includeDepth = 0;

// Objects in the tree under `object`, itself included.
std::size_t CountObjects(const GameObject& object) {
  std::size_t count = 1;
  for (const auto& child : object.Children()) count += CountObjects(*child);
  return count;
}

// Levels below `object`, counted with its children last.
int Height(const GameObject& object) {
  // A childless object has height 0, so depth plus height is the depth of the deepest object. A
  // tree of height 5 placed at depth 250 ends at 255 and fits; one of height 6 does not.
  int height = 0;
  for (const auto& child : object.Children()) height = std::max(height, 1 + Height(*child));
  return height;
}

// A type of its own, so that the public functions catch document errors alone and let other
// exceptions, such as a failed allocation, pass through.
struct LoadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A reference waiting for ResolveRefs. The field pointer leads into the object that was described,
// so that memory must stay in place until then. Both paths are copies, because the context has
// moved on to other objects by the time an error may need them.
struct PendingRef {
  RefBase* field;
  std::string target;
  std::string objectPath;
  std::string fieldPath;
};

// Where the loader is, for error lines: file, object path, field.
struct Context {
  std::string file;
  // Empty until an object is entered, and Fail then leaves the object part out of the line.
  std::string objectPath;
  std::vector<PendingRef> pendingRefs;
  // Covers the whole document, cloned template objects included. It stays at or below the limit,
  // which keeps the subtraction in Make from wrapping around.
  std::size_t objectsMade = 0;

  // Counted before the objects are made: includes multiply, and a small set of files can
  // otherwise expand until the machine's memory is gone.
  void Make(std::size_t objects, const std::string& field) {
    // Compares with what is left instead of adding first, so a huge count cannot overflow the sum.
    // With 10 objects left, 10 more pass and 11 fail.
    if (objects > DocumentLoader::kMaxObjects - objectsMade)
      Fail(field, "makes more than " + std::to_string(DocumentLoader::kMaxObjects) + " objects");
    objectsMade += objects;
  }

  // Leaves by exception, so callers need no return path after it. A line reads like: level.json:
  // object "Root/Arm": field "layer": expected an integer from 0 to 31. The finished line is
  // escaped as a whole, since names and keys from the document end up in it.
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    std::string line = file;
    if (!objectPath.empty()) line += ": object \"" + objectPath + "\"";
    if (!field.empty()) line += ": field \"" + field + "\"";
    throw LoadFailure(Utf8::EscapeForLog(line + ": " + problem));
  }
};

std::string TypeNameOf(const json& value) { return value.type_name(); }

// Reads designer fields from a JSON object through a component's (or record's) Describe.
class JsonReadVisitor final : public FieldVisitor {
 public:
  // The frames keep pointers into the JSON, so the document must outlive the visitor. The prefix
  // starts the field paths in errors: "transform" yields "transform.position".
  JsonReadVisitor(Context& context, const json& object, std::string prefix = {}) : m_context(context) {
    m_stack.push_back(Frame{&object, false, 0, {}, std::move(prefix)});
  }

  // Keys present in the JSON that no field took: almost always a designer's typo.
  void CheckAllKeysUsed(const std::set<std::string>& allowed = {}) {
    // Looks at the innermost frame alone, and only makes sense after Describe has asked for its
    // fields. Nested objects get the same check from EndObject. The allowed names are keys the
    // caller deals with itself.
    const Frame& frame = m_stack.back();
    for (const auto& [key, value] : frame.node->items())
      if (!frame.visited.count(key) && !allowed.count(key)) m_context.Fail(FieldPath(key), "unknown field");
  }

  // As in the other overloads, a missing key leaves the field as it was, so defaults and values
  // set beforehand survive. A key of the wrong type is an error.
  void Value(std::string_view name, bool& field) override {
    if (const json* j = Lookup(name)) {
      if (!j->is_boolean()) Mismatch(name, *j, "true or false");
      field = j->get<bool>();
    }
  }
  void Value(std::string_view name, std::int32_t& field) override {
    // Integer has already checked the range, so the narrowing cast loses nothing.
    if (const json* j = Lookup(name)) field = static_cast<std::int32_t>(Integer(name, *j, INT32_MIN, INT32_MAX));
  }
  void Value(std::string_view name, std::int64_t& field) override {
    if (const json* j = Lookup(name)) field = Integer(name, *j, INT64_MIN, INT64_MAX);
  }
  void Value(std::string_view name, float& field) override {
    if (const json* j = Lookup(name)) field = Float(name, Number(name, *j));
  }
  void Value(std::string_view name, double& field) override {
    if (const json* j = Lookup(name)) field = Number(name, *j);
  }
  void Value(std::string_view name, std::string& field) override {
    if (const json* j = Lookup(name)) {
      if (!j->is_string()) Mismatch(name, *j, "a string");
      field = j->get<std::string>();
    }
  }
  void Value(std::string_view name, glm::vec2& field) override {
    // Writes through the address of x, relying on glm keeping the components next to each other in
    // memory.
    if (const json* j = Lookup(name)) ReadVector(name, *j, &field.x, 2, 2);
  }
  void Value(std::string_view name, glm::vec3& field) override {
    if (const json* j = Lookup(name)) ReadVector(name, *j, &field.x, 3, 3);
  }
  void Value(std::string_view name, glm::vec4& field) override {
    if (const json* j = Lookup(name)) ReadVector(name, *j, &field.x, 4, 4);
  }
  void Value(std::string_view name, glm::quat& field) override {
    if (const json* j = Lookup(name)) field = Rotation(name, *j);
  }
  void Value(std::string_view name, Color& field) override {
    const json* j = Lookup(name);
    if (!j) return;
    // Alpha may be omitted and is then opaque: [1, 0.5, 0] gives an alpha of 1.
    float channels[4] = {0, 0, 0, 1};
    const std::size_t n = ReadVector(name, *j, channels, 3, 4);
    field = Color{channels[0], channels[1], channels[2], n == 4 ? channels[3] : 1.0f};
  }
  void Value(std::string_view name, RefBase& field) override {
    const json* j = Lookup(name);
    if (!j) return;
    // Null needs no target, so it clears the field at once; a path has to wait in pendingRefs.
    if (j->is_null()) {
      field.SetObject(nullptr);
      return;
    }
    if (!j->is_string()) Mismatch(name, *j, "an object path (string) or null");
    m_context.pendingRefs.push_back(PendingRef{&field, j->get<std::string>(), m_context.objectPath, FieldPath(name)});
  }
  void Value(std::string_view name, AssetRefBase& field) override {
    const json* j = Lookup(name);
    if (!j) return;
    // Null and a string without characters both mean no asset, and neither starts a load.
    if (j->is_null() || (j->is_string() && j->get<std::string>().empty())) {
      field.Set({}, nullptr);
      return;
    }
    if (!j->is_string()) Mismatch(name, *j, "a resource path (string) or null");
    const std::string path = j->get<std::string>();
    std::string error;
    // Assets load while the document is being read, unlike object references. The field's own type
    // selects what is loaded, and a failed load fails the whole document with the loader's reason
    // in the message.
    auto asset = Resources::Current().LoadNow(field.Type(), path, error);
    if (!asset) m_context.Fail(FieldPath(name), "cannot load " + field.Type().name + " \"" + path + "\": " + error);
    field.Set(path, std::move(asset));
  }

  // A frame is pushed only when this returns true, so EndObject must be called in exactly that
  // case; otherwise it would pop the enclosing frame.
  bool BeginObject(std::string_view name) override {
    const json* j = Lookup(name);
    if (!j) return false;
    if (!j->is_object()) Mismatch(name, *j, "an object");
    // FieldPath runs before the push, so it still builds on the enclosing frame's path.
    m_stack.push_back(Frame{j, false, 0, {}, FieldPath(name)});
    return true;
  }
  void EndObject() override {
    // Must come before the pop, since the check reads the top frame.
    CheckAllKeysUsed();
    m_stack.pop_back();
  }
  // Reports the JSON element count through size, which stays untouched when the key is missing.
  // Until EndArray, lookups ignore names and take the elements in order.
  bool BeginArray(std::string_view name, std::size_t& size) override {
    const json* j = Lookup(name);
    if (!j) return false;
    if (!j->is_array()) Mismatch(name, *j, "an array");
    size = j->size();
    m_stack.push_back(Frame{j, true, 0, {}, FieldPath(name)});
    return true;
  }
  void EndArray() override { m_stack.pop_back(); }

 private:
  // One JSON object or array being read. Arrays use nextIndex to step through their elements;
  // objects use visited to remember which keys were asked for.
  struct Frame {
    const json* node;
    bool isArray;
    std::size_t nextIndex;
    std::set<std::string> visited;
    std::string path;
  };

  std::string FieldPath(std::string_view name) const {
    const Frame& frame = m_stack.back();
    // Lookup has already stepped past the element being read, hence the minus one: after the third
    // element nextIndex is 3 and the path ends in [2]. The zero case covers a call before the
    // first element is taken.
    if (frame.isArray) return frame.path + "[" + std::to_string(frame.nextIndex == 0 ? 0 : frame.nextIndex - 1) + "]";
    if (frame.path.empty()) return std::string(name);
    return frame.path + "." + std::string(name);
  }

  // Has side effects: it advances an array or marks a key as used, so a field should be looked up
  // once. Null means absent, also past the end of an array.
  const json* Lookup(std::string_view name) {
    Frame& frame = m_stack.back();
    if (frame.isArray) {
      if (frame.nextIndex >= frame.node->size()) return nullptr;
      return &(*frame.node)[frame.nextIndex++];
    }
    auto it = frame.node->find(std::string(name));
    if (it == frame.node->end()) return nullptr;
    frame.visited.insert(std::string(name));
    return &*it;
  }

  [[noreturn]] void Mismatch(std::string_view name, const json& j, const std::string& expected) const {
    m_context.Fail(FieldPath(name), "expected " + expected + ", found " + TypeNameOf(j));
  }

  // Accepts integers as well as fractions; integers beyond 2^53 may be rounded by the conversion
  // to double.
  double Number(std::string_view name, const json& j) const {
    if (!j.is_number()) Mismatch(name, j, "a number");
    return j.get<double>();
  }

  // Takes whole numbers in either notation: 3 and 3.0 both give 3, while 3.5 ends in the mismatch
  // error. The limits are inclusive.
  std::int64_t Integer(std::string_view name, const json& j, std::int64_t low, std::int64_t high) const {
    if (j.is_number_integer()) {
      // Must precede the signed read: 18446744073709551615 read as int64 becomes -1 and would pass
      // the range check below.
      if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        m_context.Fail(FieldPath(name), "integer out of range");
      const std::int64_t v = j.get<std::int64_t>();
      if (v < low || v > high) m_context.Fail(FieldPath(name), "integer out of range");
      return v;
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      // INT64_MAX rounds up to 2^63 as a double, which does not convert: compare with high + 1.
      if (std::floor(d) == d && d >= static_cast<double>(low) && d < static_cast<double>(high) + 1.0)
        return static_cast<std::int64_t>(d);
    }
    Mismatch(name, j, "an integer");
  }

  // The buffer must hold maxCount floats. Slots past the array's length keep what the caller put
  // there, and the returned count tells which form the document used.
  std::size_t ReadVector(std::string_view name, const json& j, float* out, std::size_t minCount, std::size_t maxCount) const {
    const std::string expected = "expected an array of " +
                                 (minCount == maxCount ? std::to_string(minCount)
                                                       : std::to_string(minCount) + " to " + std::to_string(maxCount)) +
                                 " numbers, found ";
    if (!j.is_array()) m_context.Fail(FieldPath(name), expected + TypeNameOf(j));
    if (j.size() < minCount || j.size() > maxCount)
      m_context.Fail(FieldPath(name), expected + "an array of " + std::to_string(j.size()));
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number())
        m_context.Fail(FieldPath(name), "expected an array of numbers, found an array holding " + TypeNameOf(j[i]));
      out[i] = Float(name, j[i].get<double>());
    }
    return j.size();
  }

  float Float(std::string_view name, double value) const {
    // Beyond float range the conversion is undefined; a designer typo, not a huge speed.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
      m_context.Fail(FieldPath(name), "number out of range");
    return static_cast<float>(value);
  }

  // Three numbers are Euler angles in degrees, four are a quaternion in x, y, z, w order that need
  // not have unit length: [0, 0, 0, 2] has length 2 and becomes the identity.
  glm::quat Rotation(std::string_view name, const json& j) const {
    float v[4] = {0, 0, 0, 1};
    const std::size_t n = ReadVector(name, j, v, 3, 4);
    if (n == 3) return glm::quat(glm::radians(glm::vec3(v[0], v[1], v[2])));
    // Normalised in double: squared, large components overflow a float (a zero rotation results)
    // and tiny ones vanish (the identity results).
    const double length = std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                                    static_cast<double>(v[2]) * v[2] + static_cast<double>(v[3]) * v[3]);
    // Four zeros have no direction, and dividing by their length would give NaN, so they count as
    // no rotation.
    if (length == 0.0) return glm::quat(1, 0, 0, 0);
    // The constructor takes w first, whereas the document puts it last.
    return glm::quat(static_cast<float>(v[3] / length), static_cast<float>(v[0] / length),
                     static_cast<float>(v[1] / length), static_cast<float>(v[2] / length));
  }

  Context& m_context;
  // The innermost frame is last. The constructor's frame stays at the bottom, so back() is valid
  // as long as begins and ends are paired.
  std::vector<Frame> m_stack;
};

void ReadTransform(Context& context, const json& object, GameObject& target) {
  auto it = object.find("transform");
  if (it == object.end()) return;
  if (!it->is_object()) context.Fail("transform", "expected an object, found " + TypeNameOf(*it));
  struct TransformFields {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
    void Describe(FieldVisitor& v) {
      v("position", position);
      v("rotation", rotation);
      v("scale", scale);
    }
  } fields;
  Transform& t = target.GetTransform();
  // Starts from the object's current values, so omitted keys keep them. If a template scaled its
  // root by 2 and the including object gives only a position, the scale remains 2.
  fields.position = t.LocalPosition();
  fields.rotation = t.LocalRotation();
  fields.scale = t.LocalScale();
  JsonReadVisitor reader(context, *it, "transform");
  fields.Describe(reader);
  // Checked before the setters run, so a misspelt key stops the load with the transform still
  // unchanged.
  reader.CheckAllKeysUsed();
  t.SetLocalPosition(fields.position);
  t.SetLocalRotation(fields.rotation);
  t.SetLocalScale(fields.scale);
}

std::unique_ptr<GameObject> BuildObject(Context& context, const json& object, const std::string& parentPath, int depth);

// Each entry creates a new component, even on an object cloned from a template; an entry does not
// modify a component the template brought along.
void ReadComponents(Context& context, const json& object, GameObject& target) {
  auto it = object.find("components");
  if (it == object.end()) return;
  if (!it->is_array()) context.Fail("components", "expected an array, found " + TypeNameOf(*it));
  for (std::size_t i = 0; i < it->size(); ++i) {
    const json& entry = (*it)[i];
    // Names the entry by position until its type is known; later errors use the type name, as in
    // "Mover.speed".
    const std::string where = "components[" + std::to_string(i) + "]";
    if (!entry.is_object()) context.Fail(where, "expected an object, found " + TypeNameOf(entry));
    auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) context.Fail(where + ".type", "missing component type");
    const std::string typeName = type->get<std::string>();
    const ComponentType* componentType = ComponentRegistry::Find(typeName);
    if (!componentType || !componentType->create) context.Fail(where + ".type", "unknown component type \"" + typeName + "\"");
    // Attached first and described through the returned pointer, so the references noted by
    // Describe point into the component that stays on the object.
    Component* component = GameObjectCloner::Attach(target, componentType->create(), *componentType);
    JsonReadVisitor reader(context, entry, typeName);
    component->Describe(reader);
    // These two keys are read here straight from the entry, so the visitor may not have seen them.
    reader.CheckAllKeysUsed({"type", "enabled"});
    if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
      if (!enabled->is_boolean()) context.Fail(typeName + ".enabled", "expected true or false, found " + TypeNameOf(*enabled));
      component->SetEnabled(enabled->get<bool>());
    }
  }
}

// Roots get no leading slash: "Root", then "Root/Arm". Reference targets are written the same way.
std::string ChildPath(const std::string& parentPath, const std::string& name) {
  return parentPath.empty() ? name : parentPath + "/" + name;
}

// Depth is 0 for a scene's root and continues from the including object for a template's root. The
// object is made or cloned first and the remaining keys are applied on top, so they override what
// a template set.
std::unique_ptr<GameObject> BuildObject(Context& context, const json& object, const std::string& parentPath, int depth) {
  const std::string savedPath = context.objectPath;
  if (!object.is_object()) context.Fail("", "expected an object, found " + TypeNameOf(object));

  // The object's own path first, so that every error below names it.
  std::string name = "GameObject";
  if (auto it = object.find("name"); it != object.end()) {
    if (!it->is_string()) {
      // There is no usable name yet, so a placeholder at least shows under which parent the error
      // lies.
      context.objectPath = ChildPath(parentPath, "(unnamed)");
      context.Fail("name", "expected a string, found " + TypeNameOf(*it));
    }
    name = it->get<std::string>();
  }
  context.objectPath = ChildPath(parentPath, name);
  // Keys are checked before anything is made, so a misspelt one is reported without loading a
  // template first.
  static const std::set<std::string> kKeys = {"name", "active", "layer", "transform", "components", "children", "template"};
  for (const auto& [key, value] : object.items())
    if (!kKeys.count(key)) context.Fail(key, "unknown field");

  std::unique_ptr<GameObject> made;
  if (auto it = object.find("template"); it != object.end()) {
    if (!it->is_string()) context.Fail("template", "expected a resource path (string), found " + TypeNameOf(*it));
    std::string error;
    std::shared_ptr<Asset> asset;
    {
      // Passes the depth to BuildTemplate, which is reached through LoadNow and has no parameter
      // for it. An object at depth 5 has its template's root built at depth 5 and that root's
      // children at 6. The destructor puts the old value back even if loading throws, so an outer
      // include continues with its own depth.
      struct IncludeAt {
        int saved = t_includeDepth;
        explicit IncludeAt(int depth) { t_includeDepth = depth; }
        ~IncludeAt() { t_includeDepth = saved; }
      } includeAt(depth);
      asset = Resources::Current().LoadNow(ObjectTemplate::StaticAssetType(), it->get<std::string>(), error);
    }
    if (!asset) context.Fail("template", "cannot load template \"" + it->get<std::string>() + "\": " + error);
    // The cast relies on LoadNow having been asked for this asset type. The root is only read and
    // cloned, so the overrides below leave the loaded template unchanged.
    const GameObject& templateRoot = static_cast<ObjectTemplate&>(*asset).Root();
    // A template built earlier for a shallower place can still be too deep here.
    if (depth + Height(templateRoot) >= kMaxObjectDepth)
      context.Fail("template", "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // The template counted its objects in a context of its own; this clone is a further set and
    // counts towards the including document.
    context.Make(CountObjects(templateRoot), "template");
    made = GameObjectCloner::CloneDetached(templateRoot);
    // Without a name key the clone keeps the template root's name, and the error path must follow
    // it, since it was built from the default "GameObject".
    if (object.contains("name")) made->SetName(name);
    else context.objectPath = ChildPath(parentPath, made->GetName());
  } else {
    context.Make(1, "");
    made = std::make_unique<GameObject>(name);
  }

  if (auto it = object.find("active"); it != object.end()) {
    if (!it->is_boolean()) context.Fail("active", "expected true or false, found " + TypeNameOf(*it));
    made->SetActive(it->get<bool>());
  }
  if (auto it = object.find("layer"); it != object.end()) {
    // Unlike integer fields read by the visitor, 3.0 is refused here. Unsigned values from 2^63 up
    // turn negative when read as int64, so the lower bound catches them.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 31)
      context.Fail("layer", "expected an integer from 0 to 31");
    made->SetLayer(it->get<int>());
  }
  ReadTransform(context, object, *made);
  ReadComponents(context, object, *made);
  if (auto it = object.find("children"); it != object.end()) {
    if (!it->is_array()) context.Fail("children", "expected an array, found " + TypeNameOf(*it));
    // A damaged file must not exhaust the stack: no designer nests objects this deep.
    if (!it->empty() && depth + 1 >= kMaxObjectDepth)
      context.Fail("children", "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // A copy is needed because the children take it by reference while they rewrite
    // context.objectPath. Passing that member itself would make a template child named "Arm"
    // report "Root/GameObject/Arm" instead of "Root/Arm".
    const std::string myPath = context.objectPath;
    for (const auto& child : *it) GameObjectCloner::AdoptChild(*made, BuildObject(context, child, myPath, depth + 1));
  }
  // Lets the caller's next error name the caller's own object. After a throw this is skipped, but
  // the message has been composed by then.
  context.objectPath = savedPath;
  return made;
}

// The first path segment picks a root by name and the rest is searched below it:
// "Level/Door/Handle" looks for "Door/Handle" under "Level". Among roots of the same name the
// first one decides, even if the path exists only under a later one.
void ResolveRefs(Context& context, const std::vector<GameObject*>& roots) {
  for (const PendingRef& pending : context.pendingRefs) {
    // Building is over, so the path of the object holding the reference is put back for error
    // lines.
    context.objectPath = pending.objectPath;
    const std::string& path = pending.target;
    const std::size_t slash = path.find('/');
    // Without a slash the position is npos and substr returns the whole path, which then names the
    // root itself.
    const std::string rootName = path.substr(0, slash);
    GameObject* target = nullptr;
    for (GameObject* root : roots)
      if (root->GetName() == rootName) {
        target = slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
        break;
      }
    if (!target) context.Fail(pending.fieldPath, "dangling reference \"" + path + "\"");
    Object* resolved = target;
    if (pending.field->WantsComponent()) {
      // A path names an object, so a component reference takes the first component on it that the
      // field accepts. Starting from null tells "none found" apart from the object itself.
      resolved = nullptr;
      for (const auto& component : target->Components())
        if (pending.field->Accepts(component.get())) {
          resolved = component.get();
          break;
        }
      if (!resolved) context.Fail(pending.fieldPath, "\"" + path + "\" has no component of the referenced type");
    } else if (!pending.field->Accepts(target)) {
      context.Fail(pending.fieldPath, "\"" + path + "\" is not of the referenced type");
    }
    pending.field->SetObject(resolved);
  }
}

}  // namespace

// On failure the caller's roots stay as they were and error is set; on success their previous
// contents are replaced.
bool DocumentLoader::BuildScene(const JsonDocument& document, const std::string& file,
                                std::vector<std::unique_ptr<GameObject>>& roots, std::string& error) {
  Context context{file, {}, {}};
  try {
    const json& top = document.Get().json;
    if (!top.is_object()) context.Fail("", "a scene must be an object with \"objects\"");
    for (const auto& [key, value] : top.items())
      if (key != "objects") context.Fail(key, "unknown field");
    auto objects = top.find("objects");
    if (objects == top.end() || !objects->is_array()) context.Fail("objects", "expected an array of objects");
    std::vector<std::unique_ptr<GameObject>> built;
    for (const auto& object : *objects) built.push_back(BuildObject(context, object, {}, 0));
    // Collected after all roots are built, so a reference may lead from one root into another.
    // Moving the vector later moves only the owning pointers, so the resolved addresses remain
    // valid.
    std::vector<GameObject*> raw;
    for (auto& object : built) raw.push_back(object.get());
    ResolveRefs(context, raw);
    roots = std::move(built);
    return true;
  } catch (const LoadFailure& failure) {
    error = failure.what();
    return false;
  }
}

// Returns null with error set on failure. References are resolved before the tree is handed out,
// so each including document clones a finished template.
std::unique_ptr<GameObject> DocumentLoader::BuildTemplate(const JsonDocument& document, const std::string& file,
                                                          std::string& error) {
  // An included template is loaded (and built) while its includer is being built.
  if (std::find(t_templatesInProgress.begin(), t_templatesInProgress.end(), file) != t_templatesInProgress.end()) {
    // If A includes B and B includes A, the second request for A ends here instead of recursing
    // forever, and the error travels back up through each including template.
    error = file + ": a template cannot include itself";
    return nullptr;
  }
  if (t_templatesInProgress.size() >= kMaxTemplateNesting) {
    error = file + ": templates nest more than " + std::to_string(kMaxTemplateNesting) + " deep";
    return nullptr;
  }
  t_templatesInProgress.push_back(file);
  // Declared after the push, so the early returns above pop nothing, while every exit from here
  // on, exceptions included, removes this file again.
  struct Leave {
    ~Leave() { t_templatesInProgress.pop_back(); }
  } leave;
  Context context{file, {}, {}};
  try {
    // The starting depth is 0 unless an including object set it.
    auto root = BuildObject(context, document.Get().json, {}, t_includeDepth);
    // The only root is the template's own, so its references can reach nothing outside its tree.
    ResolveRefs(context, {root.get()});
    return root;
  } catch (const LoadFailure& failure) {
    error = failure.what();
    return nullptr;
  }
}

// The callback writes straight into the caller's fields, so after a failure those read before the
// error already hold their new values.
bool DocumentLoader::FillFields(const JsonDocument& document, const std::string& file,
                                const std::function<void(FieldVisitor&)>& describe, std::string& error) {
  Context context{file, {}, {}};
  try {
    const json& top = document.Get().json;
    if (!top.is_object()) context.Fail("", "expected an object of fields, found " + TypeNameOf(top));
    JsonReadVisitor reader(context, top);
    describe(reader);
    // The "type" key may be present without any field reading it.
    reader.CheckAllKeysUsed({"type"});
    // The visitor merely notes references, and there are no roots here to resolve them against. A
    // null reference is never noted, so it passes.
    if (!context.pendingRefs.empty()) context.Fail(context.pendingRefs.front().fieldPath, "an asset cannot reference scene objects");
    return true;
  } catch (const LoadFailure& failure) {
    error = failure.what();
    return false;
  }
}

}  // namespace engine
