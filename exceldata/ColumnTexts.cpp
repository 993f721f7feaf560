#include "exceldata/ColumnTexts.h"

#include "platform/Gbk.h"

namespace mq {

std::vector<std::string> columnElementTexts(const std::vector<std::string>& letters, const std::vector<std::string>& firstRow) {
  std::vector<std::string> out;
  out.reserve(letters.size());
  for (size_t k = 0; k < letters.size(); ++k) {
    size_t chars = k < firstRow.size() ? gbkToCodepoints(firstRow[k]).size() : 0;
    out.push_back(letters[k] + std::string(chars, ' '));
  }
  return out;
}

}  // namespace mq
