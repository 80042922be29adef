/*
 * Builds the one-line summary of a finished race from fields that are already filled in, leaving
 * out an empty title and naming at most three leaders.
 */
#include "app/autoplay/RaceResult.h"

#include <algorithm>
#include <cstdio>

std::string RaceResult::Line() const {
  char head[128];
  std::snprintf(head, sizeof head, "race %d: place %d of %d, %.2f s, ", race, place, riders, static_cast<double>(seconds));
  std::string line = head + screen + " screen";
  if (!title.empty()) line += " \"" + title + "\"";
  line += ", leaders ";
  const std::size_t leaders = std::min<std::size_t>(3, ranking.size());
  for (std::size_t i = 0; i < leaders; ++i) line += (i ? ", " : "") + ranking[i];
  return line;
}
