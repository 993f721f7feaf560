// .xls files are parsed by the marquill-xlsread process: a hostile file, a reader that dies,
// stalls or sends garbage all end as a failed open, never as a crash or hang of the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "exceldata/ExcelReader.h"
#include "exceldata/Workbook.h"
#include "exceldata/XlsStream.h"

namespace mq {
namespace {

using Row = std::vector<std::string>;
using test::ScratchDir;

const std::string kDamaged = "not an .xls workbook or a damaged one";

// A file whose directory sends a parser 64 KiB past its buffer (an earlier .xls library read out
// of bounds on it): refused with the reason.
TEST(XlsReaderProcess, AHostileDirectoryFailsTheOpenCleanly) {
  ExcelReader reader;
  Row row{"untouched"};
  EXPECT_FALSE(reader.OpenPath(test::fixture("hostile_freexl.xls"), "Sheet1") && reader.OpenSheet(row));
  EXPECT_EQ(reader.failure(), ExcelReader::Failure::NotWorkbook);
  EXPECT_NE(reader.reason().find(kDamaged + " (the compound file's directory"), std::string::npos) << reader.reason();
  EXPECT_EQ(row, Row{"untouched"});
  // The program goes on reading workbooks afterwards.
  ASSERT_TRUE(reader.OpenPath(test::fixture("ten_rows.xls"), "Sheet1") && reader.OpenSheet(row)) << reader.reason();
  EXPECT_EQ(reader.RowCount(), 10);
}

// A stream as the reader writes it, written to a file.
class Stream {
 public:
  explicit Stream(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)), w_(fd_) {
    w_.bytes(xlsstream::kMagic.data(), xlsstream::kMagic.size());
  }
  xlsstream::Writer& w() { return w_; }
  std::string finish(bool endMark = true) {
    if (endMark) w_.bytes(xlsstream::kEnd.data(), xlsstream::kEnd.size());
    w_.flush();
    ::close(fd_);
    return path_;
  }

 private:
  std::string path_;
  int fd_;
  xlsstream::Writer w_;
};

// Sheet "Sheet1" of two rows and two columns whose second row could not be read, and sheet
// "Broken" that could not be read at all.
std::string goodStream(const ScratchDir& dir) {
  Stream s(dir.path("good.bin"));
  s.w().u8(xlsstream::kOk);
  s.w().varint(2);
  s.w().str("Sheet1");
  s.w().str("Broken");
  s.w().u8(1);
  s.w().varint(2);
  s.w().varint(2);
  s.w().u8(1);
  s.w().str("a");
  s.w().str("批号");
  s.w().u8(0);
  s.w().u8(0);
  s.w().str("a record runs past the end");
  return s.finish();
}

std::string reader(const ScratchDir& dir, const std::string& name, const std::string& body) {
  std::string p = dir.write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(p.c_str(), 0755);
  return p;
}

TEST(XlsReaderProcess, TheProgramServesRowsFromWhatTheReaderSent) {
  ScratchDir dir;
  const std::string book = dir.write("book.xls", "anything: the stand-in does not read it");
  std::string error;
  auto wb = workbook::openXlsWith(reader(dir, "ok.sh", "cat '" + goodStream(dir) + "'"), book, 5000, &error);
  ASSERT_TRUE(wb) << error;
  EXPECT_EQ(wb->sheetNames(), (Row{"Sheet1", "Broken"}));
  auto sheet = wb->openSheet(0, &error);
  ASSERT_TRUE(sheet) << error;
  EXPECT_EQ(sheet->rowCount(), 2);
  EXPECT_EQ(sheet->columnCount(), 2);
  Row row;
  ASSERT_TRUE(sheet->readRow(0, row));
  EXPECT_EQ(row, (Row{"a", "批号"}));
  EXPECT_FALSE(sheet->readRow(1, row));
  EXPECT_FALSE(wb->openSheet(1, &error));
  EXPECT_EQ(error, "the sheet cannot be read (a record runs past the end)");
}

// What the reader found wrong with a workbook reaches the user as it said it.
TEST(XlsReaderProcess, TheReadersVerdictsBecomeMessages) {
  ScratchDir dir;
  const std::string book = dir.write("book.xls", "x");
  auto verdict = [&](const std::string& name, uint8_t outcome, const char* reason) {
    Stream s(dir.path(name + ".bin"));
    s.w().u8(outcome);
    if (reason) s.w().str(reason);
    return reader(dir, name + ".sh", "cat '" + s.finish() + "'");
  };
  struct Case {
    std::string script, message;
  } cases[] = {
      {verdict("damaged", xlsstream::kDamaged, "the compound file is cut short"), kDamaged + " (the compound file is cut short)"},
      {verdict("password", xlsstream::kPassword, nullptr), "the workbook is password-protected"},
      {verdict("old", xlsstream::kOldFormat, nullptr), "Excel 4.0 or older"},
      {verdict("charts", xlsstream::kNoSheets, nullptr), "holds no worksheets"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(workbook::openXlsWith(c.script, book, 5000, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(XlsReaderProcess, AReaderThatMisbehavesFailsTheOpen) {
  ScratchDir dir;
  const std::string book = dir.write("book.xls", "x");
  const std::string good = test::readBytes(goodStream(dir));
  Stream huge(dir.path("huge.bin"));
  huge.w().u8(xlsstream::kOk);
  huge.w().varint(1);
  huge.w().str("S");
  huge.w().u8(1);
  huge.w().varint(uint64_t(1) << 40);
  huge.w().varint(1);
  Stream longCell(dir.path("longcell.bin"));
  longCell.w().u8(xlsstream::kOk);
  longCell.w().varint(1);
  longCell.w().str("S");
  longCell.w().u8(1);
  longCell.w().varint(1);
  longCell.w().varint(1);
  longCell.w().u8(1);
  longCell.w().varint(uint64_t(1) << 33);  // a cell longer than everything it may hold
  struct Case {
    std::string name, script, reason;
  } cases[] = {
      {"fails.sh", "exit 1", "failed with exit status 1"},
      {"crashes.sh", "kill -SEGV $$", "signal 11"},
      {"stalls.sh", "exec sleep 30", "took too long"},
      {"garbage.sh", "echo hello", "no workbook data"},
      {"short.sh", "head -c " + std::to_string(good.size() - 8) + " '" + dir.write("short.bin", good) + "'", "cut short"},
      {"trailing.sh", "cat '" + dir.write("trailing.bin", good + "x") + "'", "bytes after its end"},
      {"huge.sh", "cat '" + huge.finish(false) + "'", "too large"},
      {"longcell.sh", "cat '" + longCell.finish(false) + "'", "too much text"},
      {"all-but-status.sh", "cat '" + dir.path("good.bin") + "'; exit 3", "exit status 3"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto wb = workbook::openXlsWith(reader(dir, c.name, c.script), book, 500, &error);
    EXPECT_FALSE(wb) << c.name;
    EXPECT_NE(error.find(kDamaged), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(workbook::openXlsWith(dir.path("absent-reader"), book, 500, &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

// The reader gets the workbook on its stdin and none of the program's other descriptors (a
// serial port held open, say).
TEST(XlsReaderProcess, TheReaderGetsTheFileAndNothingElse) {
  ScratchDir dir;
  const std::string book = dir.write("book.xls", "the workbook's bytes");
  const int held = ::open(book.c_str(), O_RDONLY);  // deliberately inheritable
  ASSERT_GE(held, 0);
  const int leaked = ::dup2(held, 77);
  std::string error;
  EXPECT_FALSE(workbook::openXlsWith(
      reader(dir, "probe.sh", "ls /proc/self/fd > '" + dir.path("fds") + "'; cat > '" + dir.path("copy") + "'; exit 1"), book, 5000, &error));
  ::close(held);
  ::close(leaked);
  EXPECT_EQ(test::readBytes(dir.path("copy")), "the workbook's bytes");
  const std::string fds = "\n" + test::readBytes(dir.path("fds"));
  EXPECT_NE(fds.find("\n0\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("\n77\n"), std::string::npos) << fds;
}

}  // namespace
}  // namespace mq
