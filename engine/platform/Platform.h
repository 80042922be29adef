#pragma once

namespace engine {

class FrameRenderer;
struct FrameInput;

// What a backend (the headless driver, the SDL window) gives the engine: each frame's time and
// input, a renderer for the drawing step, and the presentation of what was drawn. Game code
// never sees which backend runs it.
class Platform {
 public:
  virtual ~Platform() = default;
  // Fills the next frame's time and input; false once the run should end.
  virtual bool BeginFrame(FrameInput& frame) = 0;
  // Shows the drawn frame; headless: nothing.
  virtual void EndFrame() = 0;
  // The drawing step; nullptr when nothing is drawn.
  virtual FrameRenderer* Renderer() { return nullptr; }
  // Frames of a fixed length that run as fast as the machine allows: background loads must then
  // be handed over at a fixed frame, or a fast run would outrun them.
  virtual bool FixedFrameTimes() const { return false; }
};

}  // namespace engine
