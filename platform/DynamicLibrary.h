#pragma once
// Loading a shared library by name and resolving its exports.
#include <string>

namespace mq {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary();
  DynamicLibrary(DynamicLibrary&& o) noexcept : handle_(o.handle_), path_(std::move(o.path_)) { o.handle_ = nullptr; }
  DynamicLibrary& operator=(DynamicLibrary&& o) noexcept;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads `fileName` (a bare file name such as "libBarvel.so") from the folder of the running
  // executable first, then from the installed program's private folder (privateFile), then
  // through the loader's search path. False and error() on failure.
  bool load(const std::string& fileName);
  // Loads exactly the given path.
  bool loadPath(const std::string& path);

  void* symbol(const char* name);
  bool loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace mq
