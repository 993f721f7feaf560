// Codabar: text → bar pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BarcodeTestSupport.h"



namespace {

TEST(CodabarPattern, RefusesItsStartAndStopInsideTheData) {
  barvel_test::expectRefusals({
      {12, "12B4", "Codebar 只能编码数字和 - $ : / . +：第3个字符 'B'"},
  });
  barvel_test::expectRefused({{12, "12x"}, {12, "a"}, {12, "A"}});
}

}  // namespace
