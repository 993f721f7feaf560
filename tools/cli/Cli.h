#pragma once
// Subcommand registry of marquill-cli: each cmd_*.cpp registers its subcommand at start-up.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace mq {
class Application;
class CMarquillDoc;
class Clock;
class ComConfig;
}  // namespace mq

namespace mq::cli {

using CommandSetup = std::function<void(CLI::App& app)>;

struct Registrar {
  explicit Registrar(CommandSetup setup);
};

// A failure of a subcommand: message on standard error, exit status `code`.
[[noreturn]] void fail(const std::string& message, int code = 1);

// The subcommand's FILE, the .hd document it reads.
void addDocumentArgument(CLI::App* sub, std::string& file);

// --dpi: screen pixels per inch of the canvas, 96 as in the program unless given.
void addDpiOption(CLI::App* sub, double& dpi);

// Starts `application` on `file` as the program starts on it; fails ("cannot read ...") when the
// document does not open.
CMarquillDoc& openDocument(Application& application, const std::string& file);

// "FILE is not a label (.hd) document, or it is damaged": for a file that reads, but not as a label.
std::string notALabel(const std::string& file);

// That `file` could not be read or written, and why, as one sentence in the language of `why`:
// the engine says why in Chinese ("不能读取 x.hd：文件或文件夹不存在"), a library may in English
// ("cannot write x.png: image too large").
std::string cannotRead(const std::string& file, const std::string& why);
std::string cannotWrite(const std::string& file, const std::string& why);

// Where a command says what it wrote: standard error when the output itself goes to standard
// output ("-o -"), else standard output.
std::FILE* summaryStream(const std::string& output);

// Gives `clock` the plant calendar of the configuration, as the program reads it at start; keys it
// cannot read are named on standard error and left at their defaults.
void usePlantCalendar(Clock& clock, const ComConfig& config);

// An element's kind as the command line names it: "text", "date", ... ("none", "unknown").
const char* kindName(int32_t kind);

}  // namespace mq::cli
