/*
 * Runs the script against a frame counter; the settings go into the frame first, so times and
 * sizes given by the script override them.
 */
#include "engine/platform/HeadlessPlatform.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(HeadlessSettings settings, ScriptedInput input)
    : m_settings(settings), m_input(std::move(input)) {}

bool HeadlessPlatform::BeginFrame(FrameInput& frame) {
  // A limit of 0 ends the run before its first frame.
  if (m_frame >= m_settings.frames) return false;
  frame.Clear();
  frame.deltaSeconds = m_settings.frameSeconds;
  frame.screenWidth = m_settings.screenWidth;
  frame.screenHeight = m_settings.screenHeight;
  m_input.Fill(m_frame, frame);
  ++m_frame;
  return true;
}

}  // namespace engine
