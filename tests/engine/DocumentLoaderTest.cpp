/*
 * Writes small JSON documents to the test's files, loads them as object templates or scenes, and
 * checks either the objects built or the exact log line left by a failure. LoaderProbe is the
 * component the documents fill: its Describe maps JSON keys to members, and the tests read those
 * members back. The fixture registers the probe before a test body runs, so documents can name it
 * by type. Failure tests start a LogRecorder before loading, then expect a null result and one
 * line per failed load. The shared probe counter shows whether a failed load left components
 * behind.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/AssetRef.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Ref.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialize/FieldVisitor.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::ObjectTemplate;
using engine::Ref;
using engine::Resources;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// One counter shared by the tests in this process. A check for 0 therefore also depends on earlier
// tests having released their probes.
int g_liveProbes = 0;

// Counts the probes alive, copies included.
struct LiveCount {
  LiveCount() { ++g_liveProbes; }
  // Without this, a copied probe would lower the count when destroyed without having raised it.
  // There is no move constructor, so moves come through here too; assignment creates no object and
  // leaves the count alone.
  LiveCount(const LiveCount&) { ++g_liveProbes; }
  ~LiveCount() { --g_liveProbes; }
};

// A plain record, not a component: it has its own Describe, so the loader can fill it as a nested
// object or as an array element. Its fields appear in errors under the owner's field, as in
// "LoaderProbe.m_tuning.gain".
struct Tuning {
  float gain = 1.0f;
  std::int32_t level = 0;
  std::vector<std::int32_t> steps;
  void Describe(engine::FieldVisitor& v) {
    v("gain", gain);
    v("level", level);
    v("steps", steps);
  }
};

// The gap at 1 means a value read from JSON has to be taken as the number itself and not as a
// position in the list: "m_mood": 2 must give Angry.
enum class Mood { Calm = 0, Angry = 2 };

// Every kind of designer field the loader reads.
class LoaderProbe : public engine::Component {
 public:
  // The strings are the JSON keys. A key in the document that is not listed here is reported as an
  // unknown field, while a listed key that is absent leaves the member at its initial value.
  // Renaming a string means changing the documents and the expected error lines as well.
  void Describe(engine::FieldVisitor& v) override {
    v("m_speed", m_speed);
    v("m_count", m_count);
    v("m_big", m_big);
    v("m_ratio", m_ratio);
    v("m_flag", m_flag);
    v("m_label", m_label);
    v("m_size", m_size);
    v("m_offset", m_offset);
    v("m_rect", m_rect);
    v("m_turn", m_turn);
    v("m_tint", m_tint);
    v("m_target", m_target);
    v("m_peer", m_peer);
    v("m_tuning", m_tuning);
    v("m_stages", m_stages);
    v("m_mood", m_mood);
    v("m_notes", m_notes);
  }

  float m_speed = 0.0f;
  std::int32_t m_count = 0;
  std::int64_t m_big = 0;
  double m_ratio = 0.0;
  bool m_flag = false;
  std::string m_label;
  glm::vec2 m_size{0.0f};
  glm::vec3 m_offset{0.0f};
  glm::vec4 m_rect{0.0f};
  // glm takes w first, so this is the identity. Documents write quaternions as x, y, z, w.
  glm::quat m_turn{1, 0, 0, 0};
  engine::Color m_tint;
  Ref<GameObject> m_target;
  Ref<LoaderProbe> m_peer;
  Tuning m_tuning;
  std::vector<Tuning> m_stages;
  Mood m_mood = Mood::Calm;
  engine::AssetRef<engine::TextAsset> m_notes;
  // Left out of Describe because it is no designer data. It ties the counter to the lifetime of
  // the whole component.
  LiveCount m_live;
};

// Compares squared distance, so 1e-10 accepts points less than 1e-5 apart. The tolerance is
// absolute and suits the small coordinates used here.
bool Near(const glm::vec3& a, const glm::vec3& b) { return glm::dot(a - b, a - b) < 1e-10f; }

class DocumentLoaderTest : public EngineTest {
 protected:
  // googletest builds a new fixture for each test, so the registration and the notes file are in
  // place before every test body. Writing the file does not load it, which matters to the test
  // that expects an empty cache.
  DocumentLoaderTest() {
    engine::ComponentRegistry::Register<LoaderProbe>("LoaderProbe");
    WriteFile("Data/Notes.txt", "notes");
  }
};

// One document holds a value for each field in Describe, so a new kind of field needs a member, a
// Describe line, a JSON value and a check here.
TEST_F(DocumentLoaderTest, ReadsEveryKindOfFieldAndIncludesTemplates) {
  WriteFile("Prefab/Wheel.json", R"({
    "name": "Wheel", "layer": 4,
    "components": [{"type": "LoaderProbe", "m_label": "wheel", "m_speed": 1}]
  })");
  // Three numbers for a rotation are Euler angles in degrees, four are a quaternion. The first
  // child overrides name, active flag and position and adds a child of its own; the second changes
  // nothing, so the two show what an include keeps and what it replaces.
  WriteFile("Prefab/Bike.json", R"({
    "name": "Bike",
    "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
    "components": [{
      "type": "LoaderProbe", "enabled": false,
      "m_speed": 2.5, "m_count": -7, "m_big": 9000000000, "m_ratio": 0.125, "m_flag": true,
      "m_label": "bike", "m_size": [1, 2], "m_offset": [1, 2, 3], "m_rect": [1, 2, 3, 4],
      "m_turn": [0, 0, 0.70710678, 0.70710678], "m_tint": [1, 0.5, 0],
      "m_target": "Bike/Front/Hub", "m_peer": "Bike/Front",
      "m_tuning": {"gain": 3, "steps": [4, 5]},
      "m_stages": [{"level": 1}, {"level": 2, "gain": 0.5}],
      "m_mood": 2, "m_notes": "Data/Notes"
    }],
    "children": [
      {"template": "Prefab/Wheel", "name": "Front", "active": false,
       "transform": {"position": [0, 0, 1]},
       "children": [{"name": "Hub"}]},
      {"template": "Prefab/Wheel"}
    ]
  })");
  auto bike = Resources::Load<ObjectTemplate>("Prefab/Bike");
  ASSERT_NE(bike, nullptr);
  const GameObject& root = bike->Root();
  const auto* probe = root.GetComponent<LoaderProbe>();
  ASSERT_NE(probe, nullptr);
  // "enabled" is not in the probe's Describe, yet it is accepted: the loader handles that key for
  // components itself.
  EXPECT_FALSE(probe->IsEnabled());
  EXPECT_FLOAT_EQ(probe->m_speed, 2.5f);
  EXPECT_EQ(probe->m_count, -7);
  // 9000000000 is above the 32-bit maximum of 2147483647, so the value survives only if it is read
  // as 64 bits.
  EXPECT_EQ(probe->m_big, 9000000000);
  EXPECT_DOUBLE_EQ(probe->m_ratio, 0.125);
  EXPECT_TRUE(probe->m_flag);
  EXPECT_EQ(probe->m_label, "bike");
  EXPECT_EQ(probe->m_size, glm::vec2(1, 2));
  EXPECT_EQ(probe->m_offset, glm::vec3(1, 2, 3));
  EXPECT_EQ(probe->m_rect, glm::vec4(1, 2, 3, 4));
  // q and -q are the same rotation, so the absolute dot product is compared with 1. The document's
  // z and w of 0.7071 are the sine and cosine of 45 degrees, half of the 90 degree turn about Z.
  EXPECT_NEAR(std::abs(glm::dot(probe->m_turn, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)))), 1.0f, 1e-6f);
  // The document gives three numbers for the colour, and the missing alpha becomes 1.
  EXPECT_EQ(probe->m_tint, (engine::Color{1, 0.5f, 0, 1}));
  EXPECT_FLOAT_EQ(probe->m_tuning.gain, 3.0f);
  EXPECT_EQ(probe->m_tuning.level, 0) << "absent fields keep their defaults";
  EXPECT_EQ(probe->m_tuning.steps, (std::vector<std::int32_t>{4, 5}));
  ASSERT_EQ(probe->m_stages.size(), 2u);
  EXPECT_EQ(probe->m_stages[1].level, 2);
  EXPECT_FLOAT_EQ(probe->m_stages[1].gain, 0.5f);
  // The first stage sets just its level, so a new array element starts from Tuning's own defaults
  // and takes nothing from its neighbour.
  EXPECT_FLOAT_EQ(probe->m_stages[0].gain, 1.0f);
  EXPECT_EQ(probe->m_mood, Mood::Angry);
  ASSERT_TRUE(probe->m_notes);
  // The field says "Data/Notes" while the file is Data/Notes.txt: resource paths carry no
  // extension.
  EXPECT_EQ(probe->m_notes->Text(), "notes");
  EXPECT_EQ(probe->m_notes.Path(), "Data/Notes");

  const engine::Transform& t = root.GetTransform();
  EXPECT_TRUE(Near(t.LocalPosition(), {1, 2, 3}));
  // A turn of 90 degrees about Y takes +Z to +X, so this checks both that the angles are degrees
  // and that forward is +Z.
  EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(t.LocalScale(), {2, 2, 2}));

  // Included templates: the first renamed and extended, the second as the template made it.
  ASSERT_EQ(root.Children().size(), 2u);
  const GameObject* front = root.FindChild("Front");
  ASSERT_NE(front, nullptr);
  EXPECT_FALSE(front->ActiveSelf());
  // The including object sets no layer, so the template's 4 remains.
  EXPECT_EQ(front->GetLayer(), 4);
  EXPECT_EQ(front->GetComponent<LoaderProbe>()->m_label, "wheel");
  EXPECT_TRUE(Near(front->GetTransform().LocalPosition(), {0, 0, 1}));
  EXPECT_EQ(root.Children()[1]->GetName(), "Wheel");
  // Reference paths begin with the root's own name and use the name given at the include, so
  // "Bike/Front" finds the object the template called Wheel. A component reference binds to the
  // component on that object.
  EXPECT_EQ(probe->m_peer.Get(), front->GetComponent<LoaderProbe>());
  // Find is relative to the root, so the leading "Bike" of the document's path is dropped here.
  EXPECT_EQ(probe->m_target.Get(), root.Find("Front/Hub"));
}

// The flag is set on the included root alone. Hub keeps its own active flag and is hidden through
// its parent.
TEST_F(DocumentLoaderTest, AnIncludedTemplateMadeInactiveHidesItsWholeSubtree) {
  WriteFile("Prefab/Wheel.json", R"({"name": "Wheel", "children": [
    {"name": "Hub", "components": [{"type": "LoaderProbe", "m_label": "hub"}]}]})");
  WriteFile("Prefab/Bike.json", R"({"name": "Bike", "children": [{"template": "Prefab/Wheel", "active": false}]})");
  auto bike = Resources::Load<ObjectTemplate>("Prefab/Bike");
  ASSERT_NE(bike, nullptr);
  const GameObject& root = bike->Root();
  EXPECT_FALSE(root.Find("Wheel/Hub")->ActiveInHierarchy());
  // The search skips inactive objects by default; passing true includes them.
  EXPECT_EQ(root.GetComponentInChildren<LoaderProbe>(), nullptr);
  ASSERT_NE(root.GetComponentInChildren<LoaderProbe>(true), nullptr);

  GameObject* clone = GameObject::Instantiate(root);
  EXPECT_EQ(clone->GetComponentInChildren<LoaderProbe>(), nullptr);
  // Waking Wheel in the clone is enough to make Hub findable, which shows that the inactive state
  // was copied as a flag on Wheel and was not written into its children.
  clone->FindChild("Wheel")->SetActive(true);
  EXPECT_EQ(clone->GetComponentInChildren<LoaderProbe>()->m_label, "hub");
}

// One document that must fail to load, with the line it must log. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct ErrorCase {
  const char* name;
  std::string json;
  std::string expected;  // after "FILE: "; a trailing '*' asks for a prefix match only
};

// googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// ErrorCase. Without it, a failure would print the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class DocumentLoaderErrorTest : public DocumentLoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

// The text follows a comma inside the component object, so it must hold at least one "key": value
// pair; an empty string would give malformed JSON.
std::string Probe(const std::string& fields) {
  return R"({"name": "Bike", "components": [{"type": "LoaderProbe", )" + fields + "}]}";
}
// Puts the probe one level down, so that the expected object path has two parts, "Bike/Wheel".
std::string WheelProbe(const std::string& fields) {
  return R"({"name": "Bike", "children": [{"name": "Wheel", "components": [{"type": "LoaderProbe", )" + fields +
         "}]}]}";
}

TEST_P(DocumentLoaderErrorTest, OneLineNamesTheFileTheObjectAndTheFieldAndNothingIsMade) {
  const ErrorCase& c = GetParam();
  // These helper files are written for every case, though few include them. Part fails on its own,
  // Good loads, and Loop includes the case file back to close a cycle of two.
  WriteFile("Prefab/Part.json", Probe(R"("m_speed": "fast")"));
  WriteFile("Prefab/Good.json", R"({"name": "Wheel"})");
  WriteFile("Prefab/Loop.json", R"({"name": "Loop", "children": [{"template": "Prefab/Case"}]})");
  WriteFile("Prefab/Case.json", c.json);
  engine::LogRecorder log;
  EXPECT_EQ(Resources::Load<ObjectTemplate>("Prefab/Case"), nullptr);
  ASSERT_EQ(log.Texts().size(), 1u) << ::testing::PrintToString(log.Texts());
  std::string expected = c.expected;
  // The full paths are known only at run time, so the table uses marks for them. Each mark is 5
  // characters long, which the replace call relies on; a new mark needs the same length. The inner
  // loop runs until no copy of the mark is left.
  for (const auto& [mark, file] : {std::pair{"$PART", "Prefab/Part.json"}, std::pair{"$CASE", "Prefab/Case.json"},
                                    std::pair{"$LOOP", "Prefab/Loop.json"}})
    for (std::size_t at; (at = expected.find(mark)) != std::string::npos;) expected.replace(at, 5, FilePath(file));
  expected = FilePath("Prefab/Case.json") + ": " + expected;
  // The text behind a "*" comes from the JSON parser, so those cases pin down just the part before
  // it.
  if (expected.back() == '*') {
    EXPECT_THAT(log.Texts()[0], StartsWith(expected.substr(0, expected.size() - 1)));
  } else {
    EXPECT_EQ(log.Texts()[0], expected);
  }
  EXPECT_EQ(g_liveProbes, 0) << "a failed load keeps no component";
  // A cached failure would keep answering for this path even after the file was corrected.
  EXPECT_FALSE(GetEngine().GetResources().IsCached(ObjectTemplate::StaticAssetType(), "Prefab/Case"));
  EXPECT_TRUE(engine::World::Current().LoadedScenes().empty());
}

// Byte positions count from 1: in MalformedJson the stray "}" is byte 31. A component goes by its
// index, "components[0].type", while its type is unresolved, and by its type name afterwards. The
// range cases sit beyond the target type: 3000000000 passes the int32 maximum of 2147483647, and
// 1e300 passes the float maximum of about 3.4e38. An object that fails before it has a name
// appears as "(unnamed)", or as "GameObject" when its template cannot be loaded.
const ErrorCase kErrorCases[] = {
    {"MalformedJson", R"({"name": "Bike", "children": [})", "malformed JSON at byte 31: *"},
    {"EmptyFile", "", "malformed JSON at byte 1: *"},
    {"TopIsNotAnObject", "[1, 2]", "expected an object, found array"},
    {"UnknownComponentType", R"({"name": "Bike", "children": [{"name": "Wheel", "components": [{"type": "Nope"}]}]})",
     "object \"Bike/Wheel\": field \"components[0].type\": unknown component type \"Nope\""},
    {"MissingComponentType", R"({"name": "Bike", "components": [{"m_speed": 1}]})",
     "object \"Bike\": field \"components[0].type\": missing component type"},
    {"ComponentsNotAnArray", R"({"name": "Bike", "components": {"type": "LoaderProbe"}})",
     "object \"Bike\": field \"components\": expected an array, found object"},
    {"WrongTypeNumber", Probe(R"("m_speed": "fast")"),
     "object \"Bike\": field \"LoaderProbe.m_speed\": expected a number, found string"},
    {"WrongTypeBool", WheelProbe(R"("m_flag": 1)"),
     "object \"Bike/Wheel\": field \"LoaderProbe.m_flag\": expected true or false, found number"},
    {"WrongTypeString", Probe(R"("m_label": null)"),
     "object \"Bike\": field \"LoaderProbe.m_label\": expected a string, found null"},
    {"WrongTypeNested", Probe(R"("m_tuning": {"gain": true})"),
     "object \"Bike\": field \"LoaderProbe.m_tuning.gain\": expected a number, found boolean"},
    {"WrongTypeRecord", Probe(R"("m_tuning": [1])"),
     "object \"Bike\": field \"LoaderProbe.m_tuning\": expected an object, found array"},
    {"WrongTypeInArrayOfRecords", Probe(R"("m_stages": [{"level": 1}, {"level": 1.5}])"),
     "object \"Bike\": field \"LoaderProbe.m_stages[1].level\": expected an integer, found number"},
    {"WrongTypeArrayElement", Probe(R"("m_tuning": {"steps": [1, "two"]})"),
     "object \"Bike\": field \"LoaderProbe.m_tuning.steps[1]\": expected an integer, found string"},
    {"VectorTooShort", Probe(R"("m_offset": [1, 2])"),
     "object \"Bike\": field \"LoaderProbe.m_offset\": expected an array of 3 numbers, found an array of 2"},
    {"ColourTooLong", Probe(R"("m_tint": [1, 1, 1, 1, 1])"),
     "object \"Bike\": field \"LoaderProbe.m_tint\": expected an array of 3 to 4 numbers, found an array of 5"},
    {"VectorOfStrings", Probe(R"("m_size": ["a", "b"])"),
     "object \"Bike\": field \"LoaderProbe.m_size\": expected an array of numbers, found an array holding string"},
    {"IntegerOutOfRange", Probe(R"("m_count": 3000000000)"),
     "object \"Bike\": field \"LoaderProbe.m_count\": integer out of range"},
    {"FloatOutOfRange", Probe(R"("m_speed": 1e300)"),
     "object \"Bike\": field \"LoaderProbe.m_speed\": number out of range"},
    // 2^63 written with a fraction: INT64_MAX as a double rounds up to it, and it does not convert.
    {"IntegerJustBeyondInt64", Probe(R"("m_big": 9223372036854775808.0)"),
     "object \"Bike\": field \"LoaderProbe.m_big\": expected an integer, found number"},
    {"NumberBeyondDouble", R"({"name": "Bike", "layer": 1e400})",
     "malformed JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
    // A name saved in Latin-1: the parser quotes the raw byte, which the line must not carry.
    {"BytesThatAreNotUtf8", "{\"name\": \"Ren\xE9\"}",
     "malformed JSON at byte 15: [json.exception.parse_error.101] parse error at line 1, column 15: syntax error while "
     "parsing value - invalid string: ill-formed UTF-8 byte; last read: '\"Ren\\xE9\"'"},
    {"ControlCharactersInNames", R"({"name": "Bi\nke", "components": [{"type": "LoaderProbe", "m_\u001bx": 1}]})",
     "object \"Bi\\nke\": field \"LoaderProbe.m_\\u001bx\": unknown field"},
    {"EnabledNotABool", Probe(R"("enabled": 0)"),
     "object \"Bike\": field \"LoaderProbe.enabled\": expected true or false, found number"},
    {"UnknownComponentField", Probe(R"("m_sped": 1)"), "object \"Bike\": field \"LoaderProbe.m_sped\": unknown field"},
    {"UnknownNestedField", Probe(R"("m_tuning": {"gian": 1})"),
     "object \"Bike\": field \"LoaderProbe.m_tuning.gian\": unknown field"},
    {"UnknownObjectField", R"({"name": "Bike", "colour": "red"})", "object \"Bike\": field \"colour\": unknown field"},
    {"UnknownChildField", R"({"name": "Bike", "children": [{"name": "Wheel", "colour": "red"}]})",
     "object \"Bike/Wheel\": field \"colour\": unknown field"},
    {"UnknownTransformField", R"({"name": "Bike", "transform": {"positon": [0, 0, 0]}})",
     "object \"Bike\": field \"transform.positon\": unknown field"},
    {"WrongTransformValue", R"({"name": "Bike", "transform": {"rotation": [0, 0]}})",
     "object \"Bike\": field \"transform.rotation\": expected an array of 3 to 4 numbers, found an array of 2"},
    {"NameNotAString", R"({"name": "Bike", "children": [{"name": 5}]})",
     "object \"Bike/(unnamed)\": field \"name\": expected a string, found number"},
    {"LayerOutOfRange", R"({"name": "Bike", "layer": 40})", "object \"Bike\": field \"layer\": expected an integer from 0 to 31"},
    {"ActiveNotABool", R"({"name": "Bike", "active": "yes"})",
     "object \"Bike\": field \"active\": expected true or false, found string"},
    {"DanglingReference", WheelProbe(R"("m_target": "Bike/Nope")"),
     "object \"Bike/Wheel\": field \"LoaderProbe.m_target\": dangling reference \"Bike/Nope\""},
    {"DanglingRootReference", WheelProbe(R"("m_target": "Other/Wheel")"),
     "object \"Bike/Wheel\": field \"LoaderProbe.m_target\": dangling reference \"Other/Wheel\""},
    {"ReferenceWithoutTheComponent", WheelProbe(R"("m_peer": "Bike")"),
     "object \"Bike/Wheel\": field \"LoaderProbe.m_peer\": \"Bike\" has no component of the referenced type"},
    {"ReferenceNotAPath", WheelProbe(R"("m_target": 3)"),
     "object \"Bike/Wheel\": field \"LoaderProbe.m_target\": expected an object path (string) or null, found number"},
    {"MissingAsset", Probe(R"("m_notes": "Data/None")"),
     "object \"Bike\": field \"LoaderProbe.m_notes\": cannot load TextAsset \"Data/None\": no TextAsset at resource path "
     "\"Data/None\""},
    {"MissingTemplate", R"({"name": "Bike", "children": [{"template": "Prefab/Nope"}]})",
     "object \"Bike/GameObject\": field \"template\": cannot load template \"Prefab/Nope\": no ObjectTemplate at "
     "resource path \"Prefab/Nope\""},
    // An error inside an included template names both files; the object goes by the template's name.
    {"DamagedTemplate", R"({"name": "Bike", "children": [{"template": "Prefab/Part"}]})",
     "object \"Bike/GameObject\": field \"template\": cannot load template \"Prefab/Part\": $PART: object \"Bike\": "
     "field \"LoaderProbe.m_speed\": expected a number, found string"},
    {"ErrorOnAnIncludedTemplateObject", R"({"name": "Bike", "children": [{"template": "Prefab/Good", "layer": 99}]})",
     "object \"Bike/Wheel\": field \"layer\": expected an integer from 0 to 31"},
    {"TemplateIncludingItself", R"({"name": "Bike", "children": [{"template": "Prefab/Case"}]})",
     "object \"Bike/GameObject\": field \"template\": cannot load template \"Prefab/Case\": $CASE: a template cannot "
     "include itself"},
    {"TemplatesIncludingEachOther", R"({"name": "Bike", "children": [{"template": "Prefab/Loop"}]})",
     "object \"Bike/GameObject\": field \"template\": cannot load template \"Prefab/Loop\": $LOOP: object \"Loop/GameObject\": "
     "field \"template\": cannot load template \"Prefab/Case\": $CASE: a template cannot include itself"},
};

// The last argument replaces googletest's numeric suffixes with the case names, so one case can be
// picked by a filter and keeps its name when rows are added.
INSTANTIATE_TEST_SUITE_P(Errors, DocumentLoaderErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// A stack overflow would end the whole test process, so reaching the checks at all is part of the
// result.
TEST_F(DocumentLoaderTest, ChildrenNestedBeyondReasonFailInsteadOfExhaustingTheStack) {
  std::string json;
  constexpr int kDepth = 100000;
  // Each level opens one object and one array, and the second loop closes them in reverse order
  // with "]}".
  for (int i = 0; i < kDepth; ++i) json += R"({"name": "a", "children": [)";
  for (int i = 0; i < kDepth; ++i) json += "]}";
  WriteFile("Prefab/Deep.json", json);
  engine::LogRecorder log;
  EXPECT_EQ(Resources::Load<ObjectTemplate>("Prefab/Deep"), nullptr);
  ASSERT_EQ(log.Texts().size(), 1u);
  // The object path repeats "a/" for each level down to the limit, so just its start and the end
  // of the line are compared.
  EXPECT_THAT(log.Texts()[0], StartsWith(FilePath("Prefab/Deep.json") + ": object \"a/a/a/"));
  EXPECT_THAT(log.Texts()[0], ::testing::EndsWith("\": field \"children\": objects nest deeper than 256 levels"));
}

// The limit holds for the whole tree, however many files it spans.
TEST_F(DocumentLoaderTest, TemplatesNestedBeyondReasonFailInsteadOfExhaustingTheStack) {
  // Chain/T<i>: 100 levels down to an object that includes Chain/T<i+1>; Chain/T3 ends it.
  auto chainLink = [](const std::string& innermost) {
    std::string json = innermost;
    // Wraps from the inside out: 99 wrappers plus the innermost object make 100 levels.
    for (int level = 0; level < 99; ++level) json = R"({"name": "a", "children": [)" + json + "]}";
    return json;
  };
  // T0, T1 and T2 each end in an include, so the next file's root lands one level below "b". From
  // T0 the levels run 1 to 100, 101 to 200, 201 to 300 and 301 to 400, and the limit of 256 falls
  // inside T2.
  for (int i = 0; i < 3; ++i)
    WriteFile("Chain/T" + std::to_string(i) + ".json",
              chainLink(R"({"name": "b", "children": [{"template": "Chain/T)" + std::to_string(i + 1) + R"("}]})"));
  WriteFile("Chain/T3.json", chainLink(R"({"name": "end"})"));
  const std::string tooDeep = "objects nest deeper than 256 levels";
  {
    // The inner scope ends this recorder before the second one starts, so each sees the lines of
    // its own load.
    engine::LogRecorder log;
    EXPECT_EQ(Resources::Load<ObjectTemplate>("Chain/T0"), nullptr);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_THAT(log.Texts()[0], ::testing::HasSubstr(tooDeep));
  }
  // Alone each fits, and one built before for a shallower place is still refused where it is too deep.
  auto shallow = Resources::Load<ObjectTemplate>("Chain/T2");
  // T2 alone spans 200 levels, its own 100 and those of T3. Holding the pointer keeps the built
  // template in use while T0 is loaded again.
  ASSERT_NE(shallow, nullptr);
  engine::LogRecorder log;
  EXPECT_EQ(Resources::Load<ObjectTemplate>("Chain/T0"), nullptr);
  ASSERT_EQ(log.Texts().size(), 1u);
  // The error is now on the "template" field: T2 already exists as a tree of 200 levels, and
  // placing it at level 201 would reach 400.
  EXPECT_THAT(log.Texts()[0], ::testing::HasSubstr("field \"template\": " + tooDeep));
}

// Includes multiply: Bomb/T<k> holds ten copies of Bomb/T<k-1>, so a few small files describe
// 10^k objects. The count is capped before the copies are made.
TEST_F(DocumentLoaderTest, IncludesThatMultiplyBeyondTheObjectCapAreRefusedWithOneLine) {
  WriteFile("Bomb/T0.json", R"({"name": "leaf"})");
  // A file's count is ten times the one below plus its own root: 1, 11, 111, 1111, 11111 for T0 to
  // T4, then 111111 for T5.
  for (int level = 1; level <= 12; ++level) {
    std::string children;
    for (int i = 0; i < 10; ++i)
      children += std::string(i ? ", " : "") + R"({"template": "Bomb/T)" + std::to_string(level - 1) + R"("})";
    WriteFile("Bomb/T" + std::to_string(level) + ".json", R"({"name": "n", "children": [)" + children + "]}");
  }
  // A scene of `copies` times Bomb/T4 (11111 objects each) and `extra` plain objects.
  auto writeScene = [&](int copies, int extra) {
    std::string objects;
    for (int i = 0; i < copies; ++i) objects += std::string(i ? ", " : "") + R"({"template": "Bomb/T4"})";
    // Extra objects begin with a comma, so there must be at least one template copy in front of
    // them.
    for (int i = 0; i < extra; ++i) objects += R"(, {"name": "x"})";
    // Each call overwrites the same scene file, so a case has to write its scene right before
    // loading it.
    WriteFile("Scenes/Bomb.json", R"({"objects": [)" + objects + "]}");
  };
  const std::string tooMany = "makes more than 100000 objects";
  const struct {
    const char* name;
    // Stored as a function so that the load runs inside the loop, after that case's recorder has
    // started.
    std::function<void()> load;
    std::string asked;    // the line starts with the file loaded
    std::string atFault;  // and names the one whose expansion passed the cap
  } cases[] = {
      // 111111 objects: just beyond the cap.
      {"T5", [] { EXPECT_EQ(Resources::Load<ObjectTemplate>("Bomb/T5"), nullptr); }, "Bomb/T5.json", "Bomb/T5.json"},
      // The bomb itself: 10^12 objects, refused where the first template passes the cap.
      {"T12", [] { EXPECT_EQ(Resources::Load<ObjectTemplate>("Bomb/T12"), nullptr); }, "Bomb/T12.json",
       "Bomb/T5.json"},
      {"scene of ten T4",
       [&] {
         // 10 * 11111 = 111110 objects. Every template is within the cap here, so the count must
         // be kept for the scene as a whole.
         writeScene(10, 0);
         EXPECT_EQ(GetEngine().GetScenes().LoadScene("Bomb"), nullptr);
       },
       "Scenes/Bomb.json", "Scenes/Bomb.json"},
      {"scene of nine T4 and one object too many",
       [&] {
         // 9 * 11111 + 2 = 100001, the smallest count that is refused.
         writeScene(9, 2);
         EXPECT_EQ(GetEngine().GetScenes().LoadScene("Bomb"), nullptr);
       },
       "Scenes/Bomb.json", "Scenes/Bomb.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogRecorder log;
    c.load();
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_THAT(log.Texts()[0], StartsWith(FilePath(c.asked) + ": "));
    // For T12 the line starts with the file asked for and carries the nested cause down to T5, the
    // lowest level above the cap. For the other cases both names are the same file.
    EXPECT_THAT(log.Texts()[0], ::testing::HasSubstr(FilePath(c.atFault) + ": "));
    EXPECT_THAT(log.Texts()[0], ::testing::EndsWith(tooMany));
    EXPECT_TRUE(engine::World::Current().LoadedScenes().empty());
  }
  // Exactly at the cap is a scene like any other.
  writeScene(9, 1);
  // 9 * 11111 + 1 = 100000, so the limit itself is allowed.
  engine::Scene* scene = GetEngine().GetScenes().LoadScene("Bomb");
  ASSERT_NE(scene, nullptr);
  // Counts the roots alone: nine template copies and one plain object.
  EXPECT_EQ(scene->Roots().size(), 10u);
}

// The loader must normalise without squaring the raw floats, or the very large and very small
// inputs would lose their direction.
TEST_F(DocumentLoaderTest, QuaternionsOfAnyLengthGiveTheirUnitRotation) {
  const float half = std::sqrt(0.5f);
  const struct {
    // Written x, y, z, w, while the expected glm::quat takes w first. In the first case the length
    // is sqrt(0.25 + 0.25) = 0.7071, and 0.5 / 0.7071 gives 0.7071 again. A zero quaternion has no
    // direction and becomes the identity.
    const char* rotation;
    glm::quat expected;
  } cases[] = {
      {"[0, 0, 0.5, 0.5]", glm::quat(half, 0, 0, half)},
      {"[3e38, 0, 0, 3e38]", glm::quat(half, half, 0, 0)},  // squares beyond float range
      {"[1e-30, 0, 0, 0]", glm::quat(0, 1, 0, 0)},          // squares below it
      {"[0, 0, 0, 0]", glm::quat(1, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    WriteFile("Prefab/Turned.json", std::string(R"({"name": "Turned", "transform": {"rotation": )") + c.rotation +
                                        R"(}, "components": [{"type": "LoaderProbe", "m_turn": )" + c.rotation + "}]}");
    auto turned = Resources::Load<ObjectTemplate>("Prefab/Turned");
    ASSERT_NE(turned, nullptr);
    const GameObject& root = turned->Root();
    // The same text is read once as the transform's rotation and once as a component field, so
    // both ways in must give the same result. Components are compared one by one, so a flipped
    // sign of the whole quaternion would fail here.
    for (const glm::quat& q : {root.GetTransform().LocalRotation(), root.GetComponent<LoaderProbe>()->m_turn}) {
      EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
      EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
      EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
      EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
    }
    // The cases share one path, so the template must leave the cache before the next file can be
    // read. The pointer goes first, because a template still held is in use; root refers into it
    // and must not be touched afterwards.
    turned.reset();
    Resources::UnloadUnusedAssets();
  }
}

// With no file to blame, these lines carry no file prefix. The second path climbs out with "..",
// and is refused as a path before it counts as missing.
TEST_F(DocumentLoaderTest, MissingTemplateFileIsOneLineAndCachesNothing) {
  engine::LogRecorder log;
  EXPECT_EQ(Resources::Load<ObjectTemplate>("Prefab/Nothing"), nullptr);
  EXPECT_EQ(Resources::Load<ObjectTemplate>("../Prefab/Nothing"), nullptr);
  EXPECT_THAT(log.Texts(), ElementsAre("no ObjectTemplate at resource path \"Prefab/Nothing\"",
                                       "\"../Prefab/Nothing\" is not a resource path"));
  EXPECT_EQ(GetEngine().GetResources().CachedCount(), 0u);
}

TEST_F(DocumentLoaderTest, SceneDocumentErrorsNameTheFile) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // The last case shows that a reference starts at a root's name: the scene has roots A and B, so
  // "C" matches nothing.
  const std::vector<Case> cases = {
      {R"({"objects": {}})", "field \"objects\": expected an array of objects"},
      {R"({"objects": [], "lights": []})", "field \"lights\": unknown field"},
      {R"([])", "a scene must be an object with \"objects\""},
      {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "LoaderProbe", "m_target": "C"}]}]})",
       "object \"B\": field \"LoaderProbe.m_target\": dangling reference \"C\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    WriteFile("Scenes/Bad.json", c.json);
    engine::LogRecorder log;
    EXPECT_EQ(GetEngine().GetScenes().LoadScene("Bad"), nullptr);
    EXPECT_THAT(log.Texts(), ElementsAre(FilePath("Scenes/Bad.json") + ": " + c.expected));
    // In the last case A and B precede the failure, so this also checks that a probe already made
    // is destroyed with the rest.
    EXPECT_EQ(g_liveProbes, 0);
    EXPECT_TRUE(engine::World::Current().LoadedScenes().empty());
  }
}

// A refers forward to B's child and B refers back to A, so references can be bound only after both
// roots exist. Unlike in a template, the first part of a path chooses among several roots.
TEST_F(DocumentLoaderTest, ReferencesAcrossSceneRootsAndNullReferences) {
  WriteFile("Scenes/Linked.json", R"({"objects": [
    {"name": "A", "components": [{"type": "LoaderProbe", "m_peer": "B/Deep", "m_target": null}]},
    {"name": "B", "children": [{"name": "Deep", "components": [{"type": "LoaderProbe", "m_target": "A"}]}]}
  ]})");
  engine::Scene* scene = GetEngine().GetScenes().LoadScene("Linked");
  ASSERT_NE(scene, nullptr);
  auto* a = scene->FindRoot("A")->GetComponent<LoaderProbe>();
  auto* deep = scene->FindRoot("B")->Find("Deep")->GetComponent<LoaderProbe>();
  EXPECT_EQ(a->m_peer.Get(), deep);
  // An explicit null is a valid value and leaves the reference empty, unlike a path that finds no
  // object.
  EXPECT_EQ(a->m_target, nullptr);
  EXPECT_EQ(deep->m_target.Get(), scene->FindRoot("A"));
}

}  // namespace
