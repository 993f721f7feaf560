#include "ui/PrintWindows.h"

#include "editor/Editor.h"
#include "model/ComConfig.h"
#include "platform/Gbk.h"
#include "platform/UiText.h"
#include "render/Renderer.h"
#include "store/JobStore.h"
#include "ui/MainFrame.h"
#include "ui/print/PrintCommands.h"

namespace mq {

std::unique_ptr<PrintEntryPoints> makePrintWindows(MainFrame& frame) {
  const PrintContext context = frame.printContext();
  // The print job draws its copies with the program's renderer (barcodes included).
  auto* renderer = dynamic_cast<Renderer*>(&context.renderer);
  if (!renderer) return std::make_unique<NoPrintWindows>();
  Canvas& canvas = frame.editor().canvas();
  PrintHooks hooks;
  hooks.frame = &frame;
  hooks.clock = &canvas.clock();
  hooks.geometry = LabelGeometry{canvas.scale().kx * 25.4, canvas.scale().ky * 25.4};
  hooks.optionsAccepted = [&frame] { frame.editor().printOptions(); };
  hooks.widthLimited = [&frame](int32_t widthMm) {
    Canvas& c = frame.editor().canvas();
    c.quickPanel().reset();
    c.setEditWidth(widthMm);
    frame.editor().undo().checkpoint(uiGbk("PrintWindows", "编辑区宽度"));
  };
  hooks.documentChanged = [&frame](const std::string& label) {
    frame.editor().canvas().applyZoom();
    frame.editor().undo().checkpoint(label);
  };
  hooks.saveDocument = [&frame] { return !frame.editor().path().empty() && frame.fileSave(); };
  hooks.storeUrl = [] { return chooseStoreUrl("", ComConfig::standard().readPath()); };
  hooks.station = [] { return chooseStation("", ComConfig::standard().readPath()); };
  hooks.storeDeadline = [] { return chooseStoreDeadline(0, ComConfig::standard().readPath()); };
  hooks.documentPath = [&frame] { return frame.editor().path(); };
  return std::make_unique<PrintCommands>(context, *renderer, std::move(hooks));
}

}  // namespace mq
