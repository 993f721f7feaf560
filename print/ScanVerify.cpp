#include "print/ScanVerify.h"

#include <algorithm>
#include <cctype>

#include "platform/Gbk.h"
#include "platform/Message.h"
#include "render/Gs1.h"

namespace mq {
namespace {

constexpr std::size_t kSeenPrints = 4096;   // old data is told apart this far back
constexpr std::size_t kPendingLines = 1024;  // lines ahead of their products, at most
constexpr std::size_t kLongestLine = 1024;

// What a scanner read or a print holds (GBK), as the message shows it.
std::string shown(const std::string& s) { return s.empty() ? say(Msg::ScanEmpty) : gbkToUtf8Lossy(s); }

}  // namespace

const char* scanOutcomeName(ScanOutcome o) {
  switch (o) {
    case ScanOutcome::Verified: return "verified";
    case ScanOutcome::Mismatch: return "mismatch";
    case ScanOutcome::NoRead: return "noread";
  }
  return "";
}

Message scanFailureMessage(const ScanResult& r) {
  if (r.outcome == ScanOutcome::NoRead)
    return msg(Msg::ScanNoRead, r.machine + 1, r.print, gbkToUtf8Lossy(r.read), shown(r.expected));
  return msg(Msg::ScanMismatch, r.machine + 1, r.print, shown(r.read), shown(r.expected));
}

Message scanStopMessage(const ScanResult& r) {
  if (r.repeatOf > 0) return msg(Msg::ScanStopRepeat, scanFailureMessage(r), r.repeatOf);
  return msg(Msg::ScanStopFailures, scanFailureMessage(r), r.failuresInRow);
}

std::string scanFailureText(const ScanResult& r) { return utf8ToGbkLossy(scanFailureMessage(r).text()); }
std::string scanStopText(const ScanResult& r) { return utf8ToGbkLossy(scanStopMessage(r).text()); }

std::string_view stripAimPrefix(std::string_view read) {
  // "]" , the symbology's letter, one modifier character.
  static constexpr std::string_view kLetters = "ACEFGHIKLMNOPQRSXdeJz";
  if (read.size() >= 3 && read[0] == ']' && kLetters.find(read[1]) != std::string_view::npos &&
      std::isalnum(static_cast<unsigned char>(read[2])))
    return read.substr(3);
  return read;
}

std::string comparableData(std::string_view data, bool gs1) {
  if (!gs1) return std::string(data);
  while (!data.empty() && data.front() == '\x1d') data.remove_prefix(1);
  Gs1Check c = checkGs1Data(data);
  if (c.fields.empty() && data.find('(') == std::string_view::npos) {
    const std::string bracketed = gs1Bracketed(data);
    if (!bracketed.empty()) c = checkGs1(bracketed);
  }
  if (c.fields.empty()) return std::string(data);
  std::string out;
  for (const auto& f : c.fields) out += "(" + f.ai + ")" + f.data;
  return out;
}

int findScannedCode(const ElementList& elements, const DotRowGrid& grid, int head, int32_t code) {
  int best = -1;
  int64_t bestArea = -1;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CText& e = *elements[i];
    if (!e.is(ElementKind::Barcode) || e.rect.width() <= 0 || e.rect.height() <= 0) continue;
    int64_t band = 0;
    if (grid.valid()) {
      const int64_t first = grid.firstRowAt(int64_t{e.rect.top} - grid.top);
      band = first >= 0 ? std::min<int64_t>(first / 128, grid.dotRows / 128 - 1) : 0;
    }
    if (band != head) continue;
    if (code > 0 && static_cast<int32_t>(i) + 1 == code) return static_cast<int>(i);
    const int64_t area = int64_t{e.rect.width()} * e.rect.height();
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::vector<std::string> ScanLines::append(std::string_view bytes) {
  std::vector<std::string> out;
  const char end = end_ == LineEnd::CR ? '\r' : '\n';
  for (char c : bytes) {
    if (c != end) {
      if (partial_.size() < kLongestLine) partial_ += c;
      continue;
    }
    std::string_view line = partial_;
    while (!line.empty() && (line.front() == '\r' || line.front() == '\n')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (!line.empty()) out.emplace_back(line);
    partial_.clear();
  }
  return out;
}

ScanMatcher::ScanMatcher(int machine, ScannerSetting setting) : machine_(machine), setting_(std::move(setting)) {}

void ScanMatcher::expect(int32_t print, std::string data, bool gs1) {
  Expected e;
  e.key = comparableData(data, gs1);
  e.data = std::move(data);
  e.gs1 = gs1;
  expected_[print] = std::move(e);
}

void ScanMatcher::productMade(int32_t print, std::vector<ScanResult>& out) {
  ++products_;
  made_.push_back(print);
  if (auto it = expected_.find(print); it != expected_.end()) {
    // Only the first product of a print's data counts as where that data was printed.
    if (seen_.emplace(it->second.key, print).second) {
      seenOrder_.push_back(it->second.key);
      if (seenOrder_.size() > kSeenPrints) {
        seen_.erase(seenOrder_.front());
        seenOrder_.pop_front();
      }
    }
  }
  match(out);
}

void ScanMatcher::lineRead(std::string_view line, std::vector<ScanResult>& out) {
  ++lines_;
  // The first lines of a run read the products that lay between the head and the scanner.
  if (lines_ <= setting_.distance) {
    ++early_;
    lastRead_ = std::string(stripAimPrefix(line));
    return;
  }
  pending_.emplace_back(line);
  if (pending_.size() > kPendingLines) pending_.pop_front();
  match(out);
}

void ScanMatcher::match(std::vector<ScanResult>& out) {
  while (!pending_.empty() && !made_.empty()) {
    const std::string line = std::move(pending_.front());
    pending_.pop_front();
    const int32_t print = made_.front();
    made_.pop_front();
    ScanResult r;
    r.machine = machine_;
    r.product = ++matched_;
    r.print = print;
    r.read = std::string(stripAimPrefix(line));
    lastRead_ = r.read;
    auto it = expected_.find(print);
    const Expected* want = it != expected_.end() ? &it->second : nullptr;
    if (want) r.expected = want->data;
    if (line == setting_.noRead || r.read == setting_.noRead) {
      r.outcome = ScanOutcome::NoRead;
      r.read = setting_.noRead;
    } else {
      const std::string key = comparableData(r.read, want && want->gs1);
      if (want && key == want->key) {
        r.outcome = ScanOutcome::Verified;
      } else {
        r.outcome = ScanOutcome::Mismatch;
        if (auto s = seen_.find(key); s != seen_.end() && s->second < print) r.repeatOf = s->second;
      }
    }
    if (r.outcome == ScanOutcome::Verified) {
      ++verified_;
      inRow_ = 0;
    } else {
      (r.outcome == ScanOutcome::NoRead ? noReads_ : mismatched_)++;
      ++inRow_;
    }
    r.failuresInRow = inRow_;
    r.stops = r.repeatOf > 0 || (setting_.stopAfter > 0 && inRow_ >= setting_.stopAfter);
    // Later products carry this print or later ones.
    expected_.erase(expected_.begin(), expected_.lower_bound(print));
    out.push_back(std::move(r));
  }
}

}  // namespace mq
