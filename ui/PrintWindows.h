#pragma once
// Where the main frame gets the windows of its printing commands ("喷印选项", "打印", "打印到文件",
// "输出文字文件"). The frame calls makePrintWindows once, after its canvas and panes exist; the
// print windows reach the document, the renderer, the event loop, message boxes and the
// output pane through frame.printContext(), and use the frame as their parent window.
#include <memory>

#include "editor/PrintEntryPoints.h"

namespace mq {

class MainFrame;

std::unique_ptr<PrintEntryPoints> makePrintWindows(MainFrame& frame);

}  // namespace mq
