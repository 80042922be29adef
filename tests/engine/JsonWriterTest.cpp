/*
 * Builds documents with the writer's chained calls and compares the text, including the values and
 * bytes that JSON has no form for. The text is taken with -1, which gives one line without spaces.
 */
#include "engine/serialize/JsonWriter.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(JsonWriterTest, NestedContainersKeepTheOrderTheyWereWrittenIn) {
  engine::JsonWriter json;
  json.BeginObject();
  json.Key("zeta").Value(1);
  // The number is the largest 64-bit unsigned value; passing through a signed integer or a double
  // would change it.
  json.Key("alpha").BeginArray().Value(true).Value("two").BeginObject().Key("k").Value(std::uint64_t{18446744073709551615u}).EndObject().EndArray();
  json.Key("empty").BeginObject().EndObject();
  json.Key("z").Value(12.345);
  json.EndObject();
  EXPECT_EQ(json.Text(-1),
            R"({"zeta":1,"alpha":[true,"two",{"k":18446744073709551615}],"empty":{},"z":12.345})");
}

TEST(JsonWriterTest, ValuesJsonCannotHoldAreWrittenSafely) {
  engine::JsonWriter json;
  json.BeginArray();
  json.Value(std::numeric_limits<double>::quiet_NaN()).Value(std::numeric_limits<double>::infinity());
  json.Value("quote \" and \\ and\nline").Value("bad \xff byte");
  json.EndArray();
  // 0xFF cannot occur in UTF-8, so it comes out as the replacement character U+FFFD, bytes EF BF
  // BD.
  EXPECT_EQ(json.Text(-1), "[null,null,\"quote \\\" and \\\\ and\\nline\",\"bad \xEF\xBF\xBD byte\"]");
}

}  // namespace
