#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include "platform/Files.h"

namespace mq {

DynamicLibrary::~DynamicLibrary() {
  if (handle_) ::dlclose(handle_);
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& o) noexcept {
  if (this != &o) {
    if (handle_) ::dlclose(handle_);
    handle_ = o.handle_;
    path_ = std::move(o.path_);
    error_ = std::move(o.error_);
    o.handle_ = nullptr;
  }
  return *this;
}

bool DynamicLibrary::loadPath(const std::string& path) {
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = ::dlerror();
    error_ = e ? e : "cannot load " + path;
    return false;
  }
  if (handle_) ::dlclose(handle_);
  handle_ = h;
  path_ = path;
  error_.clear();
  return true;
}

bool DynamicLibrary::load(const std::string& fileName) {
  // Ours first: beside the executable (the build tree) or in the installed program's own folder.
  std::string beside = privateFile(fileName);
  if (fileExists(beside) && loadPath(beside)) return true;
  std::string firstError = error_;
  // A bare name goes through the loader's own search path (LD_LIBRARY_PATH, the cache, /usr/lib).
  if (loadPath(fileName)) return true;
  if (!firstError.empty()) error_ = firstError + "; " + error_;
  return false;
}

void* DynamicLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  ::dlerror();
  void* s = ::dlsym(handle_, name);
  if (!s) {
    const char* e = ::dlerror();
    error_ = e ? e : std::string("no symbol ") + name;
  }
  return s;
}

}  // namespace mq
