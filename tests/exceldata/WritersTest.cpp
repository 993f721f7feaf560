// Workbooks as other programs save them (fixtures/make_office_fixtures.py and
// make_js_fixtures.js): LibreOffice Calc, Gnumeric, SheetJS and ExcelJS, read through
// ExcelReader and the reader process as a print job reads them.
#include <gtest/gtest.h>

#include "TestFiles.h"
#include "exceldata/ExcelReader.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

Rows readAll(const std::string& file, const std::string& sheet, int32_t* fields = nullptr) {
  ExcelReader reader;
  Row row;
  if (!reader.OpenPath(test::fixture(file), sheet) || !reader.OpenSheet(row)) {
    ADD_FAILURE() << file << ": " << reader.reason();
    return {};
  }
  if (fields) *fields = reader.fieldCount();
  Rows rows;
  for (int32_t r = 0; r < reader.RowCount(); ++r) {
    if (r) EXPECT_TRUE(reader.MoveNext());
    EXPECT_TRUE(reader.ReadRow(row)) << reader.reason();
    rows.push_back(row);
  }
  EXPECT_FALSE(reader.MoveNext());
  return rows;
}

// The "Data" sheet of make_office_fixtures.py, as the program reads it (GBK).
Rows officeData(bool withTimes) {
  Rows rows;
  for (int r = 1; r <= 10; ++r) {
    const std::string n = std::to_string(r);
    rows.push_back({"item" + n, std::to_string(r * 100), std::to_string(r * 200), n + ".25", r * 100 > 300 ? "TRUE" : "FALSE",
                    "item" + n + "-x", "2024/1/" + n, r == 1 ? "2024/1/31" : "2024/2/" + std::to_string(r - 1), gbk("批号") + n,
                    r == 2 ? "#DIV/0!" : "", "", withTimes ? (r < 10 ? "9:05:0" + n : "9:05:10") : "", r % 2 ? "TRUE" : "FALSE"});
  }
  return rows;
}

// The "Data" sheet of make_js_fixtures.js's SheetJS books.
Rows sheetjsData(bool chinese) {
  Rows rows;
  for (int r = 1; r <= 10; ++r) {
    const std::string n = std::to_string(r);
    rows.push_back({"item" + n, std::to_string(r * 100), n + ".25", r % 2 ? "TRUE" : "FALSE", "2024/1/" + n,
                    (chinese ? gbk("批号") : std::string("lot ")) + n, r == 2 ? "#DIV/0!" : ""});
  }
  return rows;
}

TEST(Writers, EachWritersWorkbookReadsAsItsWriterMeantIt) {
  struct Case {
    std::string file, sheet;
    Rows rows;
  } cases[] = {
      // Formulas of every result type, dates and times, booleans; rows 11-20 are only coloured.
      {"office_kinds.xls", "Data", officeData(true)},
      {"office_kinds.xlsx", "Data", officeData(true)},
      {"office_kinds.csv", "Sheet1", officeData(true)},
      {"office_1904.xls", "Data", officeData(true)},
      {"office_1904.xlsx", "Data", officeData(true)},
      {"gnumeric_kinds_95.xls", "Data", officeData(true)},    // BIFF7, code page 936
      {"gnumeric_kinds_dual.xls", "Data", officeData(true)},  // BIFF8 and BIFF7 streams
      {"sheetjs_formulas.xls", "Data", officeData(true)},      // formula records written by SheetJS
      {"exceljs_kinds.xlsx", "Data", officeData(false)},
      {"exceljs_1904.xlsx", "Data", officeData(false)},
      {"sheetjs_kinds.xls", "Data", sheetjsData(true)},        // workbook stream in the mini stream
      {"sheetjs_kinds_sst.xls", "Data", sheetjsData(true)},
      {"sheetjs_kinds_95.xls", "Data", sheetjsData(false)},
      {"sheetjs_chart_sheet.xls", "Data", sheetjsData(true)},
  };
  for (const auto& c : cases) {
    int32_t fields = 0;
    EXPECT_EQ(readAll(c.file, c.sheet, &fields), c.rows) << c.file;
    EXPECT_EQ(fields, static_cast<int32_t>(c.rows[0].size())) << c.file;
  }
}

TEST(Writers, OneSheetSavedAsXlsXlsxAndCsvReadsTheSameCellForCell) {
  const Rows xls = readAll("office_kinds.xls", "Data");
  EXPECT_EQ(xls.size(), 10u);
  EXPECT_EQ(readAll("office_kinds.xlsx", "Data"), xls);
  EXPECT_EQ(readAll("office_kinds.csv", "office_kinds"), xls);
  EXPECT_EQ(readAll("office_1904.xls", "Data"), xls);
}

TEST(Writers, WorksheetsAreFoundByNameHiddenOnesTooChartSheetsNot) {
  for (std::string file : {"office_kinds.xls", "office_kinds.xlsx", "sheetjs_kinds.xls", "sheetjs_chart_sheet.xls", "gnumeric_kinds_95.xls"}) {
    ExcelReader reader;
    ASSERT_TRUE(reader.OpenPath(test::fixture(file), "Hidden")) << reader.reason();
    EXPECT_EQ(reader.sheetNames(), (Row{"Data", "Hidden", "Wide"})) << file;
    EXPECT_EQ(readAll(file, "Hidden"), (Rows{{"secret", "7"}})) << file;
    int32_t fields = 0;
    const Rows wide = readAll(file, "Wide", &fields);
    EXPECT_EQ(fields, 30) << file;
    ASSERT_EQ(wide.size(), 2u) << file;
    EXPECT_EQ(wide[0][29], "c30");
    EXPECT_EQ(wide[1][29], "30");
  }
  ExcelReader reader;
  Row row;
  ASSERT_TRUE(reader.OpenPath(test::fixture("sheetjs_chart_sheet.xls"), "Chart1"));
  EXPECT_FALSE(reader.OpenSheet(row));
  EXPECT_EQ(reader.failure(), ExcelReader::Failure::NoSheet);
}

// Refused, never read as a wrong sheet: each with its own reason, all as a workbook that cannot be
// opened for the dialog and the print job.
TEST(Writers, WorkbooksThatCannotBeReadSayWhy) {
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"office_password.xls", "the workbook is password-protected"},
      {"sheetjs_biff2.xls", "Excel 4.0 or older"},
      {"sheetjs_biff4.xls", "Excel 4.0 or older"},
      {"hostile_freexl.xls", "not an .xls workbook or a damaged one (the compound file's directory has no root entry)"},
  };
  for (const auto& c : cases) {
    ExcelReader reader;
    EXPECT_FALSE(reader.OpenPath(test::fixture(c.file), "Data")) << c.file;
    EXPECT_EQ(reader.failure(), ExcelReader::Failure::NotWorkbook) << c.file;
    EXPECT_NE(reader.reason().find(c.reason), std::string::npos) << reader.reason();
  }
}

TEST(Writers, LongSharedStringsCrossingContinueRecords) {
  const Rows rows = readAll("office_long_sst.xls", "Sheet1");
  ASSERT_EQ(rows.size(), 200u);
  std::string letters, chinese;
  for (int i = 0; i < 9000; ++i) letters += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 3000; ++i) chinese += gbk("批号");
  std::string mixed = std::string(8150, 'x');
  for (int i = 0; i < 3000; ++i) mixed += gbk("汉字");
  mixed += "tail";
  EXPECT_EQ(rows[0][1], letters);
  EXPECT_EQ(rows[1][1], chinese);
  EXPECT_EQ(rows[2][1], mixed);
  EXPECT_EQ(rows[3][1], "after the long ones");
  for (int r = 0; r < 200; ++r) {
    char name[8];
    std::snprintf(name, sizeof name, "row%03d", r);
    EXPECT_EQ(rows[static_cast<size_t>(r)][0], name);
  }
}

}  // namespace
}  // namespace mq
