#pragma once
// The print journal: one line per print prepared, appended to a file and flushed at once, so a plant
// can trace which serial number, date and spreadsheet row went onto which product. The file is
// only ever appended to.
#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "print/PrintJob.h"

namespace mq {

class Clock;

class PrintJournal : public PrintJobObserver {
 public:
  explicit PrintJournal(const Clock& clock) : clock_(clock) {}
  ~PrintJournal() override;
  PrintJournal(const PrintJournal&) = delete;
  PrintJournal& operator=(const PrintJournal&) = delete;

  // Opens (or creates) the file for appending. A last line that a run cut short (the program
  // died while writing it) is ended first, so the next line starts on a line of its own.
  bool open(const std::string& path, std::string* error = nullptr);
  // Appends print `number`'s line and waits for it to reach the disk. False (error() says why)
  // when it did not: the file is then as it was before, without a torn line.
  bool append(int32_t number, const ElementList& elements);
  // False once a line could not be written; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // A JSON line: {"time":"2026-03-01 08:30:00","print":3,"texts":[{"element":4,"kind":"counter",
  // "text":"000124-A"},{"element":6,"kind":"external","row":9,"text":"item9"},...]} with the texts
  // (UTF-8, trailing blanks removed) of every counter, date, spreadsheet cell, caption and
  // measured value of the print.
  static std::string line(const LocalDateTime& time, int32_t number, const ElementList& elements);

  // As an observer the journal keeps going after a failure; a job that must stop then gates its
  // prints on append() instead.
  void printPrepared(int32_t number, const ElementList& elements) override;

 private:
  const Clock& clock_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace mq
