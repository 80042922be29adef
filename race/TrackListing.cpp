/*
 * Formats the map's piece list as a fixed-width text table, reading the map without changing it.
 */
#include "race/TrackListing.h"

#include <cstdio>

#include "race/MapController.h"

namespace {

// Text beyond 511 characters is cut, including a closing newline. The values pass through C
// varargs, so strings must be given as c_str() and types must match the format.
std::string Line(const char* format, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

std::string TrackListing::Format(const MapController& map) {
  const std::vector<TrackPiece> pieces = map.GetTrackPieces();
  int pathPieces = 0;
  // Only the exact role "path" counts; an "end path" piece is listed but not included.
  for (const TrackPiece& piece : pieces)
    if (piece.role == "path") ++pathPieces;

  std::string out = Line("track: start z %.2f, end z %.2f, length %.2f, %zu background pieces, %d path pieces\n",
                         map.m_PathItemStartZPosition, map.m_PathItemEndZPosition, map.GetMapLength(),
                         map.m_BackgroundMapItems.size(), pathPieces);
  out += Line("%-10s  %-36s  %8s %8s %8s  %7s %7s %7s\n", "role", "template", "x", "y", "z", "width", "height",
              "depth");
  for (const TrackPiece& piece : pieces)
    out += Line("%-10s  %-36s  %8.2f %8.2f %8.2f  %7.2f %7.2f %7.2f\n", piece.role.c_str(), piece.templatePath.c_str(),
                piece.position.x, piece.position.y, piece.position.z, piece.size.x, piece.size.y, piece.size.z);
  return out;
}
