#pragma once

#include <cstdint>
#include <string>

namespace engine {
class FieldVisitor;
}

// A rider's identity, written by the roster and copied by value.
struct CharacterData {
  std::string m_name;           // shown on the match and result screens
  std::int32_t m_skinIndex = 0;  // into the mount's skins; the screens colour the name with it

  void Describe(engine::FieldVisitor& v);
};
