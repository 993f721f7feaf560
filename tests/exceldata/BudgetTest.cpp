// Workbooks made to take the memory of the machine: small files that unpack into millions of
// cells or strings, rows of fifty million fields, files larger than the budget. Each is read in
// a child process under an address-space limit of 1 GiB, and is either refused with the reason
// or read within the memory budget (256 MiB).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "TestFiles.h"
#include "exceldata/ExcelReader.h"
#include "exceldata/Workbook.h"
#include "platform/AddressSanitizer.h"

namespace mq {
namespace {

using test::ScratchDir;

// Writes `count` copies of `unit` between `head` and `tail` into a file, a megabyte at a time.
std::string writeRepeated(const std::string& path, const std::string& head, const std::string& unit, size_t count,
                          const std::string& tail) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::string block;
  const size_t perBlock = std::max<size_t>(1, (1u << 20) / unit.size());
  for (size_t i = 0; i < perBlock; ++i) block += unit;
  for (size_t left = count; left > 0;) {
    const size_t n = std::min(left, perBlock);
    out.write(block.data(), static_cast<std::streamsize>(n * unit.size()));
    left -= n;
  }
  out << tail;
  return path;
}

// The minimal workbook with its sheet (and shared strings) taken from files, deflated fast.
std::string writeXlsx(const ScratchDir& dir, const std::string& name, const std::string& sheetFile,
                      const std::string& sharedFile = "") {
  const std::string p = dir.path(name);
  int err = 0;
  zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_NE(z, nullptr);
  auto parts = test::minimalXlsx("x", sharedFile.empty() ? "" : "x");
  for (const auto& [part, content] : parts) {
    zip_source_t* src = nullptr;
    if (part == "xl/worksheets/sheet1.xml") src = zip_source_file(z, sheetFile.c_str(), 0, -1);
    else if (part == "xl/sharedStrings.xml") src = zip_source_file(z, sharedFile.c_str(), 0, -1);
    else src = zip_source_buffer(z, content.data(), content.size(), 0);
    zip_int64_t i = zip_file_add(z, part.c_str(), src, ZIP_FL_OVERWRITE);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
  }
  EXPECT_EQ(zip_close(z), 0);
  return p;
}

struct Outcome {
  bool refused = false;
  std::string reason;
  long peakKiB = 0;  // the child's peak resident memory
  bool crashed = false;
};

long residentKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f && std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  if (f) std::fclose(f);
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Opens the file and reads its row count, its first row and its last row in a child limited to
// 1 GiB of address space; the child says what came of it through a pipe.
Outcome readLimited(const std::string& path) {
  int pipeFd[2];
  EXPECT_EQ(::pipe(pipeFd), 0);
  const long before = residentKiB();
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFd[0]);
#ifndef MQ_ASAN  // the sanitizer's shadow memory alone is larger than any such limit
    rlimit as{1ul << 30, 1ul << 30};
    ::setrlimit(RLIMIT_AS, &as);
#endif
    std::string said;
    ExcelReader reader;
    std::vector<std::string> row;
    if (!reader.OpenPath(path, "Sheet1") || !reader.OpenSheet(row)) {
      said = "refused:" + reader.reason();
    } else {
      const int32_t rows = reader.RowCount();
      bool ok = reader.ReadRow(row);
      while (ok && reader.currentRow() < rows && reader.currentRow() < 4) ok = reader.MoveNext() && reader.ReadRow(row);
      said = ok ? "read:" + std::to_string(rows) : "refused:" + reader.reason();
    }
    [[maybe_unused]] ssize_t w = ::write(pipeFd[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(pipeFd[1]);
  std::string said;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipeFd[0], buf, sizeof buf)) > 0) said.append(buf, static_cast<size_t>(n));
  ::close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  Outcome o;
  o.crashed = !WIFEXITED(status) || WEXITSTATUS(status) != 0 || said.empty();
  o.refused = said.rfind("refused:", 0) == 0;
  o.reason = said;
  o.peakKiB = usage.ru_maxrss - before;
  return o;
}

TEST(Budget, SpreadsheetBombsAreRefusedOrReadWithinTheBudget) {
  ScratchDir dir;
  const size_t budgetKiB = workbook::memoryBudget() / 1024;
  struct Case {
    const char* what;
    std::function<std::string()> make;
    bool refused;
    const char* reason;  // a part of the reason given
  } cases[] = {
      {"CSV, 2 rows, one of 50 M empty fields",
       [&] { return writeRepeated(dir.path("fields.csv"), "", ",", 50'000'000, "\na,b\n"); }, false, ""},
      {"CSV, one row of 50 M fields, the last one filled",
       [&] { return writeRepeated(dir.path("wide.csv"), "", ",", 50'000'000, "z\n"); }, true,
       "a row of 50000001 columns"},
      {"CSV, 200 M rows (400 MB)",
       [&] { return writeRepeated(dir.path("rows.csv"), "", "a\n", 200'000'000, ""); }, true, "the file is 381 MiB"},
      {"CSV, 50 M rows (100 MB)",
       [&] { return writeRepeated(dir.path("fifty.csv"), "", "a\n", 50'000'000, ""); }, false, ""},
      {".xlsx, 16 M shared strings",
       [&] {
         const std::string shared = writeRepeated(dir.path("shared.xml"), "<sst>", "<si><t>ab</t></si>", 16'000'000, "</sst>");
         const std::string sheet = dir.write("s.xml", "<worksheet><sheetData><row><c t=\"s\"><v>15999999</v></c></row></sheetData></worksheet>");
         return writeXlsx(dir, "shared.xlsx", sheet, shared);
       },
       false, ""},
      {".xlsx, 16 M cells",
       [&] {
         std::string row = "<row>";
         for (int i = 0; i < 1000; ++i) row += "<c><v>1</v></c>";
         const std::string sheet = writeRepeated(dir.path("cells.xml"), "<worksheet><sheetData>", row + "</row>",
                                                 16'000, "</sheetData></worksheet>");
         return writeXlsx(dir, "cells.xlsx", sheet);
       },
       true, "cells take"},
      {".xlsx, large cells",
       [&] {
         const std::string big(32u << 20, 'x');
         const std::string cell = "<c t=\"inlineStr\"><is><t>" + big.substr(0, (32u << 20) - 64) + "</t></is></c>";
         return writeXlsx(dir, "large.xlsx",
                          writeRepeated(dir.path("large.xml"), "<worksheet><sheetData><row>", cell, 12,
                                        "</row></sheetData></worksheet>"));
       },
       true, "texts take"},
      {".xlsx, one large shared string in every column of a row",
       [&] {
         const std::string shared = dir.write("one.xml", "<sst><si><t>" + std::string(16u << 20, 'y') + "</t></si></sst>");
         const std::string sheet = writeRepeated(dir.path("every.xml"), "<worksheet><sheetData><row>",
                                                 "<c t=\"s\"><v>0</v></c>", 16384, "</row></sheetData></worksheet>");
         return writeXlsx(dir, "every.xlsx", sheet, shared);
       },
       true, "a row of 16384 columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.make();
    const Outcome o = readLimited(file);
    EXPECT_FALSE(o.crashed) << o.reason;
    EXPECT_EQ(o.refused, c.refused) << o.reason;
    if (c.refused) {
      EXPECT_NE(o.reason.find("it needs more than the 256 MiB memory budget"), std::string::npos) << o.reason;
      EXPECT_NE(o.reason.find(c.reason), std::string::npos) << o.reason;
    }
#ifndef MQ_ASAN
    // The budget, and what the program and its libraries take besides.
    EXPECT_LT(o.peakKiB, static_cast<long>(budgetKiB) + 16 * 1024) << o.reason;
#endif
    std::printf("%-55s %s, peak %ld KiB\n", c.what, o.reason.c_str(), o.peakKiB);
    std::remove(file.c_str());
  }
}

}  // namespace
}  // namespace mq
