#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace engine {

// A single-line text entry. The player's typing arrives through AppendTyped and Backspace
// (UiInput feeds them to the focused field); both edit at the caret and fire the value-changed
// event once for every character that goes in or out. Text set from code is taken as given
// (the content type and the limit govern only what the player types, so a stored name shows
// exactly as stored) and fires the event when it differs, as component engines do; subscribe
// after setting it to skip that call. Lengths, the limit and the caret count characters (code
// points), never bytes.
//
// Content types: Standard (anything but control characters), Alphanumeric (letters and digits
// of every script, so "Zoë", "Юля" and "李雷" are names; combining marks count with the
// letters; spaces, punctuation and symbols are refused), IntegerNumber (ASCII digits, and a
// minus sign in front).
//
// JSON fields: "text", "contentType" (0 Standard, 1 Alphanumeric, 2 IntegerNumber),
// "characterLimit" (0 = none), "interactable" (default true), "textComponent" (the Text that
// shows the field's text, kept in step with it), "placeholder" (a Text shown only while the
// field is empty).
class InputField final : public Component {
 public:
  enum class ContentType : int { Standard = 0, Alphanumeric = 1, IntegerNumber = 2 };

  void Describe(FieldVisitor& v) override;
  void Awake() override;
  void OnDisable() override;

  const std::string& GetText() const { return m_text; }
  void SetText(std::string text);
  ContentType GetContentType() const { return m_contentType; }
  void SetContentType(ContentType type) { m_contentType = type; }
  int CharacterLimit() const { return m_characterLimit; }
  void SetCharacterLimit(int limit) { m_characterLimit = limit; }
  bool Interactable() const { return m_interactable; }
  void SetInteractable(bool interactable);
  Event<const std::string&>& OnValueChanged() { return m_onValueChanged; }
  Text* TextComponent() const { return m_textComponent.Get(); }
  Text* Placeholder() const { return m_placeholder.Get(); }
  void SetTextComponent(Text* label);
  void SetPlaceholder(Text* placeholder);

  // Typed UTF-8: each character the content type accepts goes in at the caret while the limit
  // allows; the others (and ill-formed bytes) are dropped. Returns how many went in.
  std::size_t AppendTyped(std::string_view utf8);
  // Deletes the character before the caret; false when there is none.
  bool Backspace();

  // Caret, in characters from the start (0 to the text's length); for the renderer and the keys.
  std::size_t CaretPosition() const { return m_caret; }
  void SetCaretPosition(std::size_t position);
  // One field at a time holds the keyboard focus: given by a press on the field and taken by a
  // press elsewhere (UiInput), or from code; focusing a field unfocuses the one before. A field
  // that is inactive, disabled or not interactable cannot hold it.
  bool IsFocused() const { return Focused() == this; }
  void SetFocused(bool focused);
  static InputField* Focused();

  // Whether `character` may be typed at `caret` into `text` under this field's content type.
  bool Accepts(char32_t character, const std::string& text, std::size_t caret) const;

 private:
  void Changed();
  void RefreshLabels();

  std::string m_text;
  ContentType m_contentType = ContentType::Standard;
  int m_characterLimit = 0;
  bool m_interactable = true;
  Ref<Text> m_textComponent;
  Ref<Text> m_placeholder;
  Event<const std::string&> m_onValueChanged;
  std::size_t m_caret = 0;
  static Ref<InputField> ms_focused;
};

}  // namespace engine
