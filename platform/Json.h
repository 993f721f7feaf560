#pragma once
// JSON text for what the program writes out (the command line's --json, its reports): never a
// failure, whatever bytes a value holds. Texts are UTF-8 as they are; a byte that is not part of
// UTF-8 text (a file name in GBK, say) is written as the escape \udcXX, XX its value in hex, the
// way Python's "surrogateescape" reads such bytes, so that a reader gets the name back byte for
// byte and every valid text is unchanged. Otherwise the layout is nlohmann's dump(indent).
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace mq {

// `s` as a JSON string, quotes included, appended to `out`.
void appendJsonString(std::string& out, std::string_view s);

template <class Json>
void appendJson(std::string& out, const Json& j, int indent = -1, int depth = 0) {
  auto newline = [&](int level) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  if (j.is_object() || j.is_array()) {
    const bool object = j.is_object();
    if (j.empty()) {
      out += object ? "{}" : "[]";
      return;
    }
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!first) out += ',';
      first = false;
      newline(depth + 1);
      if (object) {
        appendJsonString(out, it.key());
        out += indent < 0 ? ":" : ": ";
      }
      appendJson(out, *it, indent, depth + 1);
    }
    newline(depth);
    out += object ? '}' : ']';
  } else if (j.is_string()) {
    appendJsonString(out, j.template get_ref<const typename Json::string_t&>());
  } else if (j.is_discarded()) {
    out += "null";  // a text that did not parse
  } else {
    out += j.dump();  // numbers, true, false, null
  }
}

template <class Json>
std::string jsonText(const Json& j, int indent = -1) {
  std::string out;
  appendJson(out, j, indent);
  return out;
}

}  // namespace mq
