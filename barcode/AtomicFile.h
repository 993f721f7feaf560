#pragma once
// Writes a file whole or not at all: an existing file is rewritten in place over space reserved
// beforehand, anything else is a temporary file in the same folder, then a rename.
#include <cstddef>
#include <cstdint>
#include <string>

namespace mq::barvel {

struct FilePart {
  const void* data;
  size_t size;
};

// Writes the parts one after the other as the new content of `path`. On failure the file at
// `path` is as it was (or, after an I/O error in the middle of a rewrite, gone; never half written)
// and `error` says why.
bool writeFileWhole(const char* path, const FilePart* parts, size_t count, std::string& error);
bool writeFileWhole(const char* path, const uint8_t* data, size_t size, std::string& error);

}  // namespace mq::barvel
