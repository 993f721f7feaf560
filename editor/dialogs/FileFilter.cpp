#include "editor/dialogs/FileFilter.h"

namespace mq {

std::vector<FileFilter> parseFileFilter(std::string_view pairs) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < pairs.size()) {
    std::size_t bar = pairs.find('|', start);
    if (bar == std::string_view::npos) bar = pairs.size();
    parts.emplace_back(pairs.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FileFilter f;
    f.description = parts[i];
    std::string_view list = parts[i + 1];
    std::size_t p = 0;
    while (p <= list.size()) {
      std::size_t semi = list.find(';', p);
      if (semi == std::string_view::npos) semi = list.size();
      std::string pat(list.substr(p, semi - p));
      if (pat == "*.*") pat = "*";
      if (!pat.empty()) f.patterns.push_back(pat);
      p = semi + 1;
    }
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace mq
