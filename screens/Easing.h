#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "screens/EaseType.h"

// Polynomial easing curves of the normalised time t / d, in single precision, holding no state.
// t is the elapsed time and d the duration (same unit, d > 0).
class Easing {
 public:
  // from + (to - from) * f(t / d); neither t nor the result is clamped, so the back and elastic
  // curves overshoot and times outside [0, d] extrapolate the polynomial.
  static float EasingFloat(float t, float from, float to, float d, EaseType easeType);
  // Per component through EasingFloat, unclamped.
  static glm::vec2 EasingVector2(float t, glm::vec2 from, glm::vec2 to, float d, EaseType easeType);
  // The eased factor is clamped to [0, 1]: the result stays between from and to.
  static glm::vec3 EasingVector3(float t, glm::vec3 from, glm::vec3 to, float d, EaseType easeType);
  static engine::Color EasingColor(float t, engine::Color from, engine::Color to, float d,
                                   EaseType easeType);
  // Normalised linear interpolation along the shorter arc, factor clamped to [0, 1].
  static glm::quat EasingQuaternion(float t, glm::quat from, glm::quat to, float d,
                                    EaseType easeType);
  // from and to are Euler angles in degrees (applied about z, then x, then y).
  static glm::quat EasingQuaternion(float t, glm::vec3 from, glm::vec3 to, float d,
                                    EaseType easeType);

 private:
  // Each curve: begin + change * f(time / duration).
  static float Linear(float t, float b, float c, float d);
  static float InOutCubic(float t, float b, float c, float d);
  static float InOutQuintic(float t, float b, float c, float d);
  static float InQuintic(float t, float b, float c, float d);
  static float InQuartic(float t, float b, float c, float d);
  static float InCubic(float t, float b, float c, float d);
  static float InQuadratic(float t, float b, float c, float d);
  static float OutQuintic(float t, float b, float c, float d);
  static float OutQuartic(float t, float b, float c, float d);
  static float OutCubic(float t, float b, float c, float d);
  static float OutInCubic(float t, float b, float c, float d);
  static float BackInCubic(float t, float b, float c, float d);
  static float BackInQuartic(float t, float b, float c, float d);
  static float OutBackCubic(float t, float b, float c, float d);
  static float OutBackQuartic(float t, float b, float c, float d);
  static float OutElasticSmall(float t, float b, float c, float d);
  static float OutElasticBig(float t, float b, float c, float d);
  static float InElasticSmall(float t, float b, float c, float d);
  static float InElasticBig(float t, float b, float c, float d);

  static float EasedFactor(float t, float d, EaseType easeType);
};
