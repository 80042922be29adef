#pragma once

#include <functional>
#include <vector>

#include "engine/core/Color.h"

class BaseCharacter;

// The riders of the coming or running race as the screens read them: the roster's player and its
// two lists, and the roster's "create the field". They come from the running race controller's
// roster (none outside a race scene: an empty field), unless a source is installed in its place
// (the screens' tests ride stand-in riders).
class RaceField {
 public:
  struct Source {
    std::function<void()> createCharacters;
    std::function<BaseCharacter*()> player;
    // The player first, then the computer riders in creation order.
    std::function<std::vector<BaseCharacter*>()> allCharacters;
    // Leader first, as last ranked.
    std::function<std::vector<BaseCharacter*>()> allCharactersByRanking;
  };

  static void SetSource(Source source) { ms_source = std::move(source); }
  static void ClearSource() { ms_source = {}; }

  static void CreateCharacters();
  static BaseCharacter* Player();
  static std::vector<BaseCharacter*> AllCharacters();
  static std::vector<BaseCharacter*> AllCharactersByRanking();
  // The same into the caller's list, whose capacity is reused: for a reader every frame.
  static void AllCharactersByRanking(std::vector<BaseCharacter*>& out);

  // A rider's plate colour: the UI colour of the skin its mount shows (m_data.m_skinIndex). A rider
  // without a mount, or with an index outside the skins, gets white rather than a read past the list.
  static engine::Color UiColor(const BaseCharacter& rider);

 private:
  inline static Source ms_source;
};
