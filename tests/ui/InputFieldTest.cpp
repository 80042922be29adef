/*
 * Checks how a text field filters typing, moves its caret, reports changes, feeds its label and
 * holds the focus. Each fixture test gets its own engine and a field on a fresh object, drives the
 * field through its public calls and reads back the result. Change events reach the fixture's log
 * only after a test subscribes, so the moment of subscribing decides what is counted. Lengths and
 * caret positions are in code points, not bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Delegate.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UnicodeText.h"

namespace {

using engine::InputField;
using ContentType = engine::InputField::ContentType;

class InputFieldTest : public ::testing::Test {
 protected:
  InputFieldTest() : m_object(engine::GameObject::Create("InputName")), m_field(m_object->AddComponent<InputField>()) {}

  // Logs the text each change event carries. The constructor leaves subscribing to the test, so
  // text set before this call stays out of the log.
  void Listen() {
    m_field->OnValueChanged().AddListener(
        engine::Delegate<void(const std::string&)>::FromCallable([this](const std::string& text) { m_changes.push_back(text); }));
  }

  // Members are set up in declaration order: the engine exists before the object is created, and
  // m_object before m_field is added to it.
  engine::Engine m_engine;
  engine::GameObject* m_object;
  InputField* m_field;
  std::vector<std::string> m_changes;
};

// Each event carries the whole text so far, not the new character. A refused character returns 0
// and fires nothing.
TEST_F(InputFieldTest, TypingOneCharacterAtATimeFiresOneChangePerCharacter) {
  m_field->SetContentType(ContentType::Alphanumeric);
  Listen();
  for (const char* typed : {"B", "o", "b", "7"}) m_field->AppendTyped(typed);
  EXPECT_EQ(m_changes, (std::vector<std::string>{"B", "Bo", "Bob", "Bob7"}));
  EXPECT_EQ(m_field->AppendTyped("!"), 0u);
  EXPECT_EQ(m_field->GetText(), "Bob7");
  EXPECT_EQ(m_changes.size(), 4u);
}

struct TypingCase {
  const char* name;
  ContentType type;
  const char* typed;
  const char* expected;
};

// Typing is filtered one character at a time: a refused one is left out and the rest still go in.
// A mark shares the fate of the character typed before it, so the accent after a dropped hyphen
// does not land on the letter in front of the hyphen.
TEST_F(InputFieldTest, TheContentTypeDecidesWhichTypedCharactersGoIn) {
  // The ill-formed literals are split because b and c are hex digits and would otherwise be read
  // into the escape before them.
  const TypingCase cases[] = {
      {"alphanumeric drops space and punctuation", ContentType::Alphanumeric, "Bob 7!_-.", "Bob7"},
      {"Latin letters with marks", ContentType::Alphanumeric, "Zoë Amélie", "ZoëAmélie"},
      {"Cyrillic", ContentType::Alphanumeric, "Юля", "Юля"},
      {"Greek", ContentType::Alphanumeric, "Δημήτρης", "Δημήτρης"},
      {"Chinese", ContentType::Alphanumeric, "李雷", "李雷"},
      {"decomposed accent", ContentType::Alphanumeric, "Zoe\u0308", "Zoe\u0308"},
      {"stacked marks on one letter", ContentType::Alphanumeric, "e\u0301\u0323", "e\u0301\u0323"},
      {"a mark with no letter before it", ContentType::Alphanumeric, "\u0308\u20DDZoe", "Zoe"},
      {"the marks of a dropped character go with it", ContentType::Alphanumeric, "a-\u0301b", "ab"},
      {"Arabic-Indic digits", ContentType::Alphanumeric, "\u0663\u0664", "\u0663\u0664"},
      {"symbols and emoji", ContentType::Alphanumeric, "a\u00d7b\u20ac\U0001F600c", "abc"},
      {"standard keeps spaces and punctuation", ContentType::Standard, "Bob 7!", "Bob 7!"},
      {"standard drops control characters", ContentType::Standard, "a\nb\tc\x7f", "abc"},
      {"integer with a leading minus", ContentType::IntegerNumber, "-12a3", "-123"},
      {"integer refuses a minus inside", ContentType::IntegerNumber, "1-2", "12"},
      {"integer takes one minus only", ContentType::IntegerNumber, "--5", "-5"},
      {"integer refuses non-ASCII digits", ContentType::IntegerNumber, "4\u06635", "45"},
      {"ill-formed bytes are dropped", ContentType::Standard, "a\xff" "b\xc3" "c\xe2\x82", "abc"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty field, since leftover text would affect where marks and minus
    // signs may go.
    m_field->SetText("");
    m_field->SetContentType(c.type);
    m_field->AppendTyped(c.typed);
    EXPECT_EQ(m_field->GetText(), c.expected);
  }
}

TEST_F(InputFieldTest, AMarkNeedsALetterBeforeTheCaretAndGoesWithItsLetter) {
  m_field->SetContentType(ContentType::Alphanumeric);
  m_field->SetText("ab");
  m_field->SetCaretPosition(0);
  EXPECT_EQ(m_field->AppendTyped("\u0301"), 0u);
  m_field->SetCaretPosition(1);
  EXPECT_EQ(m_field->AppendTyped("\u0301"), 1u);
  EXPECT_EQ(m_field->GetText(), "a\u0301b");
  // Deleting the letter under the mark would leave the mark first: it goes too.
  m_field->SetCaretPosition(1);
  EXPECT_TRUE(m_field->Backspace());
  EXPECT_EQ(m_field->GetText(), "b");
  EXPECT_EQ(m_field->CaretPosition(), 0u);
  // Nor does it move onto the letter before; deleting the mark itself leaves its letter.
  m_field->SetText("xa\u0301\u0323y");
  // The caret now stands between the a and its two marks, so deleting the a takes all three and
  // leaves x and y.
  m_field->SetCaretPosition(2);
  EXPECT_TRUE(m_field->Backspace());
  EXPECT_EQ(m_field->GetText(), "xy");
  // SetText leaves the caret at the end, here behind the mark, so Backspace removes the mark
  // alone.
  m_field->SetText("xa\u0301");
  EXPECT_TRUE(m_field->Backspace());
  EXPECT_EQ(m_field->GetText(), "xa");
}

TEST_F(InputFieldTest, TheLimitCountsCharactersAndBackspaceDeletesWholeCharacters) {
  m_field->SetContentType(ContentType::Alphanumeric);
  m_field->SetCharacterLimit(3);
  EXPECT_EQ(m_field->AppendTyped("Юляx"), 3u);
  EXPECT_EQ(m_field->GetText(), "Юля");  // three characters in six bytes
  m_field->SetText("");
  // Subscribed after the clearing SetText, so the log starts with the first typed letter.
  Listen();
  EXPECT_EQ(m_field->AppendTyped("Zoë7"), 3u);
  EXPECT_EQ(m_field->GetText(), "Zoë");  // three characters in four bytes
  EXPECT_EQ(m_field->AppendTyped("x"), 0u);
  EXPECT_TRUE(m_field->Backspace());
  EXPECT_EQ(m_field->GetText(), "Zo");
  EXPECT_EQ(m_field->CaretPosition(), 2u);
  EXPECT_EQ(m_field->AppendTyped("я"), 1u);
  // One call that types three accepted characters fires three events; the refused 7 and x add
  // none, while Backspace adds the shortened text.
  EXPECT_EQ(m_changes, (std::vector<std::string>{"Z", "Zo", "Zoë", "Zo", "Zoя"}));

  EXPECT_TRUE(m_field->Backspace());
  EXPECT_TRUE(m_field->Backspace());
  EXPECT_TRUE(m_field->Backspace());
  EXPECT_EQ(m_changes.back(), "");
  const std::size_t before = m_changes.size();
  EXPECT_FALSE(m_field->Backspace());
  EXPECT_EQ(m_changes.size(), before);
}

TEST_F(InputFieldTest, TypingAndBackspaceWorkAtTheCaret) {
  m_field->SetText("Bb");
  m_field->SetCaretPosition(1);
  m_field->AppendTyped("o");
  EXPECT_EQ(m_field->GetText(), "Bob");
  EXPECT_EQ(m_field->CaretPosition(), 2u);
  m_field->SetCaretPosition(1);
  m_field->Backspace();
  EXPECT_EQ(m_field->GetText(), "ob");
  // A position past the end is clamped to the length, 2 here.
  m_field->SetCaretPosition(99);
  EXPECT_EQ(m_field->CaretPosition(), 2u);

  // An integer's minus goes only in front, and nothing goes before it.
  m_field->SetText("-5");
  m_field->SetContentType(ContentType::IntegerNumber);
  m_field->SetCaretPosition(0);
  EXPECT_EQ(m_field->AppendTyped("3"), 0u);
  m_field->SetCaretPosition(1);
  EXPECT_EQ(m_field->AppendTyped("3"), 1u);
  EXPECT_EQ(m_field->GetText(), "-35");
}

TEST_F(InputFieldTest, TextFromCodeIsTakenAsGivenAndFiresOnlyWhenItChanges) {
  m_field->SetContentType(ContentType::Alphanumeric);
  // Neither the type nor the limit applies to SetText: the name below has a space and 12
  // characters against a limit of 8.
  m_field->SetCharacterLimit(8);
  // As the login screen does: fill first, subscribe after, so filling is no edit.
  m_field->SetText("Rookie Rider");
  Listen();
  EXPECT_EQ(m_field->GetText(), "Rookie Rider");
  EXPECT_EQ(m_field->CaretPosition(), 12u);
  EXPECT_TRUE(m_changes.empty());

  m_field->SetText("Rookie Rider");
  EXPECT_TRUE(m_changes.empty());
  m_field->SetText("Zoë");
  EXPECT_EQ(m_changes, (std::vector<std::string>{"Zoë"}));
  m_field->AppendTyped("s");
  EXPECT_EQ(m_changes.back(), "Zoës");
}

TEST_F(InputFieldTest, TheLabelShowsTheTextAndThePlaceholderOnlyWhileEmpty) {
  auto* label = engine::GameObject::Create("Text", &m_object->GetTransform())->AddComponent<engine::Text>();
  auto* hint = engine::GameObject::Create("Placeholder", &m_object->GetTransform())->AddComponent<engine::Text>();
  m_field->SetText("Юля");
  // The text was set before the label was attached, so attaching has to copy it over at once.
  m_field->SetTextComponent(label);
  m_field->SetPlaceholder(hint);
  EXPECT_EQ(label->GetText(), "Юля");
  EXPECT_FALSE(hint->IsEnabled());
  for (int i = 0; i < 3; ++i) m_field->Backspace();
  EXPECT_EQ(label->GetText(), "");
  EXPECT_TRUE(hint->IsEnabled());
  m_field->AppendTyped("B");
  EXPECT_EQ(label->GetText(), "B");
  EXPECT_FALSE(hint->IsEnabled());
}

TEST_F(InputFieldTest, OneFieldHoldsTheFocusAndOnlyWhileItCanTakeInput) {
  auto* other = engine::GameObject::Create("Other")->AddComponent<InputField>();
  m_field->SetFocused(true);
  EXPECT_TRUE(m_field->IsFocused());
  other->SetFocused(true);
  EXPECT_TRUE(other->IsFocused());
  EXPECT_FALSE(m_field->IsFocused());
  EXPECT_EQ(InputField::Focused(), other);

  // Going inactive drops the focus, and an inactive field refuses it afterwards.
  other->GetGameObject().SetActive(false);
  EXPECT_EQ(InputField::Focused(), nullptr);
  other->SetFocused(true);
  EXPECT_FALSE(other->IsFocused());

  m_field->SetInteractable(false);
  m_field->SetFocused(true);
  EXPECT_FALSE(m_field->IsFocused());
  m_field->SetInteractable(true);
  m_field->SetFocused(true);
  // m_object and m_field must not be used from here on, so the check goes through the static
  // Focused().
  engine::GameObject::DestroyImmediate(m_object);
  EXPECT_EQ(InputField::Focused(), nullptr);
}

// The refused list holds the multiplication and division signs (U+00D7, U+00F7) because they sit
// among the Latin-1 letters, where a plain range check would let them in. The accepted list
// includes a combining mark and U+20000, which lies past the 16-bit range.
TEST(UnicodeTextTest, LettersAndDigitsOfEveryScriptAgainstTheirNeighbours) {
  for (char32_t c : {U'a', U'Z', U'0', U'ß', U'ë', U'Ł', U'Ω', U'я', U'ש', U'ب', U'क', U'ก', U'あ', U'カ', U'李', U'한',
                     U'\u0301', U'\u0663', U'\U00020000'})
    EXPECT_TRUE(engine::UnicodeText::IsLetterOrDigit(c)) << static_cast<unsigned>(c);
  for (char32_t c : {U' ', U'!', U'_', U'-', U'@', U'\u00d7', U'\u00f7', U'\u2013', U'\u20ac', U'\u3000', U'\U0001F600',
                     U'\u0000', U'\uFFFD'})
    EXPECT_FALSE(engine::UnicodeText::IsLetterOrDigit(c)) << static_cast<unsigned>(c);
}

}  // namespace
