// Any bytes as a workbook: the first byte picks the format (.xls, .xlsx, .csv), the rest is the
// file. Opening and walking every row must fail cleanly or give rows, never crash or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "exceldata/ExcelReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const endings[] = {".xls", ".xlsx", ".csv"};
  static const std::string base = "/tmp/fuzz_exceldata_" + std::to_string(::getpid());
  const std::string path = base + endings[data[0] % 3];
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  mq::ExcelReader reader;
  std::vector<std::string> row;
  if (reader.OpenPath(path, "Sheet1") && reader.OpenSheet(row)) {
    int32_t n = reader.RowCount();
    for (int32_t i = 0; i < n && i < 100000; ++i) {
      reader.ReadRow(row);
      if (!reader.MoveNext()) break;
    }
  }
  reader.Close();
  std::remove(path.c_str());
  return 0;
}
