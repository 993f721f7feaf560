#include "print/PrintJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Json.h"

namespace mq {

PrintJournal::~PrintJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool PrintJournal::open(const std::string& path, std::string* error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  auto failed = [&] {
    if (error) *error = path + ": " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  };
  if (fd_ < 0) return failed();
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  char last = '\n';
  if (size > 0 && ::pread(fd_, &last, 1, size - 1) != 1) return failed();
  if (last != '\n' && (::write(fd_, "\n", 1) != 1 || ::fdatasync(fd_) != 0)) return failed();
  error_.clear();
  return true;
}

std::string PrintJournal::line(const LocalDateTime& t, int32_t number, const ElementList& elements) {
  char when[64];
  std::snprintf(when, sizeof when, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(t.year), t.month, t.day,
                t.hour, t.minute, t.second);
  nlohmann::ordered_json j;
  j["time"] = when;
  j["print"] = number;
  nlohmann::ordered_json texts = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CText& e = *elements[i];
    const char* kind = nullptr;
    switch (e.elementKind()) {
      case ElementKind::Date: kind = "date"; break;
      case ElementKind::Counter: kind = "counter"; break;
      case ElementKind::External: kind = "external"; break;
      case ElementKind::Caption: kind = "caption"; break;
      case ElementKind::Measure: kind = "measure"; break;
      default: continue;
    }
    std::string text = e.text.str();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    nlohmann::ordered_json entry;
    entry["element"] = i + 1;
    entry["kind"] = kind;
    if (e.is(ElementKind::External)) entry["row"] = e.nextRow() - 1;  // the row this print took
    entry["text"] = gbkToUtf8Lossy(text);
    texts.push_back(entry);
  }
  j["texts"] = texts;
  return jsonText(j) + "\n";
}

bool PrintJournal::append(int32_t number, const ElementList& elements) {
  if (fd_ < 0) return true;
  const std::string l = line(clock_.localNow(), number, elements);
  const off_t before = ::lseek(fd_, 0, SEEK_END);
  std::size_t done = 0;
  auto failed = [&] {
    error_ = std::strerror(errno);
    // What got out of a line that did not is taken back: the file ends on a whole line.
    if (before >= 0 && ::ftruncate(fd_, before) == 0) ::fdatasync(fd_);
    return false;
  };
  while (done < l.size()) {
    const ssize_t n = ::write(fd_, l.data() + done, l.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return failed();
    }
    done += static_cast<std::size_t>(n);
  }
  // On the disk before the print is sent: a trace that can be lost is no trace.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) return failed();
  return true;
}

void PrintJournal::printPrepared(int32_t number, const ElementList& elements) {
  append(number, elements);
}

}  // namespace mq
