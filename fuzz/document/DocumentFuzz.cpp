// Any bytes as a .hd document: the read either builds two equal-length lists or fails cleanly; a
// document that reads is then printed as a job would print it, twice: composed into the edit area,
// prepared (counters, dates, captions, barcodes advanced), captured into the dot buffer and packed
// into every machine's data frame and the parameter frames, or refused with a message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/CMarquillDoc.h"
#include "platform/Clock.h"
#include "platform/Font.h"
#include "platform/Gbk.h"
#include "platform/Ui.h"
#include "print/Frames.h"
#include "print/PreparePrint.h"
#include "print/PrintData.h"
#include "render/Compose.h"
#include "render/Renderer.h"

// Face names from the input reach fontconfig, which keeps some of what it allocates for a lookup
// in caches of its own that outlive the run; the leak checker reports those allocations.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Every input names faces of its own; looking each up would make the fuzzer a font-configuration
// benchmark. One face serves them all, and the reader, the layout and the printing are fuzzed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mq::useOneFaceOnly(mq::gbk("宋体"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mq::SilentUi ui;
  static mq::Renderer renderer(ui);
  static mq::DotBuffer dots;
  static const mq::FixedClock clock({2026, 3, 1, 8, 30, 0});
  mq::CMarquillDoc doc(renderer, mq::ComConfig::atPath("/nonexistent/ComConfig.ini"));
  if (!doc.read(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  if (doc.displayList.size() != doc.printList.size()) __builtin_trap();

  const mq::LabelGeometry g;
  const mq::ColorBitmap area = mq::composeEditArea(doc.printList, doc.options, g);
  if (area.width() < 1 || area.height() < 1) __builtin_trap();

  mq::limitPrintWidth(doc.options, ui);
  auto geometry = mq::printGeometry(doc.options, g);
  if (!geometry) return 0;
  if (geometry->columns > mq::DotBuffer::kColumns || geometry->rows() > mq::DotBuffer::kRows) __builtin_trap();
  mq::PrintPreparer preparer(renderer, clock, ui);
  preparer.setWorkbooksAllowed(false);  // a path in the input names no file to open
  mq::PrintComposer composer;
  for (int print = 0; print < 2; ++print) {
    if (!preparer.prepare(doc.printList).made()) break;
    composer.compose(doc.printList, doc.options, g, *geometry, dots, &preparer.leftOut());
    for (int32_t k = 0; k < geometry->heads; ++k) {
      auto frame = mq::DataFrame(dots, doc.options, doc.heads, *geometry, k);
      if (frame.size() != mq::dataFrameSize(*geometry) || frame.front() != '$' || frame.back() != '!') __builtin_trap();
      mq::CommandBuffer params;
      mq::ParamFrame(params, doc.options, doc.heads, k, geometry->columns);
      if (params.length != 15 || params.bytes[14] != '!') __builtin_trap();
    }
  }
  return 0;
}
