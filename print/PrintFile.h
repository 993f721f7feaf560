#pragma once
// "打印到文件": one print of the current label written as a ".hdx" file, the payload of the first
// machine's data frame: head 1's band, then zero bytes for the other heads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/CMarquillDoc.h"
#include "print/PrintData.h"
#include "platform/UiText.h"

namespace mq {

class PrintJob;
class Ui;

// The filter of the save box.
inline constexpr const char* kPrintFileFilter = uiNoop("PrintFile", "文件类型(*.hdx)|*.hdx||");  // uiText("PrintFile", ...)

// The file's bytes for a print the dot buffer holds: 16 x columns x heads bytes, head 1's band
// packed with head 1's flags (the head order of the machines plays no part), then zeros.
std::vector<uint8_t> printFileBytes(const DotBuffer& dots, const PrintGeometry& print, const HeadSetting& head1);

class PrintFile {
 public:
  PrintFile(PrintJob& job, CMarquillDoc& doc, Ui& ui) : job_(job), doc_(doc), ui_(ui) {}

  // Before the save box: no job may run ("设备打印中，请终止设备打印！"), the width is limited as the
  // print command does ("没有数据可以喷印"), the label needs elements ("没有数据可以打印"), then the
  // job's copies are made. True: show the save box.
  bool begin();
  // After the save box (nothing when cancelled): the status list is cleared; one print is prepared
  // as in a job, packed and written whole ("正在保存文件。。。", "文件保存完毕！"). False when no
  // print was made or the file could not be written; *why says so (UTF-8).
  bool finish(const std::optional<std::string>& path, std::string* why = nullptr);

 private:
  PrintJob& job_;
  CMarquillDoc& doc_;
  Ui& ui_;
};

}  // namespace mq
