#include "print/PrintFile.h"

#include <cstring>

#include "model/CMarquillDoc.h"
#include "platform/Files.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/PrintJob.h"

namespace mq {

std::vector<uint8_t> printFileBytes(const DotBuffer& dots, const PrintGeometry& p, const HeadSetting& head1) {
  std::vector<uint8_t> out(static_cast<std::size_t>(p.bandBytes()) * static_cast<std::size_t>(p.heads), 0);
  PackHead(dots, out.data(), 0, p.columns, head1);
  return out;
}

bool PrintFile::begin() {
  if (!job_.idle()) {
    ui_.show(msg(Msg::JobBusy), Msg::CaptionReminder, Severity::warning);
    return false;
  }
  if (!limitPrintWidth(doc_.options, ui_)) return false;
  if (doc_.printList.empty()) {
    ui_.show(msg(Msg::PrintFileNothing), Msg::CaptionReminder, Severity::warning);
    return false;
  }
  job_.loadElements(doc_.printList);
  return true;
}

bool PrintFile::finish(const std::optional<std::string>& path, std::string* why) {
  doc_.statusLines.clear();
  if (!path) return false;
  const PrepareResult r = job_.prepareOne();
  // The print file is a print of its own: the spreadsheet position does not carry on.
  job_.preparer().closeSource();
  if (!r.made()) {
    if (why) *why = describeEnd(r, job_.elements());
    return false;
  }
  const std::vector<uint8_t> bytes = printFileBytes(job_.dots(), *job_.currentPrint(), doc_.heads[0]);
  doc_.statusLines.push_back(utf8ToGbkLossy(say(Msg::PrintFileSaving)));
  std::string error;
  if (!writeFileAtomic(*path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error)) {
    if (why) *why = error;
    return false;
  }
  doc_.statusLines.push_back(utf8ToGbkLossy(say(Msg::PrintFileSaved)));
  return true;
}

}  // namespace mq
