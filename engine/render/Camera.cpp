#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/serialize/FieldVisitor.h"

namespace engine {
namespace {

// Enabled cameras in the order they were enabled; a camera leaves the list when disabled or
// destroyed, so the list never outlives what it points to.
std::vector<Camera*>& EnabledCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

Camera* Camera::Main() {
  auto& cameras = EnabledCameras();
  return cameras.empty() ? nullptr : cameras.front();
}

void Camera::OnEnable() { EnabledCameras().push_back(this); }

void Camera::OnDisable() {
  auto& cameras = EnabledCameras();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

void Camera::Describe(FieldVisitor& v) {
  v("m_fieldOfView", m_fieldOfView);
  v("m_nearClipPlane", m_nearClipPlane);
  v("m_farClipPlane", m_farClipPlane);
  v("m_skyColor", m_skyColor);
  v("m_skyZenithColor", m_skyZenithColor);
}

}  // namespace engine
