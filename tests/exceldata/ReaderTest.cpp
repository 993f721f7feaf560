// ExcelReader on real workbooks: .xls written by python3-xlwt, .xlsx by python3-openpyxl
// (fixtures/make_fixtures.py), CSV written here; and on damaged and hostile files. Workbooks of
// other writers are in WritersTest.cpp.
#include "exceldata/ExcelReader.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

using Row = std::vector<std::string>;
using test::ScratchDir;

// The CSV twin of the fixtures' "Sheet1": same ten rows, in GBK.
std::string tenRowsCsv(const ScratchDir& dir) {
  std::string csv;
  for (int r = 1; r <= 10; ++r)
    csv += "item" + std::to_string(r) + "," + std::to_string(r * 100) + "," + std::to_string(r) + ".25,," + gbk("批号") +
           std::to_string(r) + "\r\n";
  return dir.write("ten_rows.csv", csv);
}

class TenRows : public ::testing::TestWithParam<std::string> {
 protected:
  std::string file() {
    if (GetParam() == "csv") return tenRowsCsv(dir_);
    return test::fixture(GetParam());
  }
  ScratchDir dir_;
};

TEST_P(TenRows, CountsReadsAndWalksEveryRow) {
  ExcelReader reader;
  ASSERT_TRUE(reader.OpenPath(file(), "Sheet1")) << reader.reason();
  Row row;
  ASSERT_TRUE(reader.OpenSheet(row)) << reader.reason();
  EXPECT_EQ(row, (Row{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(reader.RowCount(), 10);
  EXPECT_EQ(reader.fieldCount(), 5);

  ASSERT_TRUE(reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"item1", "100", "1.25", "", gbk("批号1")}));
  for (int r = 2; r <= 10; ++r) {
    ASSERT_TRUE(reader.MoveNext()) << r;
    ASSERT_TRUE(reader.ReadRow(row));
    EXPECT_EQ(row[0], "item" + std::to_string(r));
    EXPECT_EQ(reader.currentRow(), r);
  }
  // No row after the last: the reader stands at the end and leaves the list alone.
  EXPECT_FALSE(reader.MoveNext());
  EXPECT_FALSE(reader.MoveNext());
  row = {"kept"};
  EXPECT_TRUE(reader.ReadRow(row));
  EXPECT_EQ(row, Row{"kept"});
  EXPECT_TRUE(reader.Close());
  EXPECT_FALSE(reader.isOpen());
}

TEST_P(TenRows, StartRowThreeReadsRowThreeFirst) {
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.OpenPath(file(), "Sheet1") && reader.OpenSheet(row));
  for (int i = 0; i < 3 - 1; ++i) ASSERT_TRUE(reader.MoveNext());
  ASSERT_TRUE(reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"item3", "300", "3.25", "", gbk("批号3")}));
}

TEST_P(TenRows, MissingSheetFailsAtOpenSheet) {
  ExcelReader reader;
  Row row{"untouched"};
  ASSERT_TRUE(reader.OpenPath(file(), "Sheet9"));
  EXPECT_FALSE(reader.OpenSheet(row));
  EXPECT_EQ(reader.failure(), ExcelReader::Failure::NoSheet);
  EXPECT_EQ(reader.RowCount(), 0);
  EXPECT_FALSE(reader.isOpen());
  EXPECT_FALSE(reader.MoveNext());
  EXPECT_FALSE(reader.ReadRow(row));
  EXPECT_EQ(row, Row{"untouched"});
}

TEST_P(TenRows, SheetNameIgnoresAsciiCaseAndCountsWithoutOpening) {
  ExcelReader reader;
  ASSERT_TRUE(reader.OpenPath(file(), "sheet1"));
  EXPECT_EQ(reader.RowCount(), 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, TenRows, ::testing::Values("ten_rows.xls", "UPPER.XLS", "ten_rows.xlsx", "csv"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

class Workbooks : public ::testing::TestWithParam<std::string> {};

TEST_P(Workbooks, ThirtyColumnsAreReadInFullWhileLettersStopAtZ) {
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.OpenPath(test::fixture(GetParam()), "Wide") && reader.OpenSheet(row)) << reader.reason();
  ASSERT_EQ(row.size(), 26u);
  EXPECT_EQ(row.front(), "A");
  EXPECT_EQ(row.back(), "Z");
  EXPECT_EQ(reader.fieldCount(), 30);
  ASSERT_TRUE(reader.ReadRow(row));
  ASSERT_EQ(row.size(), 30u);
  EXPECT_EQ(row[29], "c30");
  ASSERT_TRUE(reader.MoveNext() && reader.ReadRow(row));
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[29], "30");
}

TEST_P(Workbooks, CellsReadAsASpreadsheetShowsThem) {
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.Open(gbk(test::fixture(GetParam())), gbk("数据")) && reader.OpenSheet(row)) << reader.reason();
  ASSERT_TRUE(reader.ReadRow(row));
  ASSERT_EQ(row.size(), 9u);
  EXPECT_EQ(row[0], "0.1");
  EXPECT_EQ(row[1], "-2.5E-07");
  EXPECT_EQ(row[2], "1234567");  // a whole number stored as a fraction
  EXPECT_EQ(row[3], "1E+20");
  EXPECT_EQ(row[4], "2024/1/5");
  EXPECT_EQ(row[5], "2024/1/5 13:45:07");
  EXPECT_EQ(row[6], "9:05:00");
  // "ï" has no GBK code: it becomes "?" and the column is reported; the rest stays.
  EXPECT_EQ(row[7], gbk("€ ün") + "?code");
  EXPECT_EQ(reader.replacedColumns(), std::vector<int32_t>{8});
  EXPECT_EQ(row[8], "TRUE");  // a boolean reads the same whatever the format
  ASSERT_TRUE(reader.MoveNext() && reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"second", "", "", "", "", "", "", "", ""}));
  EXPECT_TRUE(reader.replacedColumns().empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, Workbooks, ::testing::Values("ten_rows.xls", "ten_rows.xlsx"),
                         [](const auto& info) { return info.param.substr(9); });

TEST(ExcelReader, OpenRefusesWhatItCannotRead) {
  ScratchDir dir;
  struct Case {
    std::string path;
    ExcelReader::Failure failure;
  } cases[] = {
      {"", ExcelReader::Failure::EmptyPath},
      {dir.path("absent.xls"), ExcelReader::Failure::Missing},
      {dir.write("notes.txt", "a,b\n"), ExcelReader::Failure::Unsupported},
      {dir.write("empty.xls", ""), ExcelReader::Failure::NotWorkbook},
      {dir.write("text.xls", "this is not a workbook\n"), ExcelReader::Failure::NotWorkbook},
      {dir.write("half.xls", test::readBytes(test::fixture("ten_rows.xls")).substr(0, 2000)), ExcelReader::Failure::NotWorkbook},
      {dir.write("text.xlsx", "PK but not really"), ExcelReader::Failure::NotWorkbook},
      {dir.write("half.xlsx", test::readBytes(test::fixture("ten_rows.xlsx")).substr(0, 3000)), ExcelReader::Failure::NotWorkbook},
      {dir.writeZip("noworkbook.xlsx", {{"hello.txt", "hi"}}), ExcelReader::Failure::NotWorkbook},
      {dir.write("open.csv", "a,\"never closed\n"), ExcelReader::Failure::NotWorkbook},
      {dir.write("folder.xls/inner", "x").substr(0, dir.path("folder.xls").size()), ExcelReader::Failure::NotWorkbook},
  };
  for (const auto& c : cases) {
    ExcelReader reader;
    Row row{"untouched"};
    EXPECT_FALSE(reader.OpenPath(c.path, "Sheet1") && reader.OpenSheet(row)) << c.path;
    EXPECT_EQ(reader.failure(), c.failure) << c.path << ": " << reader.reason();
    EXPECT_FALSE(reader.reason().empty());
    EXPECT_EQ(row, Row{"untouched"});
  }
}

TEST(ExcelReader, GbkPathsFromTheModelNameFilesOnDisk) {
  ScratchDir dir;
  std::string path = dir.write("数据/批号.csv", "1,2\n");
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.Open(gbk(path), gbk("批号")) && reader.OpenSheet(row)) << reader.reason();
  ASSERT_TRUE(reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"1", "2"}));
}

// Damaged sheet parts: the workbook opens, the sheet fails cleanly.
TEST(ExcelReader, HostileSheetPartsFailCleanly) {
  ScratchDir dir;
  const std::string bomb =
      "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t>"
      "</is></c></row></sheetData></worksheet>";
  const std::string sheets[] = {
      bomb,
      "<worksheet><sheetData><row r=\"1\"><c r=\"A99999999\"><v>1</v></c></row></sheetData></worksheet>",
      "<worksheet><sheetData><row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row></sheetData></worksheet>",
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row></sheetData></worksheet>",
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",  // cut off
  };
  int i = 0;
  for (const auto& sheet : sheets) {
    std::string path = dir.writeZip("bad" + std::to_string(i++) + ".xlsx", test::minimalXlsx(sheet));
    ExcelReader reader;
    Row row;
    ASSERT_TRUE(reader.OpenPath(path, "Sheet1")) << reader.reason();
    EXPECT_FALSE(reader.OpenSheet(row)) << sheet;
    EXPECT_EQ(reader.failure(), ExcelReader::Failure::NotWorkbook);
  }
}

TEST(ExcelReader, XlsxCellsWithoutReferencesAndOutOfOrderRows) {
  ScratchDir dir;
  const std::string sheet =
      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
      "<x:row r=\"3\"><x:c r=\"B3\" t=\"s\"><x:v>1</x:v></x:c></x:row>"
      "<x:row r=\"1\"><x:c t=\"inlineStr\"><x:is><x:r><x:t>rich </x:t></x:r><x:r><x:t>text_x000D_</x:t></x:r>"
      "<x:rPh><x:t>phonetic</x:t></x:rPh></x:is></x:c><x:c><x:v>2.5</x:v></x:c><x:c t=\"b\"><x:v>0</x:v></x:c></x:row>"
      "</x:sheetData></x:worksheet>";
  const std::string shared = "<sst><si><t>zero</t></si><si><t>one</t></si></sst>";
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.OpenPath(dir.writeZip("odd.xlsx", test::minimalXlsx(sheet, shared)), "Sheet1") && reader.OpenSheet(row))
      << reader.reason();
  EXPECT_EQ(reader.RowCount(), 3);
  ASSERT_TRUE(reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"rich text\r", "2.5", "FALSE"}));
  ASSERT_TRUE(reader.MoveNext() && reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"", "", ""}));
  ASSERT_TRUE(reader.MoveNext() && reader.ReadRow(row));
  EXPECT_EQ(row, (Row{"", "one", ""}));
}

// Styled cells without a value after the data (a coloured block, a formula giving "") do not
// make rows or columns of their own.
TEST(ExcelReader, XlsxSheetsEndWithTheirLastValue) {
  ScratchDir dir;
  const std::string sheet =
      "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" s=\"1\"/></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"\"</f><v></v></c></row><row r=\"3\"><c r=\"D3\" t=\"s\"><v>1</v></c></row>"
      "<row r=\"9\"><c r=\"A9\" s=\"1\"/></row></sheetData></worksheet>";
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.OpenPath(dir.writeZip("tail.xlsx", test::minimalXlsx(sheet, "<sst><si><t>b</t></si><si><t/></si></sst>")), "Sheet1") &&
              reader.OpenSheet(row))
      << reader.reason();
  EXPECT_EQ(reader.RowCount(), 1);
  EXPECT_EQ(reader.fieldCount(), 2);
}

// Flipped bytes anywhere in a real workbook: whatever the reader makes of it, it neither
// crashes nor hangs, and a sheet it opens can be walked to its end.
TEST(ExcelReader, CorruptedWorkbooksNeverCrash) {
  ScratchDir dir;
  for (std::string name : {"ten_rows.xls", "ten_rows.xlsx"}) {
    const std::string good = test::readBytes(test::fixture(name));
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int variant = 0; variant < 150; ++variant) {
      std::string bad = good;
      int flips = 1 + static_cast<int>(next() % 8);
      for (int f = 0; f < flips; ++f) bad[(next() >> 8) % bad.size()] ^= static_cast<char>(1 + (next() >> 16) % 255);
      std::string path = dir.write("v" + std::to_string(variant) + name.substr(8), bad);
      ExcelReader reader;
      Row row;
      if (reader.OpenPath(path, "Sheet1") && reader.OpenSheet(row)) {
        int rows = 0;
        do {
          reader.ReadRow(row);
        } while (reader.MoveNext() && ++rows < 100000);
      } else {
        EXPECT_NE(reader.failure(), ExcelReader::Failure::None);
      }
    }
  }
}

}  // namespace
}  // namespace mq
