// marquill-cli rows: the rows of a data sheet as a print job takes them, to check a file before a
// run. One JSON array of cell texts (UTF-8) per line, or the row count with --count.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "exceldata/ExcelReader.h"
#include "platform/Gbk.h"
#include "platform/Json.h"
#include "tools/cli/Cli.h"

namespace {
using mq::Msg;
using mq::msg;

struct RowsOptions {
  std::string file;
  std::string sheet;
  int from = 1;
  int to = 0;
  bool count = false;
};

void runRows(const RowsOptions& o, bool sheetGiven, bool fromGiven, bool toGiven) {
  mq::ExcelReader reader;
  if (!reader.OpenPath(o.file, "")) mq::cli::fail(reader.reason());
  std::string sheet;
  if (sheetGiven) {
    auto g = mq::utf8ToGbk(o.sheet);
    if (!g) mq::cli::fail(msg(Msg::CliSheetNotGbk));
    sheet = *g;
  } else {
    auto names = reader.sheetNames();
    if (names.empty()) mq::cli::fail(msg(Msg::CliNoSheets, o.file));
    sheet = names.front();
  }
  reader.Close();
  std::vector<std::string> row;
  if (!reader.OpenPath(o.file, sheet) || !reader.OpenSheet(row)) mq::cli::fail(reader.reason());
  const int32_t count = reader.RowCount();
  if (o.count) {
    std::printf("%d\n", count);
    return;
  }
  const int32_t to = toGiven ? o.to : count;
  if (o.from < 1) mq::cli::fail(msg(Msg::CliFromFromOne));
  if (o.from > count && (fromGiven || toGiven))
    mq::cli::fail(msg(Msg::CliFromPastData, o.from, count));
  if (to > count) mq::cli::fail(msg(Msg::CliToPastData, to, count));
  if (o.from > to) {
    if (toGiven) mq::cli::fail(msg(Msg::CliFromAfterTo));
    return;  // an empty sheet
  }
  // The way a print job reaches its first row: step from row 1, then read.
  for (int32_t r = 1; r < o.from; ++r)
    if (!reader.MoveNext()) mq::cli::fail(msg(Msg::CliSheetEnded, o.from));
  for (int32_t r = o.from; r <= to; ++r) {
    if (r > o.from && !reader.MoveNext()) mq::cli::fail(msg(Msg::CliSheetEnded, r));
    if (!reader.ReadRow(row)) mq::cli::fail(reader.reason());
    for (int32_t c : reader.replacedColumns())
      mq::cli::note(msg(Msg::CliNotGbkPrinted, r, c));
    nlohmann::json line = nlohmann::json::array();
    for (const auto& cell : row) line.push_back(mq::gbkToUtf8Lossy(cell));
    std::printf("%s\n", mq::jsonText(line).c_str());
  }
}

mq::cli::Registrar reg([](CLI::App& app) {
  auto o = std::make_shared<RowsOptions>();
  auto* sub = app.add_subcommand("rows", "Print the rows of a data sheet (.xls, .xlsx, .csv) as a print job reads them");
  sub->add_option("FILE", o->file, "Workbook or CSV file")->required();
  auto* sheet = sub->add_option("--sheet", o->sheet, "Sheet name (default: the first sheet)");
  auto* from = sub->add_option("--from", o->from, "First row to print, counted from 1");
  auto* to = sub->add_option("--to", o->to, "Last row to print (default: the last row)");
  sub->add_flag("--count", o->count, "Print the number of rows only");
  sub->callback([o, sheet, from, to] { runRows(*o, sheet->count() > 0, from->count() > 0, to->count() > 0); });
});

}  // namespace
