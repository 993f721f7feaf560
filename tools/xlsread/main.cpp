// marquill-xlsread: reads the .xls workbook on its standard input and writes every worksheet's
// name and every cell, as text, on its standard output (exceldata/XlsStream.h).
//
// The program runs this beside itself for every .xls file it opens, so that whatever a hostile
// file makes the parser do, the program only sees this process end badly or send a stream it
// refuses. It limits itself first, so a file that makes the parser spin or swell ends here too.
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "exceldata/Biff.h"
#include "exceldata/XlsStream.h"
#include "platform/AddressSanitizer.h"

namespace {

using mq::xlsstream::Writer;

constexpr rlim_t kCpuSeconds = 15;
constexpr unsigned kWallSeconds = 60;

void limitSelf() {
  // Nothing but the workbook (0), the stream (1) and stderr (2) is ours to touch.
  ::close_range(3, ~0u, 0);
  rlimit cpu{kCpuSeconds, kCpuSeconds + 1};
  ::setrlimit(RLIMIT_CPU, &cpu);
  rlimit core{0, 0};
  ::setrlimit(RLIMIT_CORE, &core);
#ifndef MQ_ASAN
  // The sanitizer reserves terabytes of shadow address space, so only plain builds cap it.
  constexpr rlim_t kAddressSpace = rlim_t(1) << 30;
  rlimit as{kAddressSpace, kAddressSpace};
  ::setrlimit(RLIMIT_AS, &as);
#endif
  ::signal(SIGALRM, SIG_DFL);
  ::alarm(kWallSeconds);
}

void writeSheet(const mq::biff::Book& book, const mq::biff::Sheet& sheet, Writer& out) {
  if (!sheet.readable) {
    out.u8(0);
    out.str(sheet.error);
    return;
  }
  out.u8(1);
  out.varint(sheet.rows);
  out.varint(sheet.columns);
  // The cells are sorted and hold only non-empty texts; the gaps between them are empty cells.
  size_t i = 0;
  for (uint32_t r = 0; r < sheet.rows; ++r) {
    out.u8(1);
    for (uint32_t c = 0; c < sheet.columns; ++c) {
      if (i < sheet.cells.size() && sheet.cells[i].row == r && sheet.cells[i].column == c) out.str(book.text(sheet, sheet.cells[i++]));
      else out.u8(0);
    }
  }
}

// Everything after the magic, up to the end mark.
void writeWorkbook(std::string_view file, Writer& out) {
  const mq::biff::Book book = mq::biff::read(file);
  switch (book.outcome) {
    case mq::biff::Outcome::Ok: break;
    case mq::biff::Outcome::Password: out.u8(mq::xlsstream::kPassword); return;
    case mq::biff::Outcome::OldFormat: out.u8(mq::xlsstream::kOldFormat); return;
    case mq::biff::Outcome::NoSheets: out.u8(mq::xlsstream::kNoSheets); return;
    default:
      out.u8(mq::xlsstream::kDamaged);
      out.str(book.reason);
      return;
  }
  out.u8(mq::xlsstream::kOk);
  out.varint(book.sheets.size());
  for (const auto& s : book.sheets) out.str(s.name);
  for (const auto& s : book.sheets) writeSheet(book, s, out);
}

}  // namespace

int main() {
  limitSelf();
  struct stat st;
  if (::fstat(0, &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  std::string_view file;
  if (st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, 0, 0);
    if (map == MAP_FAILED) return 4;
    file = std::string_view(static_cast<const char*>(map), static_cast<size_t>(st.st_size));
  }
  Writer out(1);
  out.bytes(mq::xlsstream::kMagic.data(), mq::xlsstream::kMagic.size());
  writeWorkbook(file, out);
  out.bytes(mq::xlsstream::kEnd.data(), mq::xlsstream::kEnd.size());
  // _exit: no exit-time work (leak checks, destructors) after the stream.
  ::_exit(out.flush() ? 0 : 3);
}
