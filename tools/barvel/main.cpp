// barvel [--height N] [-o FILE.bmp] SYMBOLOGY TEXT — draws one barcode into a BMP file.
// SYMBOLOGY is an index (0 to 23) or a name as `barvel --list` shows it; "-o -"
// writes the picture to standard output; "--" before a TEXT that begins with "-".
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <strings.h>

#include "BarvelSymbology.h"
#include "Render.h"
#include "platform/Files.h"
#include "platform/Language.h"
#include "platform/Message.h"
#include "tools/common/CommandLine.h"

namespace {

int symbologyIndex(const std::string& arg) {
  if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos && arg.size() < 4)
    return std::atoi(arg.c_str());
  for (const mq::barvel::SymbologyInfo& s : mq::barvel::kSymbologies)
    if (strcasecmp(arg.c_str(), s.name) == 0) return static_cast<int>(s.id);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // The user's language, as the locale's environment says.
  mq::setCurrentLanguage(mq::languageFromEnvironment());
  CLI::App app{"Draws a barcode into an 8-bit BMP file."};
  app.set_version_flag("--version", "barvel " MARQUILL_VERSION);
  int height = 50;
  std::string output = "barcode.bmp";
  std::string symbology, text;
  bool list = false;
  app.add_flag("--list", list, "list the symbologies by index and name");
  app.add_option("--height", height, "bar height in pixels")->capture_default_str();
  app.add_option("-o,--output", output, "BMP file to write, - for standard output")
      ->capture_default_str();
  app.add_option("symbology", symbology, "index (0 to 23) or name");
  app.add_option("text", text, "the data to encode");
  mq::tools::setUpCommandLine(app, "barvel",
                              "Exit status: 0 written, 1 data the symbology cannot hold or a file that cannot be\n"
                              "written, 2 a command line that was not understood.");
  if (auto status = mq::tools::parseCommandLine(app, argc, argv, "barvel")) return *status;

  if (list) {
    for (const mq::barvel::SymbologyInfo& s : mq::barvel::kSymbologies)
      std::printf("%2d  %s\n", static_cast<int>(s.id), s.name);
    return 0;
  }
  if (symbology.empty()) {
    std::cerr << "barvel: " << mq::say(mq::Msg::BarvelNoSymbology) << "\n";
    return 2;
  }
  const int index = symbologyIndex(symbology);
  if (!mq::barvel::isSymbology(index)) {
    std::cerr << "barvel: " << mq::say(mq::Msg::BarvelUnknownSymbology, symbology) << "\n";
    return 2;
  }

  using namespace mq::barvel;
  BarcodeRequest req;
  std::string why;
  const char* path = output == "-" ? "" : output.c_str();
  if (!fillRequest(req, text.c_str(), index, height, path, &why)) {
    std::cerr << "barvel: " << why << "\n";  // the library's own sentence
    return 1;
  }
  std::vector<uint8_t> bytes;
  if (renderFileBytes(req, bytes, &why) < 0) {
    std::cerr << "barvel: " << why << "\n";  // the library's own sentence
    return 1;
  }
  // Written as the program's own outputs are: a plain file whole or not at all, a link through
  // to the file it names, a device or a FIFO as it is (never replaced), "-" to standard output.
  if (!mq::writeFileAtomic(output, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why)) {
    std::cerr << "barvel: "
              << (output == "-" ? mq::say(mq::Msg::BarvelCannotWriteOutput, mq::reasonIn(why))
                                : mq::say(mq::Msg::CannotWrite, output, mq::reasonIn(why)))
              << "\n";
    return 1;
  }
  return 0;
}
