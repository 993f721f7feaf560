#include "store/JobState.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "print/PreparePrint.h"
#include "print/PrintJournal.h"

namespace mq {

using nlohmann::json;

std::string advancingState(const ElementList& elements) {
  json all = json::array();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CText& e = *elements[i];
    json one;
    switch (e.kind) {
      case kKindCounter: one = {{"e", i}, {"k", e.kind}, {"v", e.counterValue}, {"n", e.counterRepeatCount}}; break;
      case kKindCaption:
        one = {{"e", i}, {"k", e.kind}, {"v", e.partValue}, {"n", e.partRepeatCount}};
        break;
      case kKindExternal:
        if (!poolOf(e).empty()) continue;  // a pool keeps its own place
        one = {{"e", i}, {"k", e.kind}, {"row", e.counterDigits}};
        break;
      default: continue;
    }
    all.push_back(one);
  }
  return all.dump();
}

namespace {

bool isInt32(const json& v) {
  return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
}
bool isThreeInt32(const json& v) { return v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), isInt32); }

// Whether every value of `all` has its element, of its kind, on the list, and is a number it takes.
bool fits(const json& all, const ElementList& list) {
  for (const auto& one : all) {
    if (!one.is_object() || !one.contains("e") || !one["e"].is_number_unsigned() || !one.contains("k") ||
        !one["k"].is_number_integer())
      return false;
    const auto i = one["e"].get<std::size_t>();
    if (i >= list.size() || list[i]->kind != one["k"].get<int32_t>()) return false;
    switch (list[i]->kind) {
      case kKindExternal:
        if (!one.contains("row") || !isInt32(one["row"])) return false;
        break;
      case kKindCaption:
        if (!one.contains("v") || !one.contains("n") || !isThreeInt32(one["v"]) || !isThreeInt32(one["n"])) return false;
        break;
      default:
        if (!one.contains("v") || !one.contains("n") || !isInt32(one["v"]) || !isInt32(one["n"])) return false;
        break;
    }
  }
  return true;
}

// The values onto lists that fit them.
void apply(const json& all, const std::vector<ElementList*>& lists) {
  for (ElementList* list : lists)
    for (const auto& one : all) {
      CText& e = *(*list)[one["e"].get<std::size_t>()];
      switch (e.kind) {
        case kKindCounter:
          e.counterValue = one["v"].get<int32_t>();
          e.counterRepeatCount = one["n"].get<int32_t>();
          break;
        case kKindCaption:
          for (std::size_t p = 0; p < 3; ++p) {
            e.partValue[p] = one["v"][p].get<int32_t>();
            e.partRepeatCount[p] = one["n"][p].get<int32_t>();
          }
          break;
        case kKindExternal: e.counterDigits = one["row"].get<int32_t>(); break;
        default: break;
      }
    }
}

bool applyTo(const std::string& state, const std::vector<ElementList*>& lists) {
  const json all = json::parse(state, nullptr, false);
  if (!all.is_array()) return false;
  for (ElementList* list : lists)
    if (!fits(all, *list)) return false;
  apply(all, lists);
  return true;
}

}  // namespace

bool applyAdvancingState(const std::string& state, CMarquillDoc& doc) {
  if (!applyTo(state, {&doc.printList, &doc.displayList})) return false;
  doc.changed = 1;
  return true;
}

bool applyAdvancingState(const std::string& state, ElementList& elements) { return applyTo(state, {&elements}); }

std::string changedTexts(const ElementList& elements) {
  const json line = json::parse(PrintJournal::line({}, 0, elements));
  return line["texts"].dump();
}

}  // namespace mq
