#pragma once

#include <array>
#include <cstddef>

namespace engine {

// The times of the last frames' simulation, drawing and presenting, and of the whole frame, for
// the frame-time overlay and benchmarks: medians and 99th percentiles over a window of frames,
// read without allocating.
class FrameTimings {
 public:
  static constexpr std::size_t kFrames = 600;  // ten seconds at 60 frames per second
  enum Phase { kSimulation, kDrawing, kPresenting, kWhole, kPhases };

  void Add(double simulationSeconds, double drawingSeconds, double presentingSeconds);
  std::size_t Count() const { return m_count; }
  // Over the frames in the window; 0 while there are none. `fraction` 0.5 is the median.
  double Percentile(Phase phase, double fraction) const;

 private:
  std::array<std::array<double, kFrames>, kPhases> m_seconds{};
  std::size_t m_next = 0;
  std::size_t m_count = 0;
  mutable std::array<double, kFrames> m_scratch{};
};

}  // namespace engine
