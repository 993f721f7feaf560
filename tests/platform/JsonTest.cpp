// JSON written out: texts as they are, bytes that are not UTF-8 as \udcXX, never a failure.
#include <gtest/gtest.h>

#include "platform/Json.h"

namespace mq {
namespace {

TEST(JsonTextTest, BytesThatAreNotUtf8AreEscapedOneByOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"/labels/批次.hd", "\"/labels/批次.hd\""},
      {"/labels/\xC5\xFA\xB4\xCE.hd", "\"/labels/\\udcc5\\udcfa\\udcb4\\udcce.hd\""},  // GBK
      {"a\xE6\x89", "\"a\\udce6\\udc89\""},                                           // cut short
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},                                  // a surrogate
      {"\xC0\xAF", "\"\\udcc0\\udcaf\""},                                             // overlong "/"
      {"q\"b\\s\n\t\x01\x7f", "\"q\\\"b\\\\s\\n\\t\\u0001\x7f\""},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(jsonText(nlohmann::json(text)), written) << written;
}

TEST(JsonTextTest, LaysOutAsTheLibraryDoes) {
  nlohmann::ordered_json j{{"print", 3}, {"ok", true}, {"none", nullptr}, {"texts", {"A", "B"}},
                           {"empty", nlohmann::json::array()}, {"o", nlohmann::json::object()}, {"x", 1.5}};
  EXPECT_EQ(jsonText(j), j.dump());
  EXPECT_EQ(jsonText(j, 2), j.dump(2));
  nlohmann::ordered_json bad{{"file", "/out/\xB9\xFA/a.png"}};
  EXPECT_EQ(jsonText(bad), "{\"file\":\"/out/\\udcb9\\udcfa/a.png\"}");
  EXPECT_EQ(jsonText(nlohmann::json::parse("{", nullptr, false)), "null");
}

}  // namespace
}  // namespace mq
