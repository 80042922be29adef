/*
 * Turns elapsed time into eased values. Each curve evaluates a polynomial f of x = t / d with f(0)
 * = 0 and f(1) = 1, and returns b + c * f, so it starts at b and ends at b + c. EasingFloat picks
 * the curve by EaseType. Two-component vectors ease each component through it, while
 * three-component vectors, colours and rotations take one clamped factor from EasedFactor and
 * blend with that.
 */
#include "screens/Easing.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

namespace {

struct Powers {
  float x, x2, x3, x4, x5;
};

Powers PowersOf(float t, float d) {
  // d must not be 0: 0 / 0 is NaN, which would pass through every curve.
  const float x = t / d;
  const float x2 = x * x;
  const float x3 = x2 * x;
  return {x, x2, x3, x2 * x2, x3 * x2};
}

// The rotation about z, then x, then y, the order designers' Euler angles are written in.
glm::quat EulerDegrees(glm::vec3 degrees) {
  const glm::vec3 r = glm::radians(degrees);
  // The rightmost factor acts first, so swapping the factors changes the rotation.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Normalised lerp along the shorter arc: q and -q are the same rotation.
glm::quat NormalizedLerp(glm::quat from, glm::quat to, float k) {
  if (glm::dot(from, to) < 0.0f) to = -to;
  // For unit inputs at most a right angle apart and k in 0 to 1, the sum is never shorter than
  // about 0.71, so it can be normalised.
  return glm::normalize(from * (1.0f - k) + to * k);
}

}  // namespace

float Easing::Linear(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  return b + c * p.x;
}

float Easing::InOutCubic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // The slope is 0 at both ends and the middle is exact: f(0.5) = -0.25 + 0.75 = 0.5.
  return b + c * (-2 * p.x3 + 3 * p.x2);
}

float Easing::InOutQuintic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Here the second derivative is 0 at both ends as well, so the motion starts and stops more
  // softly than in InOutCubic.
  return b + c * (6 * p.x5 - 15 * p.x4 + 10 * p.x3);
}

float Easing::InQuintic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  return b + c * p.x5;
}

float Easing::InQuartic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  return b + c * p.x4;
}

float Easing::InCubic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  return b + c * p.x3;
}

float Easing::InQuadratic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  return b + c * p.x2;
}

float Easing::OutQuintic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Expanded form of 1 - (1 - x)^5, the mirror of InQuintic: at half time it is already at 0.969,
  // where InQuintic is at 0.031.
  return b + c * (p.x5 - 5 * p.x4 + 10 * p.x3 - 10 * p.x2 + 5 * p.x);
}

float Easing::OutQuartic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Expanded form of 1 - (1 - x)^4.
  return b + c * (-p.x4 + 4 * p.x3 - 6 * p.x2 + 4 * p.x);
}

float Easing::OutCubic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Expanded form of 1 - (1 - x)^3.
  return b + c * (p.x3 - 3 * p.x2 + 3 * p.x);
}

float Easing::OutInCubic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Equals 0.5 + 4 * (x - 0.5)^3: fast at both ends, with a standstill at the middle.
  return b + c * (4 * p.x3 - 6 * p.x2 + 3 * p.x);
}

float Easing::BackInCubic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Goes backward first: lowest at x = 0.5 with -0.25, and back at the start value at x = 0.75.
  return b + c * (4 * p.x3 - 3 * p.x2);
}

float Easing::BackInQuartic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Dips deeper than the cubic, to about -0.39 near x = 0.57.
  return b + c * (2 * p.x4 + 2 * p.x3 - 3 * p.x2);
}

float Easing::OutBackCubic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // BackInCubic mirrored, 1 - f(1 - x): it passes the end at x = 0.25 and peaks at 1.25 at half
  // time.
  return b + c * (4 * p.x3 - 9 * p.x2 + 6 * p.x);
}

float Easing::OutBackQuartic(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // BackInQuartic mirrored; f(0.5) = 1.375.
  return b + c * (-2 * p.x4 + 10 * p.x3 - 15 * p.x2 + 8 * p.x);
}

float Easing::OutElasticSmall(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // Swings around the end value: about 1.17 at x = 0.2, 0.91 at 0.5 and 1.03 at 0.8.
  return b + c * (33 * p.x5 - 106 * p.x4 + 126 * p.x3 - 67 * p.x2 + 15 * p.x);
}

float Easing::OutElasticBig(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // The same swings, about twice as wide: 1.34, 0.81 and 1.07 at those points.
  return b + c * (56 * p.x5 - 175 * p.x4 + 200 * p.x3 - 100 * p.x2 + 20 * p.x);
}

float Easing::InElasticSmall(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // OutElasticSmall mirrored, so the swings lie around the start value: about -0.17 at x = 0.8.
  return b + c * (33 * p.x5 - 59 * p.x4 + 32 * p.x3 - 5 * p.x2);
}

float Easing::InElasticBig(float t, float b, float c, float d) {
  const Powers p = PowersOf(t, d);
  // OutElasticBig mirrored: about -0.34 at x = 0.8.
  return b + c * (56 * p.x5 - 105 * p.x4 + 60 * p.x3 - 10 * p.x2);
}

float Easing::EasingFloat(float t, float from, float to, float d, EaseType easeType) {
  const float change = to - from;
  // Without a default label, compilers can warn when a new EaseType has no case here.
  switch (easeType) {
    case EaseType::Linear: return Linear(t, from, change, d);
    case EaseType::InOutCubic: return InOutCubic(t, from, change, d);
    case EaseType::InOutQuintic: return InOutQuintic(t, from, change, d);
    case EaseType::InQuintic: return InQuintic(t, from, change, d);
    case EaseType::InQuartic: return InQuartic(t, from, change, d);
    case EaseType::InCubic: return InCubic(t, from, change, d);
    case EaseType::InQuadratic: return InQuadratic(t, from, change, d);
    case EaseType::OutQuintic: return OutQuintic(t, from, change, d);
    case EaseType::OutQuartic: return OutQuartic(t, from, change, d);
    case EaseType::OutCubic: return OutCubic(t, from, change, d);
    case EaseType::OutInCubic: return OutInCubic(t, from, change, d);
    case EaseType::BackInCubic: return BackInCubic(t, from, change, d);
    case EaseType::BackInQuartic: return BackInQuartic(t, from, change, d);
    case EaseType::OutBackCubic: return OutBackCubic(t, from, change, d);
    case EaseType::OutBackQuartic: return OutBackQuartic(t, from, change, d);
    case EaseType::OutElasticSmall: return OutElasticSmall(t, from, change, d);
    case EaseType::OutElasticBig: return OutElasticBig(t, from, change, d);
    case EaseType::InElasticSmall: return InElasticSmall(t, from, change, d);
    case EaseType::InElasticBig: return InElasticBig(t, from, change, d);
  }
  // A value outside the enumeration still reaches its end: treat it as Linear.
  return Linear(t, from, change, d);
}

float Easing::EasedFactor(float t, float d, EaseType easeType) {
  // The clamp cuts off overshoot: with BackInCubic the factor stays 0 until x passes 0.75, then
  // runs to 1.
  return std::clamp(EasingFloat(t, 0.0f, 1.0f, d, easeType), 0.0f, 1.0f);
}

glm::vec2 Easing::EasingVector2(float t, glm::vec2 from, glm::vec2 to, float d, EaseType easeType) {
  const float x = EasingFloat(t, from.x, to.x, d, easeType);
  const float y = EasingFloat(t, from.y, to.y, d, easeType);
  return {x, y};
}

glm::vec3 Easing::EasingVector3(float t, glm::vec3 from, glm::vec3 to, float d, EaseType easeType) {
  return glm::mix(from, to, EasedFactor(t, d, easeType));
}

engine::Color Easing::EasingColor(float t, engine::Color from, engine::Color to, float d,
                                  EaseType easeType) {
  const float k = EasedFactor(t, d, easeType);
  return {glm::mix(from.r, to.r, k), glm::mix(from.g, to.g, k), glm::mix(from.b, to.b, k),
          glm::mix(from.a, to.a, k)};
}

glm::quat Easing::EasingQuaternion(float t, glm::quat from, glm::quat to, float d,
                                   EaseType easeType) {
  return NormalizedLerp(from, to, EasedFactor(t, d, easeType));
}

glm::quat Easing::EasingQuaternion(float t, glm::vec3 from, glm::vec3 to, float d,
                                   EaseType easeType) {
  const glm::quat fromRotation = EulerDegrees(from);
  const glm::quat toRotation = EulerDegrees(to);
  // Only the final orientations count, not the angles between: 0 to 350 degrees about one axis
  // turns 10 degrees backward, and 0 to 360 does not turn.
  return EasingQuaternion(t, fromRotation, toRotation, d, easeType);
}
