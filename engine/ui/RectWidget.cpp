/*
 * Computes widget rectangles from anchors, pivot and size, one parent-to-child step at a time.
 * Placement walks up to the nearest UiRoot and composes the steps back down; WorldRect takes the
 * bounds of that result, and ScreenRect scales those bounds to pixels. No result is stored, so
 * every call follows the current fields and Transforms.
 */
#include "engine/ui/RectWidget.h"

#include <vector>

#include "engine/app/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/UiRoot.h"

namespace engine {

void RectWidget::Describe(FieldVisitor& v) {
  v("anchorMin", m_anchorMin);
  v("anchorMax", m_anchorMax);
  v("pivot", m_pivot);
  v("sizeDelta", m_sizeDelta);
  // Visited through the Transform, its only store (see the class comment).
  glm::vec2 anchored = AnchoredPosition();
  v("anchoredPosition", anchored);
  // Written back only when the visitor changed the value, so merely reading the fields leaves the
  // Transform untouched.
  if (anchored != AnchoredPosition()) SetAnchoredPosition(anchored);
}

glm::vec2 RectWidget::AnchoredPosition() const {
  const glm::vec3& local = GetTransform().LocalPosition();
  return {local.x, local.y};
}

void RectWidget::SetAnchoredPosition(const glm::vec2& position) {
  Transform& t = GetTransform();
  t.SetLocalPosition(glm::vec3(position, t.LocalPosition().z));
}

UiRect RectWidget::LocalRect(const UiRect& parentRect) const {
  // With a parent 800 wide, anchors 0 to 1 and sizeDelta -40, the width is 760, and pivot 0.5 puts
  // min.x at -380.
  const glm::vec2 size = (m_anchorMax - m_anchorMin) * parentRect.size + m_sizeDelta;
  return {-m_pivot * size, size};
}

glm::vec2 RectWidget::PivotInParent(const UiRect& parentRect) const {
  const glm::vec2 anchorLow = parentRect.min + m_anchorMin * parentRect.size;
  const glm::vec2 anchorHigh = parentRect.min + m_anchorMax * parentRect.size;
  // The pivot also picks the reference point between the anchors: for a parent from -400 to 400
  // and anchors 0 to 1, pivot 0.25 gives -200 before the anchored position is added.
  return anchorLow + (anchorHigh - anchorLow) * m_pivot + AnchoredPosition();
}

UiPlacement RectWidget::Placement(int screenWidth, int screenHeight) const {
  // The chain from just below the canvas down to this object, laid out from the top.
  std::vector<const GameObject*> chain;
  const GameObject* object = &GetGameObject();
  const UiRoot* root = nullptr;
  for (; object; object = object->GetParent()) {
    // Leaves before the push, so the root's own object is not laid out as a child of its canvas.
    if ((root = object->GetComponent<UiRoot>())) break;
    chain.push_back(object);
  }
  UiPlacement placement = root ? root->CanvasPlacement(screenWidth, screenHeight)
                               : UiRoot::DefaultCanvasPlacement(screenWidth, screenHeight);
  // Runs from the topmost ancestor down, because each step needs its parent's finished placement.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) placement = UiPlacement::OfChild(placement, **it);
  return placement;
}

UiRect RectWidget::WorldRect(int screenWidth, int screenHeight) const {
  return Placement(screenWidth, screenHeight).Bounds();
}

UiRect RectWidget::WorldRect() const {
  // Input is asked for the screen size only while an engine is current.
  if (!Engine::HasCurrent()) return WorldRect(0, 0);
  return WorldRect(Input::ScreenWidth(), Input::ScreenHeight());
}

UiRect RectWidget::ScreenRect(int screenWidth, int screenHeight) const {
  const UiRoot* root = GetGameObject().GetComponentInParent<UiRoot>();
  const float scale = root ? root->ScaleFactor(screenWidth, screenHeight)
                           : UiRoot::DefaultScaleFactor(screenWidth, screenHeight);
  const UiRect world = WorldRect(screenWidth, screenHeight);
  return {world.min * scale, world.size * scale};
}

}  // namespace engine
