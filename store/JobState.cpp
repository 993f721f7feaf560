#include "store/JobState.h"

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

bool applyAdvancingState(const std::string& state, CMarquillDoc& doc) {
  const json all = json::parse(state, nullptr, false);
  if (!all.is_array()) return false;
  auto fits = [&](const ElementList& list) {
    for (const auto& one : all) {
      if (!one.is_object() || !one.contains("e") || !one["e"].is_number_unsigned() || !one.contains("k")) return false;
      const auto i = one["e"].get<std::size_t>();
      if (i >= list.size() || list[i]->kind != one["k"].get<int32_t>()) return false;
      if (list[i]->kind == kKindExternal ? !one.contains("row") : !(one.contains("v") && one.contains("n")))
        return false;
      if (list[i]->kind == kKindCaption && !(one["v"].is_array() && one["v"].size() == 3 && one["n"].size() == 3))
        return false;
    }
    return true;
  };
  if (!fits(doc.printList) || !fits(doc.displayList)) return false;
  try {
    for (ElementList* list : {&doc.printList, &doc.displayList})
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
  } catch (const json::exception&) {
    return false;  // a value out of range: fits() saw the shape only
  }
  doc.changed = 1;
  return true;
}

std::string changedTexts(const ElementList& elements) {
  const json line = json::parse(PrintJournal::line({}, 0, elements));
  return line["texts"].dump();
}

}  // namespace mq
