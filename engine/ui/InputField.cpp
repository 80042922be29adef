#include "engine/ui/InputField.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Utf8.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/ui/Text.h"
#include "engine/ui/UnicodeText.h"

namespace engine {
namespace {

// Whether the character before `caret`, past any combining marks, is a letter or digit for a
// mark at `caret` to sit on.
bool HasBaseBefore(std::string_view text, std::size_t caret) {
  for (std::size_t index = std::min(caret, Utf8::CountCharacters(text)); index > 0; --index) {
    std::size_t length = 0;
    const char32_t c = Utf8::DecodeAt(text, Utf8::OffsetOfCharacter(text, index - 1), length);
    if (!UnicodeText::IsCombiningMark(c)) return UnicodeText::IsLetterOrDigit(c);
  }
  return false;
}

}  // namespace

Ref<InputField> InputField::ms_focused;

void InputField::Describe(FieldVisitor& v) {
  v("text", m_text);
  v("contentType", m_contentType);
  v("characterLimit", m_characterLimit);
  v("interactable", m_interactable);
  v("textComponent", m_textComponent);
  v("placeholder", m_placeholder);
}

void InputField::Awake() {
  m_caret = Utf8::CountCharacters(m_text);
  RefreshLabels();
}

void InputField::OnDisable() { SetFocused(false); }

void InputField::SetText(std::string text) {
  if (text == m_text) return;
  m_text = std::move(text);
  m_caret = Utf8::CountCharacters(m_text);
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
  if (c == Utf8::kInvalid || UnicodeText::IsControl(c)) return false;
  switch (m_contentType) {
    case ContentType::Standard:
      return true;
    case ContentType::Alphanumeric:
      // A mark alone is no letter: it needs a base, or a name could start with a pile of them.
      if (UnicodeText::IsCombiningMark(c)) return HasBaseBefore(text, caret);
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
  // Letters and digits only: the marks typed after a dropped character go with it.
  bool dropped = false;
  for (std::size_t offset = 0, length = 0; offset < utf8.size(); offset += length) {
    const char32_t c = Utf8::DecodeAt(utf8, offset, length);
    const bool orphan = dropped && m_contentType == ContentType::Alphanumeric && UnicodeText::IsCombiningMark(c);
    if (orphan || !Accepts(c, m_text, m_caret)) {
      dropped = true;
      continue;
    }
    dropped = false;
    const std::size_t count = Utf8::CountCharacters(m_text);
    if (m_characterLimit > 0 && count >= static_cast<std::size_t>(m_characterLimit)) break;
    std::string encoded;
    Utf8::Append(encoded, c);
    m_caret = std::min(m_caret, count);
    m_text.insert(Utf8::OffsetOfCharacter(m_text, m_caret), encoded);
    ++m_caret;
    ++accepted;
    Changed();
  }
  return accepted;
}

bool InputField::Backspace() {
  m_caret = std::min(m_caret, Utf8::CountCharacters(m_text));
  if (m_caret == 0) return false;
  const std::size_t from = Utf8::OffsetOfCharacter(m_text, m_caret - 1);
  std::size_t to = Utf8::OffsetOfCharacter(m_text, m_caret);
  --m_caret;
  std::size_t length = 0;
  if (m_contentType == ContentType::Alphanumeric && !UnicodeText::IsCombiningMark(Utf8::DecodeAt(m_text, from, length))) {
    // The marks after a deleted letter belong to it: left behind they could sit on nothing.
    for (; to < m_text.size(); to += length)
      if (!UnicodeText::IsCombiningMark(Utf8::DecodeAt(m_text, to, length))) break;
  }
  m_text.erase(from, to - from);
  Changed();
  return true;
}

void InputField::SetCaretPosition(std::size_t position) {
  m_caret = std::min(position, Utf8::CountCharacters(m_text));
}

void InputField::SetFocused(bool focused) {
  if (!focused) {
    if (IsFocused()) ms_focused = nullptr;
    return;
  }
  if (!m_interactable || !IsActiveAndEnabled() || IsFocused()) return;
  m_caret = Utf8::CountCharacters(m_text);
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
