#pragma once

#include <gtest/gtest.h>

#include <string>

#include <glm/vec2.hpp>

#include "engine/app/Engine.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/UiRoot.h"

// Where a widget's rectangle sits in its parent: its rectangle fields, in the order designers
// think of them.
struct RectPlacement {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 sizeDelta{100.0f};
  glm::vec2 position{0.0f};
};

// A fresh engine with one canvas (a UiRoot at the root of the scene) on a 720x1280 screen.
class UiTestScene : public ::testing::Test {
 protected:

  UiTestScene() : m_canvas(engine::GameObject::Create("Canvas")), m_root(m_canvas->AddComponent<engine::UiRoot>()) {}

  engine::GameObject* NewRoot(const std::string& name, int sortOrder) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->AddComponent<engine::UiRoot>()->SetSortOrder(sortOrder);
    return object;
  }

  // A widget object under `parent` (the canvas when null).
  engine::GameObject* Widget(const std::string& name, const RectPlacement& placement, engine::GameObject* parent = nullptr) {
    engine::GameObject* object = engine::GameObject::Create(name, &(parent ? parent : m_canvas)->GetTransform());
    auto* rect = object->AddComponent<engine::RectWidget>();
    rect->SetAnchorMin(placement.anchorMin);
    rect->SetAnchorMax(placement.anchorMax);
    rect->SetPivot(placement.pivot);
    rect->SetSizeDelta(placement.sizeDelta);
    rect->SetAnchoredPosition(placement.position);
    return object;
  }

  // Centre-anchored widget whose rectangle on the 720x1280 canvas starts at `min`.
  engine::GameObject* WidgetAt(const std::string& name, glm::vec2 min, glm::vec2 size, engine::GameObject* parent = nullptr) {
    return Widget(name, {{0, 0}, {0, 0}, {0, 0}, size, min}, parent);
  }

  void Frame(engine::FrameInput input) {
    input.screenWidth = m_screenWidth;
    input.screenHeight = m_screenHeight;
    m_engine.RunFrame(input);
  }
  void Frame(float deltaSeconds = 1.0f / 60.0f) {
    engine::FrameInput input;
    input.deltaSeconds = deltaSeconds;
    Frame(input);
  }
  static engine::FrameInput Pointer(engine::PointerEvent::Kind kind, glm::vec2 at) {
    engine::FrameInput input;
    input.pointerEvents.push_back({kind, at});
    return input;
  }
  // Press in one frame, release in the next, at the same point.
  void Tap(glm::vec2 at) {
    Frame(Pointer(engine::PointerEvent::Kind::Press, at));
    Frame(Pointer(engine::PointerEvent::Kind::Release, at));
  }
  void Type(const std::string& text) {
    engine::FrameInput input;
    input.text = text;
    Frame(input);
  }
  void PressKey(engine::KeyCode key) {
    engine::FrameInput down;
    down.keyEvents.push_back({key, true});
    Frame(down);
    engine::FrameInput up;
    up.keyEvents.push_back({key, false});
    Frame(up);
  }

  engine::Engine m_engine;
  engine::GameObject* m_canvas;
  engine::UiRoot* m_root;
  int m_screenWidth = 720;
  int m_screenHeight = 1280;
};
