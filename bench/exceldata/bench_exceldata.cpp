// Opening a large data sheet and walking every row, as a print job does (one row per print).
// Sheets: 100 000 rows of five columns (text, integer, fraction, empty, Chinese text) as CSV and
// .xlsx, made here; an .xls of 65 536 rows, the most that format holds, made with Debian's
// python3-xlwt when it is installed. Items per second = rows per second.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exceldata/ExcelReader.h"

namespace {

constexpr int kRows = 100000;
constexpr int kXlsRows = 65536;

struct Files {
  std::string dir, csv, xlsx, xls;
  Files() {
    char tmpl[] = "/tmp/mq-bench-excel-XXXXXX";
    dir = mkdtemp(tmpl);
    csv = dir + "/rows.csv";
    xlsx = dir + "/rows.xlsx";
    xls = dir + "/rows.xls";
    writeCsv();
    writeXlsx();
    writeXls();
  }
  ~Files() { std::filesystem::remove_all(dir); }

  static std::string cell(int r, int c) {
    switch (c) {
      case 0: return "item" + std::to_string(r);
      case 1: return std::to_string(r * 7);
      case 2: return std::to_string(r) + ".25";
      default: return "批号" + std::to_string(r);
    }
  }

  void writeCsv() {
    std::ofstream out(csv, std::ios::binary);
    for (int r = 1; r <= kRows; ++r) out << cell(r, 0) << ',' << cell(r, 1) << ',' << cell(r, 2) << ",," << cell(r, 4) << "\r\n";
  }

  void writeXlsx() {
    std::string sheet = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    std::string shared = "<?xml version=\"1.0\"?><sst>";
    for (int r = 1; r <= kRows; ++r) {
      std::string n = std::to_string(r);
      sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(2 * (r - 1)) + "</v></c><c r=\"B" + n + "\"><v>" +
               cell(r, 1) + "</v></c><c r=\"C" + n + "\"><v>" + cell(r, 2) + "</v></c><c r=\"E" + n + "\" t=\"s\"><v>" +
               std::to_string(2 * (r - 1) + 1) + "</v></c></row>";
      shared += "<si><t>" + cell(r, 0) + "</t></si><si><t>" + cell(r, 4) + "</t></si>";
    }
    sheet += "</sheetData></worksheet>";
    shared += "</sst>";
    const std::pair<const char*, std::string> parts[] = {
        {"_rels/.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/sharedStrings.xml", shared},
    };
    int err = 0;
    zip_t* z = zip_open(xlsx.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [name, content] : parts) zip_file_add(z, name, zip_source_buffer(z, content.data(), content.size(), 0), 0);
    zip_close(z);
  }

  void writeXls() {
    std::string script = dir + "/make.py";
    std::ofstream(script) << "import sys, xlwt\n"
                             "wb = xlwt.Workbook(encoding='utf-8')\n"
                             "ws = wb.add_sheet('Sheet1')\n"
                             "for r in range(1, " << kXlsRows << " + 1):\n"
                             "    ws.write(r - 1, 0, 'item%d' % r)\n"
                             "    ws.write(r - 1, 1, r * 7)\n"
                             "    ws.write(r - 1, 2, r + 0.25)\n"
                             "    ws.write(r - 1, 4, '批号%d' % r)\n"
                             "wb.save(sys.argv[1])\n";
    std::string cmd = "/usr/bin/python3 '" + script + "' '" + xls + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) xls.clear();
  }
};

Files& files() {
  static Files f;
  return f;
}

void walk(benchmark::State& state, const std::string& path, int expectedRows) {
  if (path.empty()) {
    state.SkipWithError("python3-xlwt is not installed");
    return;
  }
  std::vector<std::string> row;
  for (auto _ : state) {
    mq::ExcelReader reader;
    if (!reader.OpenPath(path, "Sheet1") || !reader.OpenSheet(row) || reader.RowCount() != expectedRows) {
      state.SkipWithError(reader.reason().c_str());
      return;
    }
    int rows = 0;
    do {
      reader.ReadRow(row);
      ++rows;
    } while (reader.MoveNext());
    benchmark::DoNotOptimize(row.data());
    if (rows != expectedRows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * expectedRows);
}

// Stepping only, the sheet already open: the cost of one print's row.
void stepOnly(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("python3-xlwt is not installed");
    return;
  }
  mq::ExcelReader reader;
  std::vector<std::string> row;
  if (!reader.OpenPath(path, "Sheet1") || !reader.OpenSheet(row)) {
    state.SkipWithError(reader.reason().c_str());
    return;
  }
  for (auto _ : state) {
    if (!reader.MoveNext()) reader.OpenSheet(row);
    reader.ReadRow(row);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OpenAndWalk_Csv(benchmark::State& s) { walk(s, files().csv, kRows); }
void BM_OpenAndWalk_Xlsx(benchmark::State& s) { walk(s, files().xlsx, kRows); }
void BM_OpenAndWalk_Xls(benchmark::State& s) { walk(s, files().xls, kXlsRows); }
void BM_NextRow_Csv(benchmark::State& s) { stepOnly(s, files().csv); }
void BM_NextRow_Xlsx(benchmark::State& s) { stepOnly(s, files().xlsx); }
void BM_NextRow_Xls(benchmark::State& s) { stepOnly(s, files().xls); }

BENCHMARK(BM_OpenAndWalk_Csv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndWalk_Xlsx)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenAndWalk_Xls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextRow_Csv);
BENCHMARK(BM_NextRow_Xlsx);
BENCHMARK(BM_NextRow_Xls);

}  // namespace

BENCHMARK_MAIN();
