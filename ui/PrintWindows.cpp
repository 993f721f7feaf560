#include "ui/PrintWindows.h"

#include "fontlib/FontLibrary.h"
#include "ui/MainFrame.h"
#include "ui/fontlib/FontLibraryWindows.h"

namespace mq {
namespace {

// The windows behind the frame's printing commands. The font library's are here; print options,
// the print job and print to file are not part of this build yet, so the frame greys them out.
class ProgramPrintWindows final : public PrintEntryPoints {
 public:
  explicit ProgramPrintWindows(MainFrame& frame)
      : fonts_(std::make_unique<FontLibraryWindows>(frame.printContext(), libraries_, &frame)) {}

  bool available(Command c) const override { return c == Command::FontLibrary; }
  bool printOptions() override { return false; }
  void print() override {}
  void printToFile() override {}
  void fontLibrary() override { fonts_->open(); }
  bool frameClosing() override { return fonts_->frameClosing(); }

 private:
  FontLibraries libraries_;  // the program's two library buffers, kept between openings
  std::unique_ptr<FontLibraryWindows> fonts_;
};

}  // namespace

std::unique_ptr<PrintEntryPoints> makePrintWindows(MainFrame& frame) { return std::make_unique<ProgramPrintWindows>(frame); }

}  // namespace mq
