#pragma once

#include <string>

class MapController;

// The built track as a designer reads it: one line for the track, then one per piece with its
// template, position and size, in placement order.
class TrackListing {
 public:
  static std::string Format(const MapController& map);
};
