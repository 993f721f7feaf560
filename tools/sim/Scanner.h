#pragma once
// A fixed-mount scanner behind one simulated machine: the products the machine prints pass it
// `distance` products later, and for each it sends one line, what the decoder read on the print
// (or the no-read text), as a scanner on a line would. The products between the machine and the
// scanner when it starts are blank: their lines are no-reads.
#include <deque>
#include <optional>
#include <string>

#include "platform/Raster.h"
#include "tools/sim/Lines.h"
#include "tools/sim/Log.h"

namespace mq::sim {

struct ScannerSetup {
  int number = 1;  // the machine it stands behind
  int distance = 0;
  int noReadEvery = 0;    // every K-th scan sends the no-read text; 0 never
  int misreadEvery = 0;   // every K-th scan sends the read with one character wrong; 0 never
  int vanishAfter = -1;   // hangs up after K scans; -1 never
  bool aim = false;       // symbology identifiers in front of the data
  std::string noRead = "NOREAD";
  std::string terminator = "\r\n";
};

class Scanner {
 public:
  Scanner(ScannerSetup setup, Log& log, Lines& lines);
  // The machine printed `print` (its print number): the product goes on towards the scanner.
  void printed(int print, const MonoBitmap& image);
  void lineOpened(int link, const std::string& who);
  void lineClosed(int link);
  void received(int link, std::string_view bytes);
  int scans() const { return scans_; }

 private:
  struct Product {
    int print = 0;  // 0: a blank product
    MonoBitmap image;
  };
  void scan(const Product& p);

  ScannerSetup setup_;
  Log& log_;
  Lines& lines_;
  std::deque<Product> belt_;  // the products between the machine and the scanner
  int scans_ = 0;
  bool vanished_ = false;
};

}  // namespace mq::sim
