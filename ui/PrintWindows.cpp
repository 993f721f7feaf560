#include "ui/PrintWindows.h"

namespace mq {

// The printing windows are not part of this build yet: the frame greys their commands out.
std::unique_ptr<PrintEntryPoints> makePrintWindows(MainFrame&) { return std::make_unique<NoPrintWindows>(); }

}  // namespace mq
