#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// The text form of column values in the designers' CSV, both ways. Parsers return false with a
// message that names what was expected; formatting gives what the parsers read back exactly.
class ValueText {
 public:
  using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

  // Decimal, optional leading '-', surrounding blanks ignored; must fit the width.
  static bool ParseShort(std::string_view text, std::int16_t& value, std::string& error);
  static bool ParseInt(std::string_view text, std::int32_t& value, std::string& error);
  static bool ParseLong(std::string_view text, std::int64_t& value, std::string& error);
  // "true" / "false" (any case), "1" / "0".
  static bool ParseBool(std::string_view text, bool& value, std::string& error);
  // Decimal or exponent notation, "nan", "inf", "-inf".
  static bool ParseFloat(std::string_view text, float& value, std::string& error);
  static bool ParseDouble(std::string_view text, double& value, std::string& error);
  // "YYYY-MM-DD", optionally followed by " HH:MM", ":SS" and ".mmm" (or 'T' for the space),
  // years 1 to 9999.
  static bool ParseDate(std::string_view text, DateTime& value, std::string& error);

  static std::string Format(bool value);
  // Shortest text that parses back to the same value.
  static std::string Format(float value);
  static std::string Format(double value);
  // "YYYY-MM-DD HH:MM:SS", with ".mmm" when the milliseconds are not zero.
  static std::string Format(DateTime value);
};
