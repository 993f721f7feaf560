#pragma once
// Placeholder texts of the external-data elements placed for a sheet, one per lettered column.
#include <string>
#include <vector>

namespace mq {

// For each column letter that ExcelReader::OpenSheet listed ("A" .. at most "Z"): the letter
// followed by as many spaces as the sheet's first-row cell of that column has characters (GBK
// text; a double-byte character counts once). A column missing from `firstRow` counts as empty.
std::vector<std::string> columnElementTexts(const std::vector<std::string>& letters, const std::vector<std::string>& firstRow);

}  // namespace mq
