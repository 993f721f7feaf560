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

bool fileExists(const std::string& path);

}  // namespace mq
