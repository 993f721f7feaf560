#pragma once
// File-box filters written as "description|patterns|" pairs, split for a file box that lists
// them: each entry's description as shown and its patterns as the file system matches them.
#include <string>
#include <string_view>
#include <vector>

namespace mq {

struct FileFilter {
  std::string description;            // as written, e.g. "xls文件(*.xls)"
  std::vector<std::string> patterns;  // "*.*" matches every file, so it becomes "*"
  bool operator==(const FileFilter&) const = default;
};

// Splits a UTF-8 filter text; a trailing description without patterns is dropped.
std::vector<FileFilter> parseFileFilter(std::string_view pairs);

}  // namespace mq
