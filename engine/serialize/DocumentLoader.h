#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FieldVisitor;
class GameObject;
class JsonDocument;

// Builds objects from JSON documents. A scene is {"objects": [OBJECT, ...]}; a template is one
// OBJECT. An OBJECT has "name", "active", "layer", "transform" {"position", "rotation" (Euler
// degrees [x, y, z] or a quaternion [x, y, z, w]), "scale"}, "components" [{"type": T, fields}],
// "children" [OBJECT, ...], and optionally "template": "Resource/Path" to start from a copy of
// another template. A reference field holds the object path from the document's top ("Root/A/B")
// and resolves to that object or to its first component of the field's class.
// Errors name the file, the object path and the field; the result is then empty.
class DocumentLoader {
 public:
  // Most objects one scene or template document may make, its includes' copies counted: far
  // above anything the game ships; a document beyond it is refused before the objects are made.
  static constexpr std::size_t kMaxObjects = 100'000;

  static bool BuildScene(const JsonDocument& document, const std::string& file,
                         std::vector<std::unique_ptr<GameObject>>& roots, std::string& error);
  static std::unique_ptr<GameObject> BuildTemplate(const JsonDocument& document, const std::string& file,
                                                   std::string& error);
  // Reads the fields of one record (a data asset) from the document's top-level object.
  static bool FillFields(const JsonDocument& document, const std::string& file,
                         const std::function<void(FieldVisitor&)>& describe, std::string& error);
};

}  // namespace engine
