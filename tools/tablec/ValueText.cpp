/*
 * Converts single table values between text and typed form. The integer and floating parsers are
 * thin wrappers over two templates that trim blanks, run std::from_chars and insist that the whole
 * text was used, while dates are scanned left to right by small helpers sharing one cursor. A
 * parser assigns its output only once everything has been checked, so on failure the caller's
 * value is unchanged and only the error text is set. Nothing is kept between calls.
 */
#include "ValueText.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

namespace {

// Strips spaces and tabs only, so a stray line break stays and makes the parsers fail. The result
// is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "literal" + std::string.
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// Int sets both the accepted range and the limits quoted in the message: "40000" as a 16-bit
// integer fails with "-32768 to 32767".
template <class Int>
bool ParseInteger(std::string_view text, Int& value, std::string_view what, std::string& error) {
  const std::string_view digits = Trim(text);
  Int parsed{};
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // Tested first because from_chars reports overflow separately from malformed text, and the user
  // needs to see the limits.
  if (ec == std::errc::result_out_of_range) {
    error = Quoted(text) + " is out of range for a " + std::string(what) + " (" +
            std::to_string(std::numeric_limits<Int>::min()) + " to " +
            std::to_string(std::numeric_limits<Int>::max()) + ")";
    return false;
  }
  // from_chars stops at the first character it cannot use and still succeeds, so "12abc" would
  // parse as 12 without the end check.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    error = Quoted(text) + " is not a " + std::string(what);
    return false;
  }
  value = parsed;
  return true;
}

template <class Float>
bool ParseFloating(std::string_view text, Float& value, std::string_view what, std::string& error) {
  std::string_view digits = Trim(text);
  // from_chars takes no leading '+'; spreadsheets do not write one either, but allow it.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  Float parsed{};
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), parsed, std::chars_format::general);
  // Covers magnitudes too large for Float, such as "1e39" for a 32-bit float. There are no limits
  // in this message, unlike the integer one.
  if (ec == std::errc::result_out_of_range) {
    error = Quoted(text) + " is out of range for a " + std::string(what);
    return false;
  }
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    error = Quoted(text) + " is not a " + std::string(what);
    return false;
  }
  value = parsed;
  return true;
}

// Without a precision, to_chars writes the shortest text that identifies the value within its own
// type, so 0.1f gives "0.1" and not the longer digits of its double equivalent. At most 24
// characters are needed for a double, well within the buffer.
template <class Float>
std::string FormatFloating(Float value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("nan");
}

// Exactly `count` digits at `at`, advancing it.
bool Digits(std::string_view text, std::size_t& at, int count, int& value) {
  // On failure the cursor stays put, though value may already hold some of the digits.
  if (at + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    const char c = text[at + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  at += static_cast<std::size_t>(count);
  return true;
}

// Consumes c only on a match, so a caller can try another character at the same position.
bool Expect(std::string_view text, std::size_t& at, char c) {
  if (at >= text.size() || text[at] != c) return false;
  ++at;
  return true;
}

}  // namespace

bool ValueText::ParseShort(std::string_view text, std::int16_t& value, std::string& error) {
  return ParseInteger(text, value, "16-bit integer", error);
}

bool ValueText::ParseInt(std::string_view text, std::int32_t& value, std::string& error) {
  return ParseInteger(text, value, "32-bit integer", error);
}

bool ValueText::ParseLong(std::string_view text, std::int64_t& value, std::string& error) {
  return ParseInteger(text, value, "64-bit integer", error);
}

bool ValueText::ParseBool(std::string_view text, bool& value, std::string& error) {
  std::string lower;
  // The cast matters because std::tolower is undefined for negative char values, which non-ASCII
  // bytes can be.
  for (char c : Trim(text)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true" || lower == "1") {
    value = true;
    return true;
  }
  if (lower == "false" || lower == "0") {
    value = false;
    return true;
  }
  error = Quoted(text) + " is not a boolean (true, false, 1 or 0)";
  return false;
}

bool ValueText::ParseFloat(std::string_view text, float& value, std::string& error) {
  return ParseFloating(text, value, "32-bit float", error);
}

bool ValueText::ParseDouble(std::string_view text, double& value, std::string& error) {
  return ParseFloating(text, value, "64-bit float", error);
}

bool ValueText::ParseDate(std::string_view text, DateTime& value, std::string& error) {
  using namespace std::chrono;
  const std::string_view s = Trim(text);
  std::size_t at = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  // The && chain stops at the first mismatch. Field widths are fixed, so "2024-1-5" is rejected
  // where "2024-01-05" passes.
  bool ok = Digits(s, at, 4, y) && Expect(s, at, '-') && Digits(s, at, 2, mo) && Expect(s, at, '-') &&
            Digits(s, at, 2, d);
  // Each later part is required only if text remains: "2024-01-05 10:30" leaves seconds and
  // milliseconds at 0, but a trailing "T" or ":" fails because digits must follow it.
  if (ok && at < s.size()) {
    ok = (Expect(s, at, ' ') || Expect(s, at, 'T')) && Digits(s, at, 2, h) && Expect(s, at, ':') &&
         Digits(s, at, 2, mi);
    if (ok && at < s.size()) ok = Expect(s, at, ':') && Digits(s, at, 2, sec);
    if (ok && at < s.size()) ok = Expect(s, at, '.') && Digits(s, at, 3, ms);
  }
  ok = ok && at == s.size();
  if (!ok) {
    error = Quoted(text) + " is not a date (YYYY-MM-DD HH:MM:SS.mmm, the time optional)";
    return false;
  }
  // Digits guarantees only the shape. The calendar check catches dates such as 2023-02-29, and
  // four digits already cap the year at 9999, so only year 0 needs its own test.
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (y < 1 || !date.ok() || h > 23 || mi > 59 || sec > 59) {
    error = Quoted(text) + " is no date of the years 1 to 9999";
    return false;
  }
  value = time_point_cast<milliseconds>(sys_days{date}) + hours{h} + minutes{mi} + seconds{sec} + milliseconds{ms};
  return true;
}

std::string ValueText::Format(bool value) { return value ? "true" : "false"; }

std::string ValueText::Format(float value) { return FormatFloating(value); }

std::string ValueText::Format(double value) { return FormatFloating(value); }

std::string ValueText::Format(DateTime value) {
  using namespace std::chrono;
  // floor, not a truncating cast, keeps the time of day non-negative before 1970: -1 ms falls on
  // day -1 and gives 1969-12-31 23:59:59.999.
  const sys_days day = floor<days>(value);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{value - day};
  char buffer[48];
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                             static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                             static_cast<int>(time.seconds().count()));
  std::string text(buffer, static_cast<std::size_t>(length));
  if (time.subseconds().count() != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03d", static_cast<int>(time.subseconds().count()));
    text += buffer;
  }
  return text;
}
