#pragma once
// Whole-file reads and writes with bounded sizes and atomic replacement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mq {

// Reads a whole file of at most maxBytes; nullopt (and *error set) when missing, unreadable or larger.
std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes, std::string* error = nullptr);

// Writes the whole file or nothing: a temporary file in the same folder, flushed, then renamed
// over the target. On failure the target is untouched and no temporary file stays behind.
// A link is written through: the file it names is replaced, with the temporary file beside that
// file. A target that exists and is no regular file (a device, a FIFO, /dev/stdout) is written
// in place, never replaced. "-" is standard output.
bool writeFileAtomic(const std::string& path, std::string_view data, std::string* error = nullptr);

// Folder of the running executable, with a trailing '/'.
std::string executableDir();

// The folder, with a trailing '/', where an installed program keeps the helper programs and
// libraries that are its own (lib/<multiarch>/marquill beside the bin folder it runs from).
std::string privateDir();

// Where the private helper or library `name` is: beside the executable when it is there (the
// build tree), else in privateDir() when it is there (an installed program); else the path
// beside the executable, so that a message names a place.
std::string privateFile(const std::string& name);

// The user's configuration folder, with no trailing '/': $XDG_CONFIG_HOME, else ~/.config;
// empty when neither variable is set.
std::string userConfigHome();
// The program's folder in it (userConfigHome() + "/marquill"); empty when that is.
std::string userConfigDir();

// What went wrong with a file, in the program's language (errno value).
std::string fileErrorText(int err);

bool fileExists(const std::string& path);

}  // namespace mq
