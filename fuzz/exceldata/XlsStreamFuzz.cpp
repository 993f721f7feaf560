// Any bytes as what the .xls reader process sends: decoding must refuse or give sheets whose
// every row can be split into cells, never read out of bounds or allocate without bound.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exceldata/XlsStream.h"

namespace {

class Bytes : public mq::xlsstream::Source {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t read(void* buf, size_t n) override {
    // Short reads, as a pipe gives them.
    n = std::min({n, size_ - pos_, size_t(7)});
    std::memcpy(buf, data_ + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Most inputs start with the magic, so the fuzzer gets past it.
  std::string bytes(mq::xlsstream::kMagic);
  bytes.append(reinterpret_cast<const char*>(data), size);
  Bytes src(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  mq::xlsstream::Workbook wb;
  std::string error;
  if (!mq::xlsstream::decode(src, wb, &error)) return 0;
  std::vector<std::string> cells;
  for (const auto& sheet : wb.sheets)
    for (uint32_t r = 0; r < sheet.rows; ++r)
      if (sheet.rowOk[r]) mq::xlsstream::rowCells(sheet, r, cells);
  return 0;
}
