#pragma once

#include <string_view>

namespace engine {

class World;

// The drawing step of the frame, provided by a windowed backend.
class FrameRenderer {
 public:
  virtual ~FrameRenderer() = default;
  // Draws the world; `interpolation` in [0, 1) is how far real time is between the last two
  // fixed steps, for smooth motion of simulated objects.
  virtual void Render(World& world, float interpolation) = 0;
  // After every fixed step (physics included), so the renderer can keep the poses of what moved.
  virtual void AfterFixedStep(World&) {}
  // Text about to be shown (the riders' names of a race): its glyphs are made now, at every text
  // size, rather than in the frame that first draws them.
  virtual void PrepareText(std::string_view /*utf8*/) {}
};

}  // namespace engine
