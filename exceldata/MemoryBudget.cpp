#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "exceldata/Workbook.h"

namespace mq::workbook {
namespace {

std::size_t fromEnvironment() {
  const char* v = std::getenv("MARQUILL_SHEET_MEMORY_MIB");
  if (!v || !*v) return kDefaultMemoryBudget;
  char* end = nullptr;
  unsigned long long mib = std::strtoull(v, &end, 10);
  if (*end || mib < 1 || mib > (1ull << 20)) return kDefaultMemoryBudget;  // 1 MiB .. 1 TiB
  return static_cast<std::size_t>(mib) << 20;
}

std::atomic<std::size_t>& budget() {
  static std::atomic<std::size_t> b{fromEnvironment()};
  return b;
}

}  // namespace

std::size_t memoryBudget() { return budget().load(); }
void setMemoryBudget(std::size_t bytes) { budget().store(bytes ? bytes : kDefaultMemoryBudget); }

std::string byteText(std::size_t bytes) {
  char text[32];
  const double b = static_cast<double>(bytes);
  if (bytes >= (std::size_t{1} << 30)) std::snprintf(text, sizeof text, "%.3g GiB", b / (1 << 30));
  else if (bytes >= (std::size_t{1} << 20)) std::snprintf(text, sizeof text, "%.3g MiB", b / (1 << 20));
  else if (bytes >= 1024) std::snprintf(text, sizeof text, "%.3g KiB", b / 1024);
  else std::snprintf(text, sizeof text, "%zu bytes", bytes);
  return text;
}

std::string overBudget(const std::string& what) {
  return "it needs more than the " + byteText(memoryBudget()) + " memory budget (" + what + ")";
}

}  // namespace mq::workbook
