#pragma once

namespace engine {

// Keyboard keys the game and its tools read. Letters and digits use their ASCII codes.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 256, DownArrow, LeftArrow, RightArrow,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift = 304, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
};

}  // namespace engine
