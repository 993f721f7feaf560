#pragma once
// What the scanners behind the heads read, matched to the products the heads made: the n-th line
// a head's scanner sends belongs to the head's product n - distance (the first `distance` lines
// of a run read products of before it), and that product's code is compared with the data the
// job meant it to carry. Headless: the print job feeds it what its lines bring.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/CMarquillDoc.h"
#include "platform/Message.h"
#include "model/ScannerSetting.h"
#include "render/DotRows.h"

namespace mq {

enum class ScanOutcome { Verified, Mismatch, NoRead };
// "verified", "mismatch", "noread": the record's words.
const char* scanOutcomeName(ScanOutcome o);

// One product's code as a scanner read it.
struct ScanResult {
  int machine = 0;       // the head, 0-based
  int32_t product = 0;   // the head's product of this run (its n-th "X")
  int32_t print = 0;     // the print the product was meant to carry
  ScanOutcome outcome = ScanOutcome::Verified;
  std::string expected;  // the code's data, as the label holds it (GBK)
  std::string read;      // what the scanner sent, its symbology prefix taken off
  int32_t repeatOf = 0;  // a mismatch that reads the data of this earlier print: old data printed again
  int32_t failuresInRow = 0;
  bool stops = false;    // the line stops on it: failuresInRow reached the setting, or a repeat
};

// "第2台扫描器：第118个产品读到 LOT000157，应为 LOT000158" and its no-read form (Text: GBK).
Message scanFailureMessage(const ScanResult& r);
std::string scanFailureText(const ScanResult& r);
// The stop's message: the failure and why the line stopped (Text: GBK).
Message scanStopMessage(const ScanResult& r);
std::string scanStopText(const ScanResult& r);

// The read without a known symbology identifier in front ("]C1", "]d2", "]Q1" ...).
std::string_view stripAimPrefix(std::string_view read);
// What is compared: the text itself, or for GS1 data its fields in bracketed form whichever way
// they were written ("(01)…(21)…" or the element string with group separators).
std::string comparableData(std::string_view data, bool gs1);

// The code a scanner on head `head` reads in a print: of the drawn barcodes in the head's band,
// element number `code` (1-based) when given and there, else the largest. -1 for none.
int findScannedCode(const ElementList& elements, const DotRowGrid& grid, int head, int32_t code);

// Splits what a scanner's line brings into lines: each ends at the setting's terminator (CR for
// CR, LF for LF and CR LF); stray CR and LF round a line are taken off and empty lines dropped,
// so a scanner set to another line end still reads. A line longer than 1024 bytes is cut.
class ScanLines {
 public:
  explicit ScanLines(LineEnd end = LineEnd::CRLF) : end_(end) {}
  std::vector<std::string> append(std::string_view bytes);

 private:
  LineEnd end_;
  std::string partial_;
};

// One head's scanner against its products.
class ScanMatcher {
 public:
  ScanMatcher(int machine, ScannerSetting setting);

  // The data of the head's code in print `print`.
  void expect(int32_t print, std::string data, bool gs1);
  // The head made a product meant to carry `print`; the results of lines that waited for it.
  void productMade(int32_t print, std::vector<ScanResult>& out);
  // A line the scanner sent; its result when its product was made.
  void lineRead(std::string_view line, std::vector<ScanResult>& out);

  const ScannerSetting& setting() const { return setting_; }
  int32_t verified() const { return verified_; }
  int32_t mismatched() const { return mismatched_; }
  int32_t noReads() const { return noReads_; }
  int32_t judged() const { return verified_ + mismatched_ + noReads_; }
  // Lines that read products of before the run (the first `distance`).
  int32_t early() const { return early_; }
  // The products made and not read yet: still on their way to the scanner, or never read.
  int32_t unread() const { return static_cast<int32_t>(made_.size()); }
  int32_t products() const { return products_; }
  const std::string& lastRead() const { return lastRead_; }

 private:
  struct Expected {
    std::string data, key;
    bool gs1 = false;
  };
  void match(std::vector<ScanResult>& out);

  int machine_;
  ScannerSetting setting_;
  std::map<int32_t, Expected> expected_;
  // The data of the prints this head made, to tell old data printed again from a misread.
  std::unordered_map<std::string, int32_t> seen_;
  std::deque<std::string> seenOrder_;
  std::deque<int32_t> made_;        // products made, not yet read: the print each was meant to carry
  std::deque<std::string> pending_;  // lines whose products were not made yet
  int32_t products_ = 0, lines_ = 0, early_ = 0, matched_ = 0;
  int32_t verified_ = 0, mismatched_ = 0, noReads_ = 0, inRow_ = 0;
  std::string lastRead_;
};

}  // namespace mq
