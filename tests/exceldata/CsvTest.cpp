// CSV as RFC 4180 has it, in UTF-8, GBK or UTF-16 with its byte-order mark.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "exceldata/ExcelReader.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows readAll(const std::string& path, const std::string& sheet = "Sheet1") {
  ExcelReader reader;
  std::vector<std::string> row;
  EXPECT_TRUE(reader.OpenPath(path, sheet) && reader.OpenSheet(row)) << reader.reason();
  Rows rows;
  if (reader.RowCount() == 0) return rows;
  do {
    EXPECT_TRUE(reader.ReadRow(row));
    rows.push_back(row);
  } while (reader.MoveNext());
  EXPECT_EQ(static_cast<int32_t>(rows.size()), reader.RowCount());
  return rows;
}

TEST(Csv, RecordsAndFields) {
  struct Case {
    const char* name;
    std::string bytes;
    Rows rows;
  } cases[] = {
      {"plain", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
      {"no final line break", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
      {"quoted separators and breaks", "\"x,y\",\"two\r\nlines\",\"say \"\"hi\"\"\"\r\nz,,\r\n",
       {{"x,y", "two\r\nlines", "say \"hi\""}, {"z", "", ""}}},
      {"short rows are padded", "a\r\nb,c,d\r\n\r\ne,f\r\n", {{"a", "", ""}, {"b", "c", "d"}, {"", "", ""}, {"e", "f", ""}}},
      {"empty fields at the ends", ",a,\n", {{"", "a"}}},
      // The sheet reaches through the last row and column that hold a value.
      {"empty records and columns after the data", "a,b,,\r\n,\"\",\r\n,,\r\n\r\n", {{"a", "b"}}},
      {"stray quote inside a field is kept", "ab\"c,\"q\"x\n", {{"ab\"c", "qx"}}},
      {"bare CR ends a record", "a\rb\r", {{"a"}, {"b"}}},
      {"empty file", "", {}},
  };
  test::ScratchDir dir;
  for (const auto& c : cases) EXPECT_EQ(readAll(dir.write("t.csv", c.bytes)), c.rows) << c.name;
}

TEST(Csv, EncodingIsUtf8OrGbk) {
  test::ScratchDir dir;
  const std::string utf8 = "批号,Müller\n";
  const Rows expected = {{gbk("批号"), gbk("Müller")}};
  EXPECT_EQ(readAll(dir.write("utf8.csv", utf8)), expected);
  EXPECT_EQ(readAll(dir.write("bom.csv", "\xEF\xBB\xBF" + utf8)), expected);
  EXPECT_EQ(readAll(dir.write("gbk.csv", *utf8ToGbk(utf8))), expected);
  // Saved as "Unicode" text: UTF-16 after its byte-order mark, either byte order.
  const std::string le("\xFF\xFE\x79\x62\xF7\x53,\0M\0\xFC\0l\0l\0e\0r\0\n\0", 20);
  const std::string be("\xFE\xFF\x62\x79\x53\xF7\0,\0M\0\xFC\0l\0l\0e\0r\0\n", 20);
  EXPECT_EQ(readAll(dir.write("utf16le.csv", le)), expected);
  EXPECT_EQ(readAll(dir.write("utf16be.csv", be)), expected);
}

TEST(Csv, TheOneSheetAnswersToTheFileNameAndSheet1) {
  test::ScratchDir dir;
  std::string path = dir.write("Lot List.CSV", "1\n");
  EXPECT_EQ(readAll(path, "Lot List"), Rows{{"1"}});
  EXPECT_EQ(readAll(path, "SHEET1"), Rows{{"1"}});
  ExcelReader reader;
  std::vector<std::string> row;
  ASSERT_TRUE(reader.OpenPath(path, "Other"));
  EXPECT_FALSE(reader.OpenSheet(row));
  EXPECT_EQ(reader.failure(), ExcelReader::Failure::NoSheet);
}

}  // namespace
}  // namespace mq
