// BIFF records as cell texts, on hand-made workbook streams: each kind of cell record, formula
// results, dates, strings continued across records, 8-bit text through the code page, and the
// damage that must make a sheet or a workbook unreadable rather than wrong.
#include "exceldata/Biff.h"

#include <gtest/gtest.h>

#include "XlsBuilders.h"

namespace mq {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using namespace test;

Rows rowsOf(const biff::Book& book, size_t sheet = 0) {
  Rows rows;
  if (sheet >= book.sheets.size()) return rows;
  const biff::Sheet& s = book.sheets[sheet];
  if (!s.readable) ADD_FAILURE() << "sheet " << s.name << ": " << s.error;
  rows.assign(s.rows, std::vector<std::string>(s.columns));
  for (const auto& c : s.cells) rows[c.row][c.column] = std::string(book.text(s, c));
  return rows;
}

biff::Book oneSheet(const std::string& cells, const std::string& globals = "", int version = 8, const std::string& afterSheets = "") {
  BookSpec layout;
  layout.version = version;
  layout.globals = globals;
  layout.afterSheets = afterSheets;
  layout.sheets.push_back({"Sheet1", 0, cells});
  return biff::readStream(workbookStream(layout));
}

// XF 0 general, XF 1 the built-in date format 14, XF 2 custom format 164, XF 3 built-in time 21.
std::string stylesWith(const std::string& customCode) {
  std::u16string code(customCode.begin(), customCode.end());
  auto xf = [](uint16_t fmt) { return record(0x00E0, le16(0) + le16(fmt) + std::string(16, '\0')); };
  return record(0x041E, le16(164) + xlString(code, false)) + xf(0) + xf(14) + xf(164) + xf(21);
}

TEST(Biff, EveryKindOfCellReadsAsASheetShowsIt) {
  std::string cells;
  cells += record(0x0203, cell(0, 0) + le64(1234567.0));  // NUMBER
  cells += record(0x0203, cell(0, 1) + le64(0.1));
  cells += record(0x0203, cell(0, 2) + le64(1e20));
  cells += record(0x027E, cell(0, 3) + le32((42u << 2) | 2));       // RK integer
  cells += record(0x027E, cell(0, 4) + le32((125u << 2) | 3));      // RK integer / 100
  cells += record(0x027E, cell(0, 5) + le32(0x3FE00000u));           // RK double 0.5
  cells += record(0x027E, cell(0, 6) + le32(static_cast<uint32_t>(-28) | 2));
  // MULRK over three columns of row 1.
  cells += record(0x00BD, le16(1) + le16(0) + le16(0) + le32((1u << 2) | 2) + le16(0) + le32((2u << 2) | 2) + le16(0) +
                              le32((3u << 2) | 2) + le16(2));
  cells += record(0x0205, cell(2, 0) + std::string("\x01\x00", 2));      // BOOLERR true
  cells += record(0x0205, cell(2, 1) + std::string("\x00\x00", 2));      // false
  cells += record(0x0205, cell(2, 2) + "\x07\x01");                     // #DIV/0!
  cells += record(0x0205, cell(2, 3) + "\x2A\x01");                     // #N/A
  cells += record(0x0204, cell(3, 0) + xlString(u"label", false));      // LABEL
  cells += record(0x0204, cell(3, 1) + xlString(u"批号", true));
  cells += record(0x00D6, cell(3, 2) + xlString(u"rich", false) + le16(1) + le32(0));  // RSTRING and its runs
  cells += record(0x0201, cell(9, 9));                                  // BLANK: formatting only
  cells += record(0x00BE, le16(10) + le16(0) + le16(0) + le16(0) + le16(1));  // MULBLANK
  cells += record(0x0203, cell(3, 3) + le64(1.0));
  cells += record(0x0203, cell(3, 3) + le64(2.0));  // a cell written twice keeps its last value
  const auto book = oneSheet(cells);
  ASSERT_EQ(book.outcome, biff::Outcome::Ok) << book.reason;
  EXPECT_EQ(rowsOf(book), (Rows{
                              {"1234567", "0.1", "1E+20", "42", "1.25", "0.5", "-7"},
                              {"1", "2", "3", "", "", "", ""},
                              {"TRUE", "FALSE", "#DIV/0!", "#N/A", "", "", ""},
                              {"label", "批号", "rich", "2", "", "", ""},
                          }));
}

TEST(Biff, FormulasGiveTheirCachedResults) {
  auto formula = [](uint16_t row, uint16_t col, const std::string& result) {
    return record(0x0006, cell(row, col) + result + le16(0) + le32(0) + le16(3) + "\x1E\x05\x00");
  };
  auto special = [](uint8_t type, uint8_t value) { return std::string{static_cast<char>(type), 0, static_cast<char>(value), 0, 0, 0, '\xFF', '\xFF'}; };
  std::string cells;
  cells += formula(0, 0, le64(24));                                                  // number
  cells += formula(0, 1, special(0, 0)) + record(0x04BC, std::string(10, '\0')) +    // text: STRING after a shared formula
           record(0x0207, xlString(u"joined-x", false));
  cells += formula(0, 2, special(1, 1));                                             // TRUE
  cells += formula(0, 3, special(1, 0));                                             // FALSE
  cells += formula(0, 4, special(2, 0x07));                                          // #DIV/0!
  cells += formula(0, 5, special(3, 0));                                             // empty text
  cells += formula(0, 6, special(0, 0));                                             // text whose STRING is missing:
  cells += record(0x0203, cell(0, 7) + le64(5));                                     // the next cell ends the wait
  cells += record(0x0207, xlString(u"stray", false));                                // a STRING with no formula before it
  // A long text result goes on in a CONTINUE record, stored the other way.
  cells += formula(1, 0, special(0, 0)) + record(0x0207, le16(6) + std::string(1, '\0') + "abc") +
           record(0x003C, std::string(1, '\x01') + le16(u'批') + le16(u'号') + le16(u'!'));
  const auto book = oneSheet(cells);
  ASSERT_EQ(book.outcome, biff::Outcome::Ok) << book.reason;
  EXPECT_EQ(rowsOf(book), (Rows{{"24", "joined-x", "TRUE", "FALSE", "#DIV/0!", "", "", "5"}, {"abc批号!", "", "", "", "", "", "", ""}}));
}

TEST(Biff, DatesFollowTheirFormatAndTheWorkbooksEpoch) {
  std::string cells;
  cells += record(0x0203, cell(0, 0, 1) + le64(45296));          // built-in date format
  cells += record(0x027E, cell(0, 1, 2) + le32((45296u << 2) | 2));  // custom date format, RK
  cells += record(0x0203, cell(0, 2, 3) + le64(0.378472222222222));  // built-in time
  cells += record(0x0203, cell(0, 3, 0) + le64(45296));          // general: a number
  cells += record(0x0006, cell(0, 4, 1) + le64(45326) + le16(0) + le32(0) + le16(0));  // a formula's date
  cells += record(0x0203, cell(0, 5, 9) + le64(45296));          // an XF the workbook lacks: general
  const std::string styles = stylesWith("yyyy\"年\"m\"月\"d\"日\"");
  EXPECT_EQ(rowsOf(oneSheet(cells, styles)), (Rows{{"2024/1/5", "2024/1/5", "9:05:00", "45296", "2024/2/4", "45296"}}));
  // The same serials in a workbook that counts from 1904 fall four years and a day later.
  EXPECT_EQ(rowsOf(oneSheet(cells, record(0x0022, le16(1)) + styles))[0][0], "2028/1/6");
  // A custom format without date tokens overrides nothing built in.
  EXPECT_EQ(rowsOf(oneSheet(cells, stylesWith("0.00")))[0][1], "45296");
}

TEST(Biff, SharedStringsContinueAcrossRecords) {
  // String 0 "ab"; string 1 "xyz批号" starts one-byte, goes on two-byte in the CONTINUE;
  // string 2 has its header split across the next CONTINUE and formatting runs and extended
  // data that cross one more; string 3 "end".
  std::string sst = le32(4) + le32(4) + xlString(u"ab", false);
  sst += le16(5) + std::string(1, '\0') + "xyz";
  std::string cont1 = std::string(1, '\x01') + le16(u'批') + le16(u'号');
  cont1 += le16(3) + std::string(1, '\x0C');                     // "r&d": rich and extended; the count of runs goes on
  std::string cont2 = le16(1) + le32(6) + "r&d" + le32(0) + "extr";  // ...the run, and 4 of the 6 extended bytes
  std::string cont3 = "as" + xlString(u"end", false);
  const std::string sstRecords = record(0x00FC, sst) + record(0x003C, cont1) + record(0x003C, cont2) + record(0x003C, cont3);
  std::string cells;
  for (uint32_t i = 0; i < 4; ++i) cells += record(0x00FD, cell(0, static_cast<uint16_t>(i)) + le32(i));
  const auto book = oneSheet(cells, "", 8, sstRecords);
  ASSERT_EQ(book.outcome, biff::Outcome::Ok) << book.reason;
  EXPECT_EQ(rowsOf(book), (Rows{{"ab", "xyz批号", "r&d", "end"}}));

  // A table cut off inside a string keeps the strings before it; a cell past them is refused.
  const auto cut = oneSheet(cells, "", 8, record(0x00FC, sst));
  ASSERT_EQ(cut.outcome, biff::Outcome::Ok);
  EXPECT_FALSE(cut.sheets[0].readable);
  EXPECT_NE(cut.sheets[0].error.find("shared string table is damaged"), std::string::npos) << cut.sheets[0].error;
  EXPECT_EQ(rowsOf(oneSheet(record(0x00FD, cell(0, 0) + le32(0)), "", 8, record(0x00FC, sst))), Rows{{"ab"}});
  // A second table replaces the first.
  const std::string other = record(0x00FC, le32(1) + le32(1) + xlString(u"new", false));
  EXPECT_EQ(rowsOf(oneSheet(record(0x00FD, cell(0, 0) + le32(0)), "", 8, sstRecords + other)), Rows{{"new"}});
}

TEST(Biff, Biff5TextComesThroughTheCodePage) {
  const std::string gbkName = "\xca\xfd\xbe\xdd";  // 数据
  std::string cells = record(0x0204, cell(0, 0) + le16(4) + "\xc5\xfa\xba\xc5");  // LABEL 批号
  cells += record(0x0006, cell(0, 1) + std::string{0, 0, 0, 0, 0, 0, '\xFF', '\xFF'} + le16(0) + le32(0) + le16(0)) +
           record(0x0207, le16(3) + "A\xba\xc5");  // STRING: A号
  cells += record(0x0204, cell(0, 2) + le16(2) + "\xff\x41");  // a byte CP936 does not define
  cells += record(0x0203, cell(0, 3, 1) + le64(45296));
  BookSpec layout;
  layout.version = 5;
  auto xf = [](uint16_t fmt) { return record(0x00E0, le16(0) + le16(fmt) + std::string(12, '\0')); };
  layout.globals = record(0x0042, le16(936)) + record(0x041E, le16(164) + "\x09" + "yyyy\xc4\xea" "m\xd4\xc2") + xf(0) + xf(164);
  layout.sheets.push_back({gbkName, 0, cells});
  const auto book = biff::readStream(workbookStream(layout));
  ASSERT_EQ(book.outcome, biff::Outcome::Ok) << book.reason;
  EXPECT_EQ(book.version, 5);
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.sheets[0].name, "数据");
  EXPECT_EQ(rowsOf(book), (Rows{{"批号", "A号", "\xEF\xBF\xBD" "A", "2024/1/5"}}));
}

TEST(Biff, OnlyWorksheetsAreListedAndEmbeddedObjectsAreSkipped) {
  BookSpec layout;
  // A chart embedded in the sheet brings its own BOF ... EOF, with records that look like cells.
  const std::string embedded = bof(8, 0x0020) + record(0x0203, cell(50, 0) + le64(9)) + record(0x000A, "");
  layout.sheets.push_back({"Data", 0, record(0x0203, cell(0, 0) + le64(1)) + embedded + record(0x0203, cell(1, 0) + le64(2))});
  layout.sheets.push_back({"Chart1", 2, record(0x0203, cell(0, 0) + le64(3))});
  layout.sheets.push_back({"Macro1", 1, ""});
  layout.sheets.push_back({"Empty", 0, record(0x0201, cell(5, 5))});
  const auto book = biff::readStream(workbookStream(layout));
  ASSERT_EQ(book.outcome, biff::Outcome::Ok) << book.reason;
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, "Data");
  EXPECT_EQ(rowsOf(book, 0), (Rows{{"1"}, {"2"}}));
  EXPECT_EQ(book.sheets[1].name, "Empty");
  EXPECT_EQ(book.sheets[1].rows, 0u);
  EXPECT_EQ(book.sheets[1].columns, 0u);
}

TEST(Biff, RefusalsSayWhy) {
  BookSpec charts;
  charts.sheets.push_back({"Chart1", 2, ""});
  BookSpec locked;
  locked.globals = record(0x002F, le16(1) + std::string(52, '\0'));
  locked.sheets.push_back({"Sheet1", 0, record(0x0203, cell(0, 0) + le64(1))});
  std::string good = workbookStream(locked);
  struct Case {
    const char* what;
    std::string stream;
    biff::Outcome outcome;
    const char* reason;
  } cases[] = {
      {"password", workbookStream(locked), biff::Outcome::Password, "password"},
      {"BIFF2", record(0x0009, le16(2) + le16(0x10)), biff::Outcome::OldFormat, "Excel 4.0 or older"},
      {"BIFF3", record(0x0209, le16(0) + le16(0x10) + le16(0)), biff::Outcome::OldFormat, "Excel 4.0 or older"},
      {"BIFF4", record(0x0409, le16(0) + le16(0x10) + le16(0)), biff::Outcome::OldFormat, "Excel 4.0 or older"},
      {"no worksheets", workbookStream(charts), biff::Outcome::NoSheets, "no worksheets"},
      {"not a BOF", record(0x0203, std::string(14, '\0')), biff::Outcome::Damaged, "BOF"},
      {"a sheet's BOF first", bof(8, 0x0010), biff::Outcome::Damaged, "workbook's own records"},
      {"record past the stream", bof(8, 5) + le16(0x0042) + le16(200) + "xx", biff::Outcome::Damaged, "past the end"},
      {"empty", "", biff::Outcome::Damaged, "empty"},
  };
  for (const auto& c : cases) {
    const auto book = biff::readStream(c.stream);
    EXPECT_EQ(book.outcome, c.outcome) << c.what;
    EXPECT_NE(book.reason.find(c.reason), std::string::npos) << c.what << ": " << book.reason;
  }
}

TEST(Biff, DamagedSheetsAreUnreadableNotWrong) {
  struct Case {
    const char* what;
    std::string records;
    const char* reason;
  } cases[] = {
      {"short NUMBER", record(0x0203, cell(0, 0) + "\x01"), "cut short"},
      {"short LABEL text", record(0x0204, cell(0, 0) + le16(10) + std::string(1, '\0') + "abc"), "cut short"},
      {"shared string past the table", record(0x00FD, cell(0, 0) + le32(3)), "does not hold"},
      {"column past the sheet", record(0x0203, cell(0, 20000) + le64(1)), "outside the sheet"},
      {"too large", record(0x0203, cell(65535, 0) + le64(1)) + record(0x0203, cell(0, 16000) + le64(1)), "too large"},
  };
  for (const auto& c : cases) {
    const auto book = oneSheet(c.records);
    ASSERT_EQ(book.outcome, biff::Outcome::Ok) << c.what;
    EXPECT_FALSE(book.sheets[0].readable) << c.what;
    EXPECT_TRUE(book.sheets[0].cells.empty()) << c.what;
    EXPECT_NE(book.sheets[0].error.find(c.reason), std::string::npos) << c.what << ": " << book.sheets[0].error;
  }
  // A sheet whose records run off the stream, or start elsewhere than its entry says.
  BookSpec layout;
  layout.sheets.push_back({"Sheet1", 0, record(0x0203, cell(0, 0) + le64(1))});
  std::string cut = workbookStream(layout);
  cut.resize(cut.size() - 6);
  auto book = biff::readStream(cut);
  ASSERT_EQ(book.outcome, biff::Outcome::Ok);
  EXPECT_NE(book.sheets[0].error.find("past the end"), std::string::npos) << book.sheets[0].error;
  std::string moved = workbookStream(layout);
  const size_t entry = moved.find(std::string("\x85\x00", 2));
  put32(moved, entry + 4, 3);
  book = biff::readStream(moved);
  EXPECT_NE(book.sheets[0].error.find("not where the workbook says"), std::string::npos) << book.sheets[0].error;
}

TEST(Biff, FilesThatAreNotWorkbooks) {
  struct Case {
    const char* what;
    std::string file;
    const char* reason;
  } cases[] = {
      {"zip", std::string("PK\x03\x04", 4) + std::string(100, 'x'), ".xlsx workbook"},
      {"web page", "\xEF\xBB\xBF  <html><table></table></html>", "web page"},
      {"text", "item1,100\n", "first bytes"},
      {"compound file without a workbook", compoundFile({{u"WordDocument", std::string(5000, 'w')}}), "no workbook"},
  };
  for (const auto& c : cases) {
    const auto book = biff::read(c.file);
    EXPECT_EQ(book.outcome, biff::Outcome::Damaged) << c.what;
    EXPECT_NE(book.reason.find(c.reason), std::string::npos) << c.what << ": " << book.reason;
  }
  // A bare workbook stream and one in a compound file's mini stream read the same.
  BookSpec layout;
  layout.sheets.push_back({"Sheet1", 0, record(0x0203, cell(0, 0) + le64(7))});
  const std::string stream = workbookStream(layout);
  EXPECT_EQ(rowsOf(biff::read(stream)), Rows{{"7"}});
  EXPECT_EQ(rowsOf(biff::read(compoundFile({{u"Workbook", stream}}))), Rows{{"7"}});
}

}  // namespace
}  // namespace mq
