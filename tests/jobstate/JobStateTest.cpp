// A label's advancing values as one text, named by kind and place, and where a run starts from
// the document's values, the store's and the origin's.
#include <gtest/gtest.h>

#include "platform/Ui.h"
#include "render/Renderer.h"
#include "store/JobState.h"
#include "tests/support/Labels.h"

namespace mq {
namespace {

class JobStateTest : public ::testing::Test {
 protected:
  // A label with one counter at `value`, and texts before and after it when `texts`.
  ElementList label(int32_t value, bool texts = false) {
    ElementList list;
    if (texts) list.push_back(test::textElement(r, kKindText, "批号", 10, 10));
    list.push_back(test::counterElement(r, value, 1, 999999, 10, 40));
    if (texts) list.push_back(test::textElement(r, kKindText, "END", 10, 70));
    return list;
  }
  static int32_t counterOf(const ElementList& list) {
    for (const auto& e : list)
      if (e->kind == kKindCounter) return e->counterValue;
    return -1;
  }
  int32_t valueOf(const std::string& state) {
    ElementList list = label(0);
    EXPECT_TRUE(applyAdvancingState(state, list)) << state;
    return counterOf(list);
  }

  SilentUi ui;
  Renderer r{ui};
};

TEST_F(JobStateTest, ValuesAreNamedByKindAndPlaceNotByIndex) {
  const std::string state = advancingState(label(5));
  EXPECT_TRUE(hasAdvancingValues(state));
  // Texts added before and after the counter leave its name as it was.
  EXPECT_EQ(advancingState(label(5, true)), state);

  ElementList withTexts = label(1, true);
  ASSERT_TRUE(applyAdvancingState(advancingState(label(9)), withTexts));
  EXPECT_EQ(counterOf(withTexts), 9);
  EXPECT_EQ(withTexts.front()->text, gbk("批号"));

  // A text that is no state changes nothing.
  for (const char* junk : {"", "not json", "[1,2", "{\"counter#0\":"}) {
    SCOPED_TRACE(junk);
    EXPECT_FALSE(applyAdvancingState(junk, withTexts));
    EXPECT_EQ(counterOf(withTexts), 9);
  }
}

TEST_F(JobStateTest, ARunStartsFromTheStoreUnlessTheDocumentWasSetSinceOrOnPurpose) {
  struct Case {
    const char* name;
    StartFrom how;
    int32_t document, origin, held;
    int32_t starts;
    bool fromDocument;  // the start names the counter as the document's
  } cases[] = {
      {"left as it was: the store's", StartFrom::Record, 5, 5, 9, 9, false},
      {"set since the last start: the document's", StartFrom::Record, 7, 5, 9, 7, true},
      {"continue: the store's", StartFrom::Continue, 7, 5, 9, 9, false},
      {"on purpose: the document's", StartFrom::Document, 7, 5, 9, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MergedStart m = mergeStart(advancingState(label(c.document)), advancingState(label(c.origin)),
                                     advancingState(label(c.held)), c.how);
    EXPECT_EQ(valueOf(m.state), c.starts);
    EXPECT_EQ(!m.fromDocument.empty(), c.fromDocument);
  }
}

}  // namespace
}  // namespace mq
