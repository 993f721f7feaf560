// marquill-xlsread: reads the .xls workbook on its standard input with FreeXL and writes every
// sheet name and every cell, as text, on its standard output (exceldata/XlsStream.h).
//
// The program runs this beside itself for every .xls file it opens, because FreeXL can be made
// to read out of bounds by a hostile file: whatever the library does here, the program only
// sees this process end badly or send a stream it refuses. It limits itself first, so a file
// that makes the library spin or swell ends here too.
#include <freexl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "exceldata/CellText.h"
#include "exceldata/XlsStream.h"

#if defined(__SANITIZE_ADDRESS__)
#define MQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MQ_ASAN 1
#endif
#endif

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

// The cell as a sheet shows it; false when FreeXL cannot give it.
bool cellText(const void* handle, unsigned row, unsigned short column, std::string& out) {
  FreeXL_CellValue v;
  out.clear();
  if (freexl_get_cell_value(handle, row, column, &v) != FREEXL_OK) return false;
  switch (v.type) {
    case FREEXL_CELL_INT: out = std::to_string(v.value.int_value); break;
    case FREEXL_CELL_DOUBLE: out = mq::cells::numberText(v.value.double_value); break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      if (v.value.text_value) out = v.value.text_value;
      break;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      if (v.value.text_value) out = mq::cells::isoText(v.value.text_value);
      break;
    default: break;  // empty
  }
  return true;
}

void writeSheet(const void* handle, unsigned short index, Writer& out) {
  unsigned rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(handle, index) != FREEXL_OK || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK ||
      rows > mq::xlsstream::kMaxRows || uint64_t(rows) * columns > mq::xlsstream::kMaxCells) {
    out.u8(0);
    return;
  }
  // FreeXL's dimensions are counts from the top-left cell.
  if (!rows) columns = 0;
  out.u8(1);
  out.varint(rows);
  out.varint(columns);
  std::vector<std::string> cells(columns);
  for (unsigned r = 0; r < rows; ++r) {
    bool ok = true;
    for (unsigned short c = 0; c < columns && ok; ++c) ok = cellText(handle, r, c, cells[c]);
    out.u8(ok ? 1 : 0);
    if (ok)
      for (const auto& cell : cells) out.str(cell);
  }
}

// Everything after the magic, up to the end mark.
void writeWorkbook(Writer& out) {
  const void* handle = nullptr;
  int rc = freexl_open("/proc/self/fd/0", &handle);
  if (rc != FREEXL_OK) {
    out.u8(mq::xlsstream::kFreexlError);
    out.i32(rc);
    return;
  }
  unsigned info = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
    out.u8(mq::xlsstream::kPassword);
    return;
  }
  unsigned count = 0;
  if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
    out.u8(mq::xlsstream::kNoSheets);
    return;
  }
  if (count > mq::xlsstream::kMaxSheets) count = mq::xlsstream::kMaxSheets;
  std::vector<std::string> names;
  for (unsigned i = 0; i < count; ++i) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
      out.u8(mq::xlsstream::kBadSheetName);
      return;
    }
    names.emplace_back(name ? name : "");
  }
  out.u8(mq::xlsstream::kOk);
  out.varint(names.size());
  for (const auto& n : names) out.str(n);
  for (unsigned i = 0; i < count; ++i) writeSheet(handle, static_cast<unsigned short>(i), out);
  // FreeXL is not closed: the process ends here and gives everything back.
}

}  // namespace

int main() {
  limitSelf();
  struct stat st;
  if (::fstat(0, &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  Writer out(1);
  out.bytes(mq::xlsstream::kMagic.data(), mq::xlsstream::kMagic.size());
  writeWorkbook(out);
  out.bytes(mq::xlsstream::kEnd.data(), mq::xlsstream::kEnd.size());
  // _exit: no exit-time work (leak checks, destructors of library state) after the stream.
  ::_exit(out.flush() ? 0 : 3);
}
