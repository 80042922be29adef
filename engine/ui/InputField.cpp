#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/Text.h"
#include "engine/ui/UnicodeText.h"

namespace engine {

Ref<InputField> InputField::ms_focused;

InputField::InputField(const InputField& other)
    : Component(other),
      m_text(other.m_text),
      m_contentType(other.m_contentType),
      m_characterLimit(other.m_characterLimit),
      m_interactable(other.m_interactable),
      m_textComponent(other.m_textComponent),
      m_placeholder(other.m_placeholder),
      m_caret(UnicodeText::CountCharacters(other.m_text)) {}

void InputField::Describe(FieldVisitor& v) {
  v("text", m_text);
  v("contentType", m_contentType);
  v("characterLimit", m_characterLimit);
  v("interactable", m_interactable);
  v("textComponent", m_textComponent);
  v("placeholder", m_placeholder);
}

void InputField::Awake() {
  m_caret = UnicodeText::CountCharacters(m_text);
  RefreshLabels();
}

void InputField::OnDisable() { SetFocused(false); }

void InputField::SetText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  m_caret = UnicodeText::CountCharacters(m_text);
  Changed();
}

void InputField::SetInteractable(bool interactable) {
  m_interactable = interactable;
  if (!interactable) SetFocused(false);
}

void InputField::SetTextComponent(Text* label) {
  m_textComponent = label;
  RefreshLabels();
}

void InputField::SetPlaceholder(Text* placeholder) {
  m_placeholder = placeholder;
  RefreshLabels();
}

bool InputField::Accepts(char32_t c, const std::string& text, std::size_t caret) const {
  if (c == UnicodeText::kInvalid || UnicodeText::IsControl(c)) return false;
  switch (m_contentType) {
    case ContentType::Standard:
      return true;
    case ContentType::Alphanumeric:
      return UnicodeText::IsLetterOrDigit(c);
    case ContentType::IntegerNumber: {
      const bool signedAlready = !text.empty() && text.front() == '-';
      if (c == U'-') return caret == 0 && !signedAlready;
      return UnicodeText::IsAsciiDigit(c) && !(signedAlready && caret == 0);
    }
  }
  return false;
}

std::size_t InputField::AppendTyped(std::string_view utf8) {
  std::size_t accepted = 0;
  for (std::size_t offset = 0, length = 0; offset < utf8.size(); offset += length) {
    const char32_t c = UnicodeText::DecodeAt(utf8, offset, length);
    if (!Accepts(c, m_text, m_caret)) continue;
    const std::size_t count = UnicodeText::CountCharacters(m_text);
    if (m_characterLimit > 0 && count >= static_cast<std::size_t>(m_characterLimit)) break;
    std::string encoded;
    UnicodeText::Append(encoded, c);
    m_caret = std::min(m_caret, count);
    m_text.insert(UnicodeText::OffsetOfCharacter(m_text, m_caret), encoded);
    ++m_caret;
    ++accepted;
    Changed();
  }
  return accepted;
}

bool InputField::Backspace() {
  m_caret = std::min(m_caret, UnicodeText::CountCharacters(m_text));
  if (m_caret == 0) return false;
  const std::size_t from = UnicodeText::OffsetOfCharacter(m_text, m_caret - 1);
  const std::size_t to = UnicodeText::OffsetOfCharacter(m_text, m_caret);
  m_text.erase(from, to - from);
  --m_caret;
  Changed();
  return true;
}

void InputField::SetCaretPosition(std::size_t position) {
  m_caret = std::min(position, UnicodeText::CountCharacters(m_text));
}

void InputField::SetFocused(bool focused) {
  if (!focused) {
    if (IsFocused()) ms_focused = nullptr;
    return;
  }
  if (!m_interactable || !IsActiveAndEnabled() || IsFocused()) return;
  m_caret = UnicodeText::CountCharacters(m_text);
  ms_focused = this;
}

InputField* InputField::Focused() {
  InputField* field = ms_focused.Get();
  return field && field->IsActiveAndEnabled() ? field : nullptr;
}

void InputField::Changed() {
  RefreshLabels();
  // A copy: a listener may set the text again while it is being told of this change.
  const std::string text = m_text;
  m_onValueChanged.Invoke(text);
}

void InputField::RefreshLabels() {
  if (m_textComponent) m_textComponent->SetText(m_text);
  if (m_placeholder) m_placeholder->SetEnabled(m_text.empty());
}

}  // namespace engine
