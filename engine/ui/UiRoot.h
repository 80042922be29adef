#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiPlacement.h"

namespace engine {

class World;

// A layer root: the canvas its widgets are laid out on, in reference pixels. The canvas is
// scaled to the screen by matching its width (matchWidthOrHeight 0), its height (1) or a
// blend of both (weighted in log space, so 0.5 on a screen twice as wide and half as tall
// keeps the scale 1); the side that is not matched follows the screen's aspect, so anchors
// reach the real screen edges. The root object's own Transform and RectWidget are not used:
// the canvas always covers the screen, bottom-left at the origin. Roots with a higher sort
// order are drawn over (and take taps before) those with a lower one; a root nested inside
// another is a canvas of its own.
//
// With "expand" the canvas is never smaller than the reference resolution on either side: the
// scale is that of the side with less room, so a layout made for the reference fits a screen of
// any aspect and the other side gains the extra room (matchWidthOrHeight is then not used).
//
// JSON fields: "referenceResolution" ([w, h], default [720, 1280]), "matchWidthOrHeight"
// (0 to 1, default 0), "expand" (default false), "sortOrder" (integer, default 0).
class UiRoot final : public Component {
 public:
  static constexpr float kReferenceWidth = 720.0f;
  static constexpr float kReferenceHeight = 1280.0f;

  void Describe(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  const glm::vec2& ReferenceResolution() const { return m_referenceResolution; }
  void SetReferenceResolution(const glm::vec2& resolution) { m_referenceResolution = resolution; }
  float MatchWidthOrHeight() const { return m_matchWidthOrHeight; }
  void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }
  bool Expand() const { return m_expand; }
  void SetExpand(bool expand) { m_expand = expand; }
  int SortOrder() const { return m_sortOrder; }
  void SetSortOrder(int order) { m_sortOrder = order; }

  // Screen pixels per reference pixel; 1 for an empty screen size.
  float ScaleFactor(int screenWidth, int screenHeight) const;
  // The canvas size in reference pixels: the screen divided by the scale.
  glm::vec2 CanvasSize(int screenWidth, int screenHeight) const;
  UiPlacement CanvasPlacement(int screenWidth, int screenHeight) const;
  // The same for widgets outside any root: a canvas of the default reference resolution.
  static float DefaultScaleFactor(int screenWidth, int screenHeight);
  static UiPlacement DefaultCanvasPlacement(int screenWidth, int screenHeight);

  // Visits the active objects below this root in drawing order (each parent before its
  // children, earlier siblings before later ones, so a later visit is drawn over an earlier
  // one) with their placements: visit(GameObject&, const UiPlacement&). Nested roots and their
  // trees are left out: they are canvases of their own.
  template <class F>
  void ForEachWidget(int screenWidth, int screenHeight, F&& visit) const;

  // The active and enabled roots of every loaded scene (and of the objects kept across loads),
  // in drawing order: ascending sort order, equal orders in scene and hierarchy order. Kept as
  // the roots are enabled and disabled (see UiRoots), so asking walks no objects.
  static void CollectInDrawOrder(World& world, std::vector<UiRoot*>& out);

 private:
  template <class F>
  static void VisitChildren(const GameObject& parent, const UiPlacement& placement, F& visit);

  glm::vec2 m_referenceResolution{kReferenceWidth, kReferenceHeight};
  float m_matchWidthOrHeight = 0.0f;
  bool m_expand = false;
  int m_sortOrder = 0;
};

template <class F>
void UiRoot::ForEachWidget(int screenWidth, int screenHeight, F&& visit) const {
  VisitChildren(GetGameObject(), CanvasPlacement(screenWidth, screenHeight), visit);
}

template <class F>
void UiRoot::VisitChildren(const GameObject& parent, const UiPlacement& placement, F& visit) {
  for (const auto& child : parent.Children()) {
    if (!child->ActiveInHierarchy() || child->GetComponent<UiRoot>()) continue;
    const UiPlacement placed = UiPlacement::OfChild(placement, *child);
    visit(*child, placed);
    VisitChildren(*child, placed, visit);
  }
}

}  // namespace engine
