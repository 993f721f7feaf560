#include "station/Tokens.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Files.h"

namespace mq::station {
namespace {

constexpr std::size_t kTokenBytes = 32;  // 256 random bits: a hash without stretching suffices
constexpr std::size_t kHashBytes = crypto_generichash_BYTES;  // BLAKE2b-256
constexpr std::size_t kMaxFileBytes = 1 << 20;
constexpr const char* kHeader =
    "# marquill-station tokens: NAME ROLE HASH (BLAKE2b-256 of the token, hex). Written by\n"
    "# \"marquill-station token add|remove\"; the tokens themselves are kept nowhere.\n";

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool validName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
  return true;
}

std::string toHex(const std::string& bin) {
  std::string hex(bin.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bin.data()), bin.size());
  hex.pop_back();
  return hex;
}

std::optional<std::string> fromHex(const std::string& hex) {
  std::string bin(kHashBytes, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), hex.data(), hex.size(), nullptr,
                     &len, &end) != 0 ||
      len != kHashBytes || end != hex.data() + hex.size())
    return std::nullopt;
  return bin;
}

}  // namespace

// Which version of the file was read: a rename gives a new inode even within one clock tick.
Tokens::Stamp Tokens::stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<int64_t>(st.st_ino), static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_size)};
}

const char* roleName(Role role) {
  switch (role) {
    case Role::Viewer: return "viewer";
    case Role::Operator: return "operator";
    case Role::Designer: return "designer";
    case Role::Admin: return "admin";
  }
  return "viewer";
}

std::optional<Role> roleFromName(std::string_view name) {
  for (Role r : {Role::Viewer, Role::Operator, Role::Designer, Role::Admin})
    if (name == roleName(r)) return r;
  return std::nullopt;
}

std::string tokenHash(std::string_view token) {
  sodiumReady();
  std::string out(kHashBytes, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  return out;
}

Tokens::Tokens(std::string path) : path_(std::move(path)) {}

bool Tokens::readLocked(std::vector<Stored>& out, std::string* error) const {
  out.clear();
  std::string readError;
  if (!fileExists(path_)) return true;
  const auto text = readFile(path_, kMaxFileBytes, &readError);
  if (!text) {
    if (error) *error = path_ + ": " + readError;
    return false;
  }
  std::istringstream in(*text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string name, role, hash, extra;
    words >> name >> role >> hash;
    auto bad = [&](const std::string& why) {
      if (error) *error = path_ + ": line " + std::to_string(number) + ": " + why;
      return false;
    };
    if (hash.empty() || (words >> extra)) return bad("expected NAME ROLE HASH");
    if (!validName(name)) return bad("a token's name is made of letters, digits, '.', '_' and '-'");
    const auto r = roleFromName(role);
    if (!r) return bad("unknown role \"" + role + "\" (viewer, operator, designer or admin)");
    const auto h = fromHex(hash);
    if (!h) return bad("the hash is not " + std::to_string(kHashBytes * 2) + " hex digits");
    for (const auto& s : out)
      if (s.name == name) return bad("the name " + name + " is used twice");
    out.push_back({name, *r, *h});
  }
  return true;
}

bool Tokens::writeLocked(const std::vector<Stored>& entries, std::string* error) const {
  std::string text = kHeader;
  for (const auto& e : entries) text += e.name + ' ' + roleName(e.role) + ' ' + toHex(e.hash) + '\n';
  auto fail = [&](const std::string& what, int err) {
    if (error) *error = path_ + ": " + what + ": " + fileErrorText(err);
    return false;
  };
  // Written beside the file and renamed over it, readable by the owner alone from its first byte.
  std::string temp = path_ + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot write", errno);
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  const int err = errno;
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temp.c_str(), path_.c_str()) != 0) {
    const int e = ok ? errno : err;
    ::unlink(temp.c_str());
    return fail("cannot write", e);
  }
  stamp_ = stampOf(path_);
  return true;
}

bool Tokens::load(std::string* error) {
  std::lock_guard lock(mutex_);
  const Stamp stamp = stampOf(path_);
  std::vector<Stored> read;
  if (!readLocked(read, error)) return false;
  entries_ = std::move(read);
  stamp_ = stamp;
  return true;
}

void Tokens::refreshLocked() const {
  const Stamp stamp = stampOf(path_);
  if (stamp == stamp_) return;
  std::vector<Stored> read;
  // A file broken by hand keeps the tokens read before in force rather than lock everyone out.
  if (readLocked(read, nullptr)) entries_ = std::move(read);
  stamp_ = stamp;
}

std::optional<TokenEntry> Tokens::check(std::string_view token) const {
  const std::string hash = tokenHash(token);
  std::lock_guard lock(mutex_);
  refreshLocked();
  std::optional<TokenEntry> found;
  for (const auto& e : entries_) {
    // No early exit: every entry is compared whether or not one matched before.
    const bool same = sodium_memcmp(e.hash.data(), hash.data(), kHashBytes) == 0;
    if (same && !found) found = TokenEntry{e.name, e.role};
  }
  return found;
}

std::optional<std::string> Tokens::add(const std::string& name, Role role, std::string* error) {
  if (!validName(name)) {
    if (error) *error = "a token's name is 1 to 64 letters, digits, '.', '_' or '-'";
    return std::nullopt;
  }
  if (!sodiumReady()) {
    if (error) *error = "the random number generator cannot be started";
    return std::nullopt;
  }
  std::lock_guard lock(mutex_);
  std::vector<Stored> entries;
  if (!readLocked(entries, error)) return std::nullopt;
  for (const auto& e : entries)
    if (e.name == name) {
      if (error) *error = "a token named " + name + " exists: remove it first";
      return std::nullopt;
    }
  unsigned char raw[kTokenBytes];
  randombytes_buf(raw, sizeof raw);
  std::string token(sodium_base64_ENCODED_LEN(kTokenBytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(token.data(), token.size(), raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  sodium_memzero(raw, sizeof raw);
  token.resize(std::strlen(token.c_str()));
  entries.push_back({name, role, tokenHash(token)});
  if (!writeLocked(entries, error)) return std::nullopt;
  entries_ = std::move(entries);
  return token;
}

bool Tokens::remove(const std::string& name, std::string* error) {
  std::lock_guard lock(mutex_);
  std::vector<Stored> entries;
  if (!readLocked(entries, error)) return false;
  const auto before = entries.size();
  std::erase_if(entries, [&](const Stored& e) { return e.name == name; });
  if (entries.size() == before) {
    if (error) *error = "no token named " + name;
    return false;
  }
  if (!writeLocked(entries, error)) return false;
  entries_ = std::move(entries);
  return true;
}

std::vector<TokenEntry> Tokens::list() const {
  std::lock_guard lock(mutex_);
  refreshLocked();
  std::vector<TokenEntry> out;
  for (const auto& e : entries_) out.push_back({e.name, e.role});
  return out;
}

}  // namespace mq::station
