#pragma once
// The codes of a code file for a pool: one a line, UTF-8 (with or without a byte-order mark) or
// UTF-16 with its byte-order mark. Every code must be a line the label can print: a NUL, bytes
// that are not text, a control character or a character GBK cannot hold refuses the whole file
// with the line's number, so no code is taken in part and no two codes become one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mq {

// The codes of `bytes` (UTF-8, blanks at either end of a line removed, blank lines passed over),
// or nullopt with *error ("line N: ...", UTF-8).
std::optional<std::vector<std::string>> readCodeText(std::string_view bytes, std::string* error);

// Why `code` (UTF-8) cannot be a code a label prints, or empty.
std::string codeFault(std::string_view code);

// Whether `file` is named as a spreadsheet (.xls, .xlsx, .csv) rather than a code file.
bool isCodeSheet(const std::string& file);

// The codes to import into a pool: those of a code file (above), or of one column (from 1) of a
// spreadsheet's sheet (`sheet` GBK; null: the first), blanks passed over; a code the label cannot
// print refuses the whole file. nullopt with *error (UTF-8, naming the file and the row).
std::optional<std::vector<std::string>> readPoolCodes(const std::string& file, int column, const std::string* sheet,
                                                      std::string* error);

}  // namespace mq
