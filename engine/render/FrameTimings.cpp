/*
 * A ring of the last frames' phase times, overwritten oldest first, from which percentiles are
 * picked through a scratch copy that even const calls write to, so one object must not be queried
 * from two threads at once.
 */
#include "engine/render/FrameTimings.h"

#include <algorithm>

namespace engine {

void FrameTimings::Add(double simulationSeconds, double drawingSeconds, double presentingSeconds) {
  m_seconds[kSimulation][m_next] = simulationSeconds;
  m_seconds[kDrawing][m_next] = drawingSeconds;
  m_seconds[kPresenting][m_next] = presentingSeconds;
  m_seconds[kWhole][m_next] = simulationSeconds + drawingSeconds + presentingSeconds;
  m_next = (m_next + 1) % kFrames;
  m_count = std::min(m_count + 1, kFrames);
}

double FrameTimings::Percentile(Phase phase, double fraction) const {
  if (m_count == 0 || phase < 0 || phase >= kPhases) return 0.0;
  // Until the ring wraps, its filled slots are the first m_count; afterwards all are, and their
  // order does not matter here.
  std::copy_n(m_seconds[phase].begin(), m_count, m_scratch.begin());
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  // With 600 frames, 0.5 picks index 300; 1.0 would give 600 and is held to 599.
  const std::size_t at = std::min(m_count - 1, static_cast<std::size_t>(clamped * static_cast<double>(m_count)));
  std::nth_element(m_scratch.begin(), m_scratch.begin() + static_cast<std::ptrdiff_t>(at),
                   m_scratch.begin() + static_cast<std::ptrdiff_t>(m_count));
  return m_scratch[at];
}

}  // namespace engine
