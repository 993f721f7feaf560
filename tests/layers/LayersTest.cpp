// The layers hold: a folder includes only headers of folders its targets link, links only folders
// below it in the one-way order, links nothing it does not include, and the top CMakeLists.txt
// adds the folders bottom up. Every file of the program's folders is read as it is in the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Folders = std::set<std::string>;

// Which folders each folder may use directly; what those use it may use too. Serial lines,
// spreadsheets and font libraries stand beside the layers on the platform; the barcode library
// uses nothing (render knows its symbologies from its public header alone and loads the library
// by name); the command-line programs stand on top with the windows, every engine folder below
// them.
const std::map<std::string, Folders>& layers() {
  static const std::map<std::string, Folders> table = {
      {"barcode", {}},
      {"platform", {}},
      {"model", {"platform"}},
      {"render", {"model", "barcode"}},
      {"Serial", {"platform"}},
      {"exceldata", {"platform"}},
      {"fontlib", {"Serial"}},
      {"print", {"render", "Serial", "exceldata"}},
      {"store", {"print"}},
      {"app", {"render"}},
      {"editor", {"print", "fontlib"}},
      {"ui", {"editor", "store", "app"}},
      {"station", {"store", "app"}},
      {"tools/common", {}},
  };
  return table;
}

bool isTool(const std::string& folder) { return folder.rfind("tools/", 0) == 0; }

// Everything `folder` may use, through the table; a program under tools/ may use every engine
// folder and the programs' shared command line. Empty optional: the folder has no place.
std::optional<Folders> allowed(const std::string& folder) {
  if (isTool(folder) && folder != "tools/common") {
    Folders all{"tools/common"};
    for (const auto& [name, uses] : layers())
      if (name != "ui" && !isTool(name)) all.insert(name);
    return all;
  }
  const auto it = layers().find(folder);
  if (it == layers().end()) return std::nullopt;
  Folders out;
  std::vector<std::string> todo(it->second.begin(), it->second.end());
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    if (!out.insert(f).second) continue;
    const auto next = layers().find(f);
    if (next != layers().end()) todo.insert(todo.end(), next->second.begin(), next->second.end());
  }
  return out;
}

// The configure's links: each folder with the folders its targets link, in the order the folders
// were added.
struct Links {
  std::vector<std::string> order;
  std::map<std::string, Folders> direct;
};

Links readLinks() {
  Links links;
  std::ifstream in(MARQUILL_LINKS_FILE);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string folder = line.substr(0, colon);
    links.order.push_back(folder);
    std::istringstream deps(line.substr(colon + 1));
    Folders& d = links.direct[folder];
    for (std::string dep; deps >> dep;) d.insert(dep);
  }
  return links;
}

Folders closure(const Links& links, const std::string& folder) {
  Folders out;
  std::vector<std::string> todo{folder};
  while (!todo.empty()) {
    const std::string f = todo.back();
    todo.pop_back();
    const auto it = links.direct.find(f);
    if (it == links.direct.end()) continue;
    for (const auto& d : it->second)
      if (out.insert(d).second) todo.push_back(d);
  }
  return out;
}

const fs::path kRoot = MARQUILL_SOURCE_DIR;

// One quoted include of a file, as written.
struct Include {
  std::string file;  // relative to the repository
  int line;
  std::string path;
};

std::vector<Include> includesOf(const std::string& folder) {
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
    std::ifstream in(entry.path());
    std::string text;
    int n = 0;
    for (std::smatch m; std::getline(in, text);) {
      ++n;
      if (std::regex_search(text, m, include))
        out.push_back({fs::relative(entry.path(), kRoot).string(), n, m[1].str()});
    }
  }
  return out;
}

// The program's folder an include names ("tools/cli" for "tools/cli/Cli.h"), or empty when its
// first part is no folder of the repository.
std::string folderOf(const std::string& includePath) {
  const auto slash = includePath.find('/');
  if (slash == std::string::npos) return {};
  const std::string top = includePath.substr(0, slash);
  if (!fs::is_directory(kRoot / top)) return {};
  if (top == "tools") {
    const auto next = includePath.find('/', slash + 1);
    return next == std::string::npos ? top : includePath.substr(0, next);
  }
  return top;
}

TEST(Layers, EveryFolderHasItsPlaceAndLinksOnlyBelowIt) {
  const Links links = readLinks();
  ASSERT_FALSE(links.order.empty()) << MARQUILL_LINKS_FILE;
  for (const auto& folder : links.order) {
    const auto may = allowed(folder);
    if (!may) {
      ADD_FAILURE() << folder << "/ has no place in the layers (tests/layers/LayersTest.cpp)";
      continue;
    }
    for (const auto& dep : links.direct.at(folder))
      EXPECT_TRUE(may->count(dep)) << folder << " links " << dep << ", which is not below it";
  }
  // The engine's folders are added bottom up; the programs under tools/ are all on top.
  for (std::size_t i = 0; i < links.order.size(); ++i) {
    if (isTool(links.order[i])) continue;
    for (const auto& dep : links.direct.at(links.order[i])) {
      const auto at = std::find(links.order.begin(), links.order.end(), dep);
      EXPECT_LT(at - links.order.begin(), static_cast<std::ptrdiff_t>(i))
          << links.order[i] << " is added before " << dep << ", which it links";
    }
  }
}

TEST(Layers, EveryIncludeIsOfAFolderLinkedAndBelow) {
  const Links links = readLinks();
  for (const auto& folder : links.order) {
    const Folders linked = closure(links, folder);
    const Folders may = allowed(folder).value_or(Folders{});
    for (const auto& inc : includesOf(folder)) {
      const std::string used = folderOf(inc.path);
      if (used.empty() || used == folder) continue;
      const std::string where = inc.file + ":" + std::to_string(inc.line) + " includes \"" + inc.path + "\"";
      EXPECT_TRUE(may.count(used)) << where << ": " << used << " is not below " << folder;
      EXPECT_TRUE(linked.count(used)) << where << ": no target of " << folder << " links " << used;
    }
  }
}

TEST(Layers, EveryLinkIsUsed) {
  const Links links = readLinks();
  for (const auto& folder : links.order) {
    Folders used;
    for (const auto& inc : includesOf(folder)) {
      if (const std::string f = folderOf(inc.path); !f.empty()) {
        used.insert(f);
        continue;
      }
      // A library of its own include folder (the barcode library's) is included by bare name.
      for (const auto& dep : links.direct.at(folder))
        if (fs::exists(kRoot / dep / inc.path) || fs::exists(kRoot / dep / "include" / inc.path)) used.insert(dep);
    }
    for (const auto& dep : links.direct.at(folder))
      EXPECT_TRUE(used.count(dep)) << folder << " links " << dep << " but includes none of its headers";
  }
}

}  // namespace
