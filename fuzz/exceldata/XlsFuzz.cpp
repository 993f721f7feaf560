// Any bytes as an .xls file, read the way the marquill-xlsread process reads it (compound file,
// then BIFF records) but in this process, so the sanitizers see every read: it must refuse or
// give sheets whose every cell text lies inside the book, never crash, hang or swell.
#include <cstdint>
#include <string_view>

#include "exceldata/Biff.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const mq::biff::Book book = mq::biff::read(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& sheet : book.sheets) {
    if (!sheet.readable) continue;
    for (const auto& cell : sheet.cells) {
      if (cell.row >= sheet.rows || cell.column >= sheet.columns) __builtin_trap();
      const std::string& pool = cell.shared ? book.sharedText : sheet.text;
      if (cell.length == 0 || uint64_t(cell.offset) + cell.length > pool.size()) __builtin_trap();
    }
  }
  return 0;
}
