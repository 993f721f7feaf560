#pragma once
// The station's access tokens: random tokens handed out once, only their hashes kept in a file
// of their own (written whole, mode 0600), each with a name and a role.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mq::station {

// Ordered: a role may do whatever the roles below it may.
enum class Role { Viewer, Operator, Designer, Admin };
const char* roleName(Role role);  // "viewer", "operator", "designer", "admin"
std::optional<Role> roleFromName(std::string_view name);
inline bool allows(Role have, Role need) { return static_cast<int>(have) >= static_cast<int>(need); }

// Who a token is: its name and role. Never the token, never its hash.
struct TokenEntry {
  std::string name;
  Role role = Role::Viewer;
};

class Tokens {
 public:
  // How long a wrong token waits for its answer, so that guessing costs time.
  static constexpr std::chrono::milliseconds kWrongTokenDelay{1000};

  explicit Tokens(std::string path);
  const std::string& path() const { return path_; }

  // Reads the file; a missing file holds no tokens. A bad line fails the whole file
  // ("line N: why"), and the tokens read before stay in force.
  bool load(std::string* error);

  // The entry whose token this is. Every stored hash is compared, each in constant time, so the
  // answer takes as long for any wrong token. The file is read again first when it changed, so
  // a token added or removed reaches a running station.
  std::optional<TokenEntry> check(std::string_view token) const;

  // A new random token for `name`, returned once and stored only as its hash; refused for a name
  // in use or not made of [A-Za-z0-9._-] (1 to 64 characters).
  std::optional<std::string> add(const std::string& name, Role role, std::string* error);
  bool remove(const std::string& name, std::string* error);
  std::vector<TokenEntry> list() const;

 private:
  struct Stored {
    std::string name;
    Role role;
    std::string hash;  // raw hash bytes of the token
  };
  bool readLocked(std::vector<Stored>& out, std::string* error) const;
  bool writeLocked(const std::vector<Stored>& entries, std::string* error) const;
  void refreshLocked() const;

  std::string path_;
  mutable std::mutex mutex_;
  mutable std::vector<Stored> entries_;
  struct Stamp {
    int64_t inode = -1, mtimeNs = -1, size = -1;  // all -1: no file
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stampOf(const std::string& path);
  mutable Stamp stamp_;  // the file as last read
};

// The token's hash as stored (the tests and the fuzzer use it).
std::string tokenHash(std::string_view token);

}  // namespace mq::station
