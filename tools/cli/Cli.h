#pragma once
// Subcommand registry of marquill-cli: each cmd_*.cpp registers its subcommand at start-up.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/Message.h"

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

// A failure of a subcommand: message on standard error, exit status `code`. Under failuresAsJson
// the message is also one JSON line on standard output, {"event":"error","id":...,"text":...}.
[[noreturn]] void fail(const Message& message, int code = 1);
// A reason another part gave, as it gave it (set apart in quotes when it reads in the other
// language): Msg::CliFailed.
[[noreturn]] void fail(const std::string& reason, int code = 1);
void failuresAsJson(bool json);
// A note on standard error, "marquill-cli: " and the message.
void note(const Message& message);
// A line on standard error, the message alone.
void tell(const Message& message);

// The subcommand's FILE, the .hd document it reads.
void addDocumentArgument(CLI::App* sub, std::string& file);

// --dpi: screen pixels per inch of the canvas, 96 as in the program unless given.
void addDpiOption(CLI::App* sub, double& dpi);

// Starts `application` on `file` as the program starts on it; fails ("cannot read ...") when the
// document does not open.
CMarquillDoc& openDocument(Application& application, const std::string& file);

// "FILE is not a label (.hd) document, or it is damaged": for a file that reads, but not as a label.
Message notALabel(const std::string& file);

// That `file` could not be read or written, and why, as one sentence in the program's language
// ("cannot read x.hd: no such file or folder", "不能读取 x.hd：文件或文件夹不存在"); a reason a
// library gave in the other language stands apart in quotes.
Message cannotRead(const std::string& file, const std::string& why);
Message cannotWrite(const std::string& file, const std::string& why);

// Where a command says what it wrote: standard error when the output itself goes to standard
// output ("-o -"), else standard output.
std::FILE* summaryStream(const std::string& output);

// Gives `clock` the plant calendar of the configuration, as the program reads it at start; keys it
// cannot read are named on standard error and left at their defaults.
void usePlantCalendar(Clock& clock, const ComConfig& config);

// An element's kind as the command line names it: "text", "date", ... ("none", "unknown").
const char* kindName(int32_t kind);

}  // namespace mq::cli
