// Any bytes as a .hd document: the read either builds two equal-length lists or fails cleanly.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/CMarquillDoc.h"
#include "platform/Ui.h"
#include "render/Renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static mq::SilentUi ui;
  static mq::Renderer renderer(ui);
  mq::CMarquillDoc doc(renderer, mq::ComConfig::atPath("/nonexistent/ComConfig.ini"));
  doc.read(std::string_view(reinterpret_cast<const char*>(data), size));
  if (doc.displayList.size() != doc.printList.size()) __builtin_trap();
  return 0;
}
