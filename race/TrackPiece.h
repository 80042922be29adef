#pragma once

#include <string>

#include <glm/vec3.hpp>

// One placed piece of the built track, for designers' listings.
struct TrackPiece {
  std::string role;          // "start", "end", "background", "end path" or "path"
  std::string templatePath;  // resource path of the template it was cloned from
  glm::vec3 position{0.0f};  // world position of the piece's root
  glm::vec3 size{0.0f};      // measured size of its renderers' box
};
