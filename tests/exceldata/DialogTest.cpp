// The external-data dialog's checks and messages, its code pools, and the placeholder texts of
// placed columns.
#include "editor/dialogs/ExternalDataDialog.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "exceldata/ColumnTexts.h"
#include "exceldata/ExcelReader.h"
#include "platform/Gbk.h"

namespace mq {
namespace {

using Messages = std::vector<RecordingUi::Message>;

RecordingUi::Message remind(const char* text) { return {gbk(text), gbk("提醒")}; }

TEST(ExternalDataDialog, StartsWithItsDefaults) {
  RecordingUi ui;
  int32_t rows = 0;
  ExternalDataDialog dlg(ui, rows);
  LogFont f;
  f.faceName = gbk("宋体");
  f.height = -12;
  dlg.init(f);
  EXPECT_EQ(dlg.sheetName, "Sheet1");
  EXPECT_EQ(dlg.startRow, 1);
  EXPECT_EQ(dlg.endRow, 0);
  EXPECT_EQ(dlg.font(), f);
  EXPECT_FALSE(dlg.busy());
  // Every kind the reader takes is offered first, so the box shows them all from the start.
  const std::string every = gbk("表格文件(*.xls *.xlsx *.csv)|*.xls;*.xlsx;*.csv|");
  EXPECT_EQ(ExternalDataDialog::fileFilter().substr(0, every.size()), every);
}

TEST(ExternalDataDialog, LeavingTheSheetNameCountsTheRows) {
  RecordingUi ui;
  int32_t sheetRowCount = 0;
  ExternalDataDialog dlg(ui, sheetRowCount);
  dlg.init({});
  EXPECT_EQ(dlg.browsed(gbk(test::fixture("ten_rows.xls"))), ExternalDataDialog::Focus::SheetName);
  dlg.startRow = 4;
  dlg.sheetNameLeft();
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(dlg.startRow, 1);
  EXPECT_EQ(dlg.endRow, 10);
  EXPECT_EQ(sheetRowCount, 10);
  EXPECT_FALSE(dlg.busy());
  EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Ok);
  EXPECT_EQ(dlg.chosenPath, gbk(test::fixture("ten_rows.xls")));
  EXPECT_EQ(dlg.chosenSheet, "Sheet1");
}

TEST(ExternalDataDialog, LeavingTheSheetNameRefuses) {
  test::ScratchDir dir;
  struct Case {
    std::string path, sheet;
    const char* message;
  } cases[] = {
      {test::fixture("ten_rows.xls"), "", "请选择表单名"},
      {"", "", "请选择表单名"},
      {"", "Sheet1", "请选择文件名"},
      // A sheet the workbook lacks is named, not blamed on the file.
      {test::fixture("ten_rows.xls"), "NoSuchSheet", "文件中没有名为“NoSuchSheet”的表单，请从表单列表中选择"},
      {test::fixture("ten_rows.xlsx"), "Sheet9", "文件中没有名为“Sheet9”的表单，请从表单列表中选择"},
      {dir.write("junk.xls", "junk"), "Sheet1", "不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件"},
      {test::fixture("hostile_freexl.xls"), "Sheet1", "不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件"},
      {test::fixture("office_password.xls"), "Data", "不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件"},
      {test::fixture("sheetjs_biff2.xls"), "Sheet1", "不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件"},
      {dir.path("gone.xlsx"), "Sheet1", "你选择的文件不存在"},
  };
  for (const auto& c : cases) {
    RecordingUi ui;
    int32_t sheetRowCount = 7;
    ExternalDataDialog dlg(ui, sheetRowCount);
    dlg.path = gbk(c.path);
    dlg.sheetName = gbk(c.sheet);
    dlg.startRow = 3;
    dlg.endRow = 5;
    dlg.sheetNameLeft();
    EXPECT_EQ(ui.messages, Messages{remind(c.message)}) << c.path << " " << c.sheet;
    EXPECT_EQ(dlg.startRow, 3);
    EXPECT_EQ(dlg.endRow, 5);
    EXPECT_EQ(sheetRowCount, 7);
    EXPECT_FALSE(dlg.busy());
  }
}

// After the file box: the workbook's sheets in a list, the first of them taken unless the name
// is one, and the first rows of the sheet chosen to look at; another sheet picked from the list.
TEST(ExternalDataDialog, ListsTheSheetsAndShowsTheFirstRows) {
  RecordingUi ui;
  int32_t sheetRowCount = 0;
  ExternalDataDialog dlg(ui, sheetRowCount);
  dlg.init({});
  EXPECT_EQ(dlg.browsed(gbk(test::fixture("two_sheets.xlsx"))), ExternalDataDialog::Focus::SheetName);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(dlg.sheets, (std::vector<std::string>{gbk("产品"), gbk("批次")}));
  EXPECT_EQ(dlg.sheetName, gbk("产品"));
  EXPECT_EQ(dlg.endRow, 3);
  EXPECT_EQ(dlg.columns, 2);
  ASSERT_EQ(dlg.preview.size(), 3u);
  EXPECT_EQ(dlg.preview[0], (std::vector<std::string>{gbk("牛奶"), "A-1"}));
  EXPECT_EQ(dlg.preview[2], (std::vector<std::string>{gbk("奶酪"), "A-3"}));
  dlg.sheetChosen(gbk("批次"));
  EXPECT_EQ(dlg.endRow, 2);
  EXPECT_EQ(sheetRowCount, 2);
  ASSERT_EQ(dlg.preview.size(), 2u);
  EXPECT_EQ(dlg.preview[1], std::vector<std::string>{"B240106"});
  EXPECT_EQ(dlg.columnLetters(), std::vector<std::string>{"A"});
  // A sheet the workbook has keeps its name; the preview stops at its first rows.
  ExternalDataDialog ten(ui, sheetRowCount);
  ten.init({});
  ten.sheetName = "Wide";
  ten.browsed(gbk(test::fixture("ten_rows.xlsx")));
  EXPECT_EQ(ten.sheetName, "Wide");
  EXPECT_EQ(ten.columns, 30);
  EXPECT_EQ(ten.columnLetters().size(), 26u);
  ten.sheetChosen("Sheet1");
  EXPECT_EQ(ten.preview.size(), ExternalDataDialog::kPreviewRows);
  // A file that is no workbook lists nothing and says so.
  test::ScratchDir dir;
  ExternalDataDialog junk(ui, sheetRowCount);
  junk.init({});
  EXPECT_EQ(junk.browsed(gbk(dir.write("junk.xlsx", "junk"))), ExternalDataDialog::Focus::Stay);
  EXPECT_TRUE(junk.sheets.empty());
  EXPECT_EQ(ui.messages.back(), remind("不能打开选择的文件，请核对是不是Ｅｘｃｅｌ文件"));

  // Opened on a placed element: its source, rows and column as it holds them.
  ExternalDataDialog placed(ui, sheetRowCount);
  LogFont font;
  font.height = -30;
  placed.initFrom(gbk(test::fixture("two_sheets.xlsx")), gbk("产品"), 2, 3, 2, font);
  EXPECT_EQ(placed.sheets.size(), 2u);
  EXPECT_EQ(placed.startRow, 2);
  EXPECT_EQ(placed.endRow, 3);
  EXPECT_EQ(placed.column, 2);
  EXPECT_EQ(placed.font(), font);
  EXPECT_EQ(placed.preview.size(), 3u);
  EXPECT_EQ(placed.ok(), ExternalDataDialog::Close::Ok);
}

TEST(ExternalDataDialog, OkChecksRowsInOrder) {
  struct Case {
    int32_t start, end;
    const char* message;  // null: accepted
  } cases[] = {
      {-1, 12, "不能从小于零的行开始喷印"},  // first check wins over the others
      {-1, 0, "不能从小于零的行开始喷印"},
      {8, 12, "你要喷印的行数大于数据库中的行数了"},
      {8, 5, "起始喷印行数大于终止喷印行数"},
      {1, 10, nullptr},
      {0, 10, "行从1数起，不能从第0行开始喷印"},
      {5, 5, nullptr},
  };
  for (const auto& c : cases) {
    RecordingUi ui;
    int32_t sheetRowCount = 10;
    ExternalDataDialog dlg(ui, sheetRowCount);
    dlg.path = "data.xls";
    dlg.startRow = c.start;
    dlg.endRow = c.end;
    auto result = dlg.ok();
    if (c.message) {
      EXPECT_EQ(result, ExternalDataDialog::Close::Stay);
      EXPECT_EQ(ui.messages, Messages{remind(c.message)}) << c.start << ".." << c.end;
      EXPECT_TRUE(dlg.chosenPath.empty());
    } else {
      EXPECT_EQ(result, ExternalDataDialog::Close::Ok);
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_EQ(dlg.chosenPath, "data.xls");
    }
  }
  RecordingUi ui;
  int32_t rows = 10;
  ExternalDataDialog dlg(ui, rows);
  dlg.sheetName.clear();
  dlg.startRow = -5;
  EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Stay);  // nothing happens without a sheet name
  EXPECT_TRUE(ui.messages.empty());
}

// A message box runs its own loop, so "退出" can arrive while the sheet is being looked at.
TEST(ExternalDataDialog, ExitWhileBusyIsRefused) {
  struct ExitingUi : RecordingUi {
    ExternalDataDialog* dlg = nullptr;
    std::vector<ExternalDataDialog::Close> results;
    void message(std::string_view text, std::string_view caption, Severity severity) override {
      RecordingUi::message(text, caption, severity);
      if (messages.size() == 1) results.push_back(dlg->cancel());
    }
  } ui;
  int32_t rows = 0;
  ExternalDataDialog dlg(ui, rows);
  ui.dlg = &dlg;
  dlg.path.clear();
  dlg.sheetNameLeft();
  EXPECT_EQ(ui.messages, (Messages{remind("请选择文件名"), remind("正在解析中，请稍候")}));
  EXPECT_EQ(ui.results, std::vector<ExternalDataDialog::Close>{ExternalDataDialog::Close::Stay});
  EXPECT_EQ(dlg.cancel(), ExternalDataDialog::Close::Cancel);
}

TEST(ExternalDataDialog, BrowsingToAMissingFileSaysSo) {
  RecordingUi ui;
  int32_t rows = 0;
  ExternalDataDialog dlg(ui, rows);
  EXPECT_EQ(dlg.browsed(gbk("/nonexistent/data.xls")), ExternalDataDialog::Focus::Stay);
  EXPECT_EQ(dlg.path, gbk("/nonexistent/data.xls"));
  EXPECT_EQ(ui.messages, Messages{remind("你选择的文件不存在")});
  EXPECT_EQ(dlg.browsed(std::nullopt), ExternalDataDialog::Focus::SheetName);
  EXPECT_EQ(dlg.path, gbk("/nonexistent/data.xls"));
}

// A pool source that counts how often the store was asked.
struct Pools {
  StorePools answer;
  int asked = 0;
  PoolSource source() {
    return [this] {
      ++asked;
      return answer;
    };
  }
};

TEST(ExternalDataDialog, APoolChosenIsThePoolPath) {
  RecordingUi ui;
  int32_t rows = 7;
  Pools store{{{{"gs1", 500}, {"批号", std::nullopt}, {"\xf0\x9f\x98\x80-eu", 3}}, std::nullopt}};
  ExternalDataDialog dlg(ui, rows, store.source());
  dlg.init({});
  EXPECT_EQ(dlg.source(), ExternalDataDialog::Source::Workbook);
  EXPECT_TRUE(dlg.workbookFields());
  EXPECT_EQ(store.asked, 0);  // the file way never opens the store
  dlg.sourceChosen(ExternalDataDialog::Source::Pool);
  EXPECT_FALSE(dlg.workbookFields());
  // An emoji has no GBK: a document could not keep that pool's name.
  EXPECT_EQ(dlg.pools, (std::vector<std::string>{"gs1", gbk("批号")}));
  EXPECT_EQ(dlg.poolEntries, (std::vector<std::string>{gbk("gs1（剩余 500）"), gbk("批号")}));
  EXPECT_TRUE(dlg.poolNote.empty());
  EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Stay);
  EXPECT_EQ(ui.messages, Messages{remind("请选择代码池")});
  dlg.poolChosen(gbk("批号"));
  EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Ok);
  EXPECT_EQ(dlg.chosenPath, gbk("pool:批号"));
  EXPECT_EQ(poolOfPath(dlg.chosenPath), gbk("批号"));
  EXPECT_EQ(rows, 7);  // no sheet was read
  // Back to the workbook: its checks again, and the store is not asked twice.
  dlg.sourceChosen(ExternalDataDialog::Source::Workbook);
  dlg.sourceChosen(ExternalDataDialog::Source::Pool);
  dlg.sourceChosen(ExternalDataDialog::Source::Workbook);
  dlg.path = "data.xls";
  dlg.endRow = 3;
  EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Ok);
  EXPECT_EQ(dlg.chosenPath, "data.xls");
  EXPECT_EQ(store.asked, 1);
}

TEST(ExternalDataDialog, APlacedPoolElementReopensOnItsPool) {
  RecordingUi ui;
  int32_t rows = 0;
  LogFont font;
  font.height = -30;
  struct Case {
    const char* name;
    StorePools answer;
    std::vector<std::string> pools;
  } cases[] = {
      {"listed", {{{"a", 1}, {"gs1", 2}}, std::nullopt}, {"a", "gs1"}},
      // A pool the store does not list (the wrong store, or gone) stays the element's.
      {"not listed", {{{"a", 1}}, std::nullopt}, {"gs1", "a"}},
      {"no store", {{}, "connection refused"}, {"gs1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pools store{c.answer};
    ExternalDataDialog dlg(ui, rows, store.source());
    dlg.initFrom("pool:gs1", "Sheet1", 4, 9, 3, font);
    EXPECT_EQ(dlg.source(), ExternalDataDialog::Source::Pool);
    EXPECT_EQ(dlg.pool, "gs1");
    EXPECT_EQ(dlg.pools, c.pools);
    EXPECT_TRUE(dlg.path.empty());
    EXPECT_TRUE(dlg.sheets.empty());
    EXPECT_EQ(dlg.column, 3);
    EXPECT_EQ(dlg.columnLetters(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Ok);
    EXPECT_EQ(dlg.chosenPath, "pool:gs1");
    EXPECT_EQ(dlg.chosenSheet, "Sheet1");
    EXPECT_EQ(dlg.startRow, 4);
    EXPECT_EQ(dlg.endRow, 9);
    EXPECT_EQ(dlg.font(), font);
    EXPECT_EQ(store.asked, 1);
  }
  EXPECT_TRUE(ui.messages.empty());  // no workbook was looked for
}

// A remote field: its name is the element's path "field:NAME", checked as a station takes names;
// a placed field element opens on its field and never asks the store nor reads a workbook.
TEST(ExternalDataDialog, ARemoteFieldIsNamedAndReopensOnItsName) {
  RecordingUi ui;
  int32_t rows = 7;
  Pools store{{{{"gs1", 500}}, std::nullopt}};
  ExternalDataDialog dlg(ui, rows, store.source());
  dlg.init({});
  dlg.sourceChosen(ExternalDataDialog::Source::Field);
  EXPECT_FALSE(dlg.workbookFields());
  struct Case {
    const char* name;
    bool taken;
  } cases[] = {{"", false}, {"lot no", false}, {"批号", false}, {"lot", true}, {"best-before.2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    dlg.field = c.name;
    EXPECT_EQ(dlg.ok(), c.taken ? ExternalDataDialog::Close::Ok : ExternalDataDialog::Close::Stay);
    if (c.taken) {
      EXPECT_EQ(dlg.chosenPath, std::string("field:") + c.name);
      EXPECT_EQ(fieldOfPath(dlg.chosenPath), c.name);
      EXPECT_TRUE(poolOfPath(dlg.chosenPath).empty());
    } else {
      EXPECT_EQ(ui.messages.size(), 1u);
    }
  }
  ExternalDataDialog placed(ui, rows, store.source());
  placed.initFrom("field:lot", "Sheet1", 1, 1, 1, {});
  EXPECT_EQ(placed.source(), ExternalDataDialog::Source::Field);
  EXPECT_EQ(placed.field, "lot");
  EXPECT_EQ(placed.ok(), ExternalDataDialog::Close::Ok);
  EXPECT_EQ(placed.chosenPath, "field:lot");
  EXPECT_EQ(store.asked, 0);
  EXPECT_EQ(rows, 7);
}

TEST(ExternalDataDialog, SaysWhyThereIsNoPoolToChoose) {
  struct Case {
    const char* name;
    std::optional<StorePools> answer;  // nullopt: the dialog has no pool source
    const char* note;
  } cases[] = {
      {"no pools", StorePools{}, "作业存储中没有代码池（marquill-cli pool import）"},
      {"no source", std::nullopt, "作业存储中没有代码池（marquill-cli pool import）"},
      {"store unreadable", StorePools{{}, "unable to open database file"}, "作业存储打不开：unable to open database file"},
      {"pools GBK cannot name", StorePools{{{"\xf0\x9f\x98\x80", 1}}, std::nullopt}, "作业存储中没有代码池（marquill-cli pool import）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingUi ui;
    int32_t rows = 0;
    Pools store{c.answer.value_or(StorePools{})};
    ExternalDataDialog dlg(ui, rows, c.answer ? store.source() : PoolSource{});
    dlg.init({});
    dlg.sourceChosen(ExternalDataDialog::Source::Pool);
    EXPECT_TRUE(dlg.pools.empty());
    EXPECT_EQ(dlg.poolNote, gbk(c.note));
    EXPECT_EQ(dlg.ok(), ExternalDataDialog::Close::Stay);
    EXPECT_EQ(ui.messages, Messages{remind("请选择代码池")});
  }
}

TEST(ExternalDataDialog, CodesImportedIntoAPoolFromTheDialog) {
  RecordingUi ui;
  int32_t rows = 0;
  Pools store{{{{"gs1", 10}}, std::nullopt}};
  std::vector<std::string> asked;
  PoolImport answer{3, 1, std::nullopt};
  ExternalDataDialog dlg(ui, rows, store.source(),
                         [&](const std::string& pool, const std::string& file, int column, const std::string* sheet) {
                           asked.push_back(pool + "|" + file + "|" + std::to_string(column) + "|" + (sheet ? *sheet : "-"));
                           return answer;
                         });
  dlg.init({});
  ASSERT_TRUE(dlg.canImport());
  dlg.sourceChosen(ExternalDataDialog::Source::Pool);
  // A name and a file are needed.
  EXPECT_FALSE(dlg.importCodes("", "/tmp/codes.txt", 1, nullptr));
  EXPECT_FALSE(dlg.importCodes(gbk("批号"), "", 1, nullptr));
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_TRUE(asked.empty());
  ui.messages.clear();
  // Imported into a new pool: how many, the duplicates; the pools read again, the new one chosen.
  store.answer.pools.push_back({"批号", 3});
  const std::string sheet = gbk("表1");
  ASSERT_TRUE(dlg.importCodes(gbk("批号"), "/tmp/codes.xls", 2, &sheet));
  EXPECT_EQ(asked, std::vector<std::string>{"批号|/tmp/codes.xls|2|" + sheet});
  EXPECT_EQ(ui.messages, (Messages{{gbk("代码池“批号”导入了3个代码，1个已在池中的重复代码没有导入。"), gbk("提示")}}));
  EXPECT_EQ(store.asked, 2);
  EXPECT_EQ(dlg.pool, gbk("批号"));
  EXPECT_EQ(dlg.pools.size(), 2u);
  // Refused: why, and nothing else changes.
  ui.messages.clear();
  answer = {0, 0, std::string("codes.txt, line 2: a control character")};
  EXPECT_FALSE(dlg.importCodes(gbk("批号"), "/tmp/codes.txt", 1, nullptr));
  EXPECT_EQ(ui.messages, (Messages{{gbk("代码没有导入：codes.txt, line 2: a control character"), gbk("提醒")}}));
  EXPECT_EQ(store.asked, 2);
}

TEST(ColumnTexts, LetterThenASpacePerCharacterOfTheFirstCell) {
  EXPECT_EQ(columnElementTexts({"A", "B", "C", "D"}, {"item1", "", gbk("批号1"), "x"}),
            (std::vector<std::string>{"A     ", "B", "C   ", "D "}));
  EXPECT_EQ(columnElementTexts({"A", "B"}, {"12"}), (std::vector<std::string>{"A  ", "B"}));
  EXPECT_TRUE(columnElementTexts({}, {"a"}).empty());
}

TEST(ColumnTexts, FromAWideSheetStopAtZ) {
  ExcelReader reader;
  std::vector<std::string> letters, first;
  ASSERT_TRUE(reader.OpenPath(test::fixture("ten_rows.xlsx"), "Wide") && reader.OpenSheet(letters));
  ASSERT_TRUE(reader.ReadRow(first));
  auto texts = columnElementTexts(letters, first);
  ASSERT_EQ(texts.size(), 26u);
  EXPECT_EQ(texts[0], "A  ");    // "c1"
  EXPECT_EQ(texts[25], "Z   ");  // "c26"
}

}  // namespace
}  // namespace mq
