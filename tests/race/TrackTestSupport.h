#pragma once

#include <cstddef>
#include <string>
#include <vector>

class MapController;

// What a built track breaks of the generator's promises, one line per fault.
struct TrackCheck {
  std::vector<std::string> faults;
  int randomPathPieces = 0;
};

// Start before end; background pieces end to end, no two neighbours from one template; every
// random path piece inside the track, its gap within the level's interval and its x inside the
// path's sideways room.
TrackCheck CheckTrack(const MapController& map);
// Faults of the registry: it must hold exactly the active colliders of the live pieces that carry
// an element, each mapped to that piece's element, and list those elements in piece order.
std::vector<std::string> CheckRegistry(const MapController& map);
std::size_t RegisteredColliderCount(const MapController& map);

struct SceneCounts {
  std::size_t objects = 0;
  std::size_t colliders = 0;
  std::size_t rigidbodies = 0;
};
// Live objects in every loaded scene, and colliders and rigid bodies in the physics world.
SceneCounts CountScene();
