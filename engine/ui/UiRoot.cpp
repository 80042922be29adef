/*
 * Turns a screen size into a scale and a canvas rectangle, with the same two helpers serving
 * configured roots and the default canvas. The scale comes first, since the canvas is the screen
 * divided by it. Nothing is cached, so a changed setting or screen size shows in the next call.
 * Enabling and disabling a root enters it in and takes it out of the engine's shared list, which
 * supplies the drawing order.
 */
#include "engine/ui/UiRoot.h"

#include <algorithm>
#include <cmath>

#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/UiRoots.h"

namespace engine {
namespace {

float ScaleFor(const glm::vec2& reference, float match, bool expand, int screenWidth, int screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0 || reference.x <= 0.0f || reference.y <= 0.0f) return 1.0f;
  // Logs make the blend geometric: 1440x1280 on a 720x1280 reference gives 1 and 0, so a match of
  // 0.5 yields 2^0.5, about 1.41.
  const float byWidth = std::log2(static_cast<float>(screenWidth) / reference.x);
  const float byHeight = std::log2(static_cast<float>(screenHeight) / reference.y);
  // The same screen gives scale 1 here, and a canvas 1440 wide.
  if (expand) return std::exp2(std::min(byWidth, byHeight));
  const float t = std::clamp(match, 0.0f, 1.0f);
  return std::exp2(byWidth + (byHeight - byWidth) * t);
}

UiPlacement CanvasOf(const glm::vec2& reference, float scale, int screenWidth, int screenHeight) {
  UiPlacement canvas;
  // Keeps the layout at a usable size when the screen is empty.
  if (screenWidth <= 0 || screenHeight <= 0) canvas.rect.size = reference;
  else canvas.rect.size = glm::vec2(static_cast<float>(screenWidth), static_cast<float>(screenHeight)) / scale;
  return canvas;
}

}  // namespace

void UiRoot::Describe(FieldVisitor& v) {
  v("referenceResolution", m_referenceResolution);
  v("matchWidthOrHeight", m_matchWidthOrHeight);
  v("expand", m_expand);
  v("sortOrder", m_sortOrder);
}

void UiRoot::OnEnable() { UiRoots::Current().Add(*this); }
void UiRoot::OnDisable() { UiRoots::Current().Remove(*this); }

float UiRoot::ScaleFactor(int screenWidth, int screenHeight) const {
  return ScaleFor(m_referenceResolution, m_matchWidthOrHeight, m_expand, screenWidth, screenHeight);
}

glm::vec2 UiRoot::CanvasSize(int screenWidth, int screenHeight) const {
  return CanvasPlacement(screenWidth, screenHeight).rect.size;
}

UiPlacement UiRoot::CanvasPlacement(int screenWidth, int screenHeight) const {
  return CanvasOf(m_referenceResolution, ScaleFactor(screenWidth, screenHeight), screenWidth, screenHeight);
}

float UiRoot::DefaultScaleFactor(int screenWidth, int screenHeight) {
  return ScaleFor({kReferenceWidth, kReferenceHeight}, 0.0f, false, screenWidth, screenHeight);
}

UiPlacement UiRoot::DefaultCanvasPlacement(int screenWidth, int screenHeight) {
  return CanvasOf({kReferenceWidth, kReferenceHeight}, DefaultScaleFactor(screenWidth, screenHeight), screenWidth,
                  screenHeight);
}

void UiRoot::CollectInDrawOrder(World& world, std::vector<UiRoot*>& out) { UiRoots::Current().InDrawOrder(world, out); }

}  // namespace engine

