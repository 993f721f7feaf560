#include "store/JobState.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "print/PreparePrint.h"
#include "print/PrintJournal.h"
#include "render/Counter.h"

namespace mq {

using nlohmann::json;

namespace {

// One advancing value of a list: its name, its element and, for a caption, its part.
struct Slot {
  enum Kind { Counter, Part, Rows } kind;
  std::string name;
  std::size_t element;
  std::size_t part = 0;
};

// Where a spreadsheet element reads its rows: a new workbook, sheet or column starts at its own row.
std::string rowSource(const CText& e) {
  return e.filePath + "|" + e.sheet() + "|" + std::to_string(e.column());
}

std::vector<Slot> slotsOf(const ElementList& elements) {
  std::vector<Slot> out;
  int counters = 0, captions = 0, rows = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CText& e = *elements[i];
    switch (e.elementKind()) {
      case ElementKind::Counter: out.push_back({Slot::Counter, "counter#" + std::to_string(counters++), i}); break;
      case ElementKind::Caption: {
        const std::string base = "caption#" + std::to_string(captions++) + "/";
        for (std::size_t p = 0; p < 3; ++p)
          if (e.partKindOf(p) == PartKind::Counter) out.push_back({Slot::Part, base + std::to_string(p), i, p});
        break;
      }
      case ElementKind::External:
        if (!readsRows(e)) break;  // a pool keeps its own place, a field has none
        out.push_back({Slot::Rows, "rows#" + std::to_string(rows++), i});
        break;
      default: break;
    }
  }
  return out;
}

bool isInt32(const json& v) {
  return v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
}

// A state as names and values. Stores written by earlier builds name values by element index
// ([{"e":2,"k":3,"v":..,"n":..}, ...]): those are read by kind and order, as the names are made.
std::optional<json> parseState(const std::string& text) {
  json all = json::parse(text, nullptr, false);
  if (all.is_object()) {
    for (const auto& [name, v] : all.items()) {
      if (!v.is_object()) return std::nullopt;
      if (v.contains("row") ? !isInt32(v["row"]) : !(v.contains("v") && v.contains("n") && isInt32(v["v"]) && isInt32(v["n"])))
        return std::nullopt;
    }
    return all;
  }
  if (!all.is_array()) return std::nullopt;
  json out = json::object();
  int counters = 0, captions = 0, rows = 0;
  for (const auto& one : all) {
    if (!one.is_object() || !one.contains("k") || !one["k"].is_number_integer()) return std::nullopt;
    const int32_t kind = one["k"].get<int32_t>();
    if (kind == kKindCounter) {
      if (!one.contains("v") || !isInt32(one["v"]) || !one.contains("n") || !isInt32(one["n"])) return std::nullopt;
      out["counter#" + std::to_string(counters++)] = {{"n", one["n"]}, {"v", one["v"]}};
    } else if (kind == kKindCaption) {
      const json& v = one.value("v", json());
      const json& n = one.value("n", json());
      if (!v.is_array() || v.size() != 3 || !n.is_array() || n.size() != 3) return std::nullopt;
      const std::string base = "caption#" + std::to_string(captions++) + "/";
      for (std::size_t p = 0; p < 3; ++p) {
        if (!isInt32(v[p]) || !isInt32(n[p])) return std::nullopt;
        out[base + std::to_string(p)] = {{"n", n[p]}, {"v", v[p]}};
      }
    } else if (kind == kKindExternal) {
      if (!one.contains("row") || !isInt32(one["row"])) return std::nullopt;
      out["rows#" + std::to_string(rows++)] = {{"row", one["row"]}};  // read from a workbook not named
    }
  }
  return out;
}

// Two stored values are the same position: the same value and repeat count, or the same row
// (the row's workbook is compared where it matters, by sameSource).
bool samePosition(const json& a, const json& b) {
  if (a.contains("row") || b.contains("row")) return a.value("row", json()) == b.value("row", json());
  return a.value("v", json()) == b.value("v", json()) && a.value("n", json()) == b.value("n", json());
}

json valueOf(const Slot& s, const CText& e) {
  switch (s.kind) {
    case Slot::Counter: return {{"n", e.counterRepeatCount}, {"v", e.counterValue}};
    case Slot::Part: return {{"n", e.partRepeatCount[s.part]}, {"v", e.partValue[s.part]}};
    case Slot::Rows: return {{"row", e.nextRow()}, {"src", rowSource(e)}};
  }
  return {};
}

// Whether a stored row position belongs to the element's rows (one stored without its workbook
// is taken as the element's).
bool sameSource(const json& stored, const CText& e) {
  return !stored.contains("src") || !stored["src"].is_string() || stored["src"].get<std::string>() == rowSource(e);
}

void setValue(const Slot& s, CText& e, const json& v) {
  switch (s.kind) {
    case Slot::Counter:
      e.counterValue = v["v"].get<int32_t>();
      e.counterRepeatCount = v["n"].get<int32_t>();
      break;
    case Slot::Part:
      e.partValue[s.part] = v["v"].get<int32_t>();
      e.partRepeatCount[s.part] = v["n"].get<int32_t>();
      break;
    case Slot::Rows: e.nextRow() = v["row"].get<int32_t>(); break;
  }
}

// Whether a stored value fits the slot's kind.
bool fitsSlot(const Slot& s, const json& v) { return (s.kind == Slot::Rows) == v.contains("row"); }

bool applyTo(const std::string& state, const std::vector<ElementList*>& lists) {
  const auto all = parseState(state);
  if (!all) return false;
  for (ElementList* list : lists)
    for (const Slot& s : slotsOf(*list)) {
      auto it = all->find(s.name);
      if (it == all->end() || !fitsSlot(s, *it)) continue;
      CText& e = *(*list)[s.element];
      if (s.kind == Slot::Rows && !sameSource(*it, e)) continue;
      setValue(s, e, *it);
    }
  return true;
}

// How a slot's element counts.
struct Counting {
  int64_t step;
  int32_t repeat;
  bool down, loop;
  int32_t digits;
};
Counting countingOf(const Slot& s, const CText& e) {
  if (s.kind == Slot::Part)
    return {e.partStep[s.part], e.partRepeat[s.part], e.partDown[s.part] != 0, e.partLoop[s.part] != 0, e.partDigits[s.part]};
  return {e.counterStep, e.counterRepeat, e.counterDown != 0, e.counterLoop != 0, e.counterDigits};
}

// The value the next print from a stored value prints: the same value while its repeats last,
// else the next one; a spreadsheet's next row is the row it prints.
int64_t nextValue(const Slot& s, const CText& e, const json& v) {
  if (s.kind == Slot::Rows) return v["row"].get<int64_t>();
  const Counting c = countingOf(s, e);
  const int64_t value = v["v"].get<int64_t>();
  if (v["n"].get<int64_t>() <= c.repeat) return value;
  return c.down ? value - c.step : value + c.step;
}

// The value a print that left this stored value printed.
int64_t lastValue(const Slot& s, const json& v) {
  return s.kind == Slot::Rows ? v["row"].get<int64_t>() - 1 : v["v"].get<int64_t>();
}

RepeatedValue shown(const Slot& s, const CText& e, int64_t value) {
  if (s.kind == Slot::Rows) return {true, std::to_string(value)};
  return {false, counterNumberText(static_cast<int32_t>(value), countingOf(s, e).digits)};
}

}  // namespace

std::string advancingState(const ElementList& elements) {
  json all = json::object();
  for (const Slot& s : slotsOf(elements)) all[s.name] = valueOf(s, *elements[s.element]);
  return all.dump();
}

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

MergedStart mergeStart(const std::string& document, const std::string& origin, const std::string& held, StartFrom how) {
  MergedStart out;
  const auto doc = parseState(document);
  if (!doc) {
    out.state = document;
    return out;
  }
  const json was = parseState(origin).value_or(json::object());
  const json store = parseState(held).value_or(json::object());
  json start = *doc;
  for (auto& [name, value] : start.items()) {
    auto h = store.find(name);
    if (h == store.end() || samePosition(*h, value)) continue;
    // Rows of another workbook, sheet or column begin where the document says.
    if (value.contains("row") != h->contains("row") || value.value("src", json()) != h->value("src", value.value("src", json())))
      continue;
    auto o = was.find(name);
    const bool asItWas = o != was.end() && samePosition(*o, value);
    if (how == StartFrom::Continue || (how == StartFrom::Record && asItWas)) {
      json kept = *h;
      if (value.contains("src")) kept["src"] = value["src"];
      value = kept;
    } else {
      out.fromDocument.push_back(name);
    }
  }
  out.state = start.dump();
  return out;
}

bool hasAdvancingValues(const std::string& state) {
  const auto s = parseState(state);
  return s && !s->empty();
}

void SpentValues::addRun(const ElementList& elements, const std::string& start, const std::string& last) {
  const auto from = parseState(start), to = parseState(last);
  if (!from || !to) return;
  for (const Slot& s : slotsOf(elements)) {
    const CText& e = *elements[s.element];
    auto a = from->find(s.name), b = to->find(s.name);
    if (a == from->end() || b == to->end() || !fitsSlot(s, *a) || !fitsSlot(s, *b)) continue;
    if (s.kind != Slot::Rows && countingOf(s, e).loop) continue;
    if (s.kind == Slot::Rows && (!sameSource(*a, e) || !sameSource(*b, e))) continue;
    const int64_t first = nextValue(s, e, *a), final = lastValue(s, *b);
    spans_[s.name].push_back({std::min(first, final), std::max(first, final), s.kind == Slot::Rows ? rowSource(e) : ""});
  }
}

std::vector<RepeatedValue> SpentValues::nextRepeats(const ElementList& elements, const std::string& state) const {
  std::vector<RepeatedValue> out;
  const auto st = parseState(state);
  if (!st) return out;
  for (const Slot& s : slotsOf(elements)) {
    auto spans = spans_.find(s.name);
    auto v = st->find(s.name);
    if (spans == spans_.end() || v == st->end() || !fitsSlot(s, *v)) continue;
    const CText& e = *elements[s.element];
    if (s.kind != Slot::Rows && countingOf(s, e).loop) continue;
    const int64_t next = nextValue(s, e, *v);
    for (const Span& span : spans->second)
      if (next >= span.lo && next <= span.hi && (s.kind != Slot::Rows || span.source == rowSource(e))) {
        out.push_back(shown(s, e, next));
        break;
      }
  }
  return out;
}

std::vector<RepeatedValue> SpentValues::repeatsNow(const ElementList& elements) const {
  std::vector<RepeatedValue> out;
  for (const Slot& s : slotsOf(elements)) {
    auto spans = spans_.find(s.name);
    if (spans == spans_.end()) continue;
    const CText& e = *elements[s.element];
    if (s.kind != Slot::Rows && countingOf(s, e).loop) continue;
    const int64_t now = lastValue(s, valueOf(s, e));
    for (const Span& span : spans->second)
      if (now >= span.lo && now <= span.hi && (s.kind != Slot::Rows || span.source == rowSource(e))) {
        out.push_back(shown(s, e, now));
        break;
      }
  }
  return out;
}

}  // namespace mq
