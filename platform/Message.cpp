#include "platform/Message.h"

#include "platform/Gbk.h"

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

namespace mq {
namespace {

struct Entry {
  std::string_view name, zh, en;
};

constexpr Entry kCatalogue[] = {
#define MQ_MESSAGE(id, name, zh, en) {name, zh, en},
#include "platform/MessageCatalogue.inc"
#undef MQ_MESSAGE
};

const Entry& entry(Msg id) {
  static const Entry none{"unknown", "", ""};
  const auto i = static_cast<std::size_t>(id);
  return i < std::size(kCatalogue) ? kCatalogue[i] : none;
}

// The C library's text of an errno value in the C locale: the program's English.
std::string cLibraryText(int err) {
  static const locale_t c = ::newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(nullptr));
  if (c) return ::strerror_l(err, c);
  char buf[128];
  return ::strerror_r(err, buf, sizeof buf);
}

// The C library's text in Chinese where the system has the Chinese locale, else nothing.
std::string chineseLibraryText(int err) {
  static const locale_t zh = [] {
    for (const char* name : {"zh_CN.UTF-8", "zh_CN.utf8"})
      if (locale_t l = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    return static_cast<locale_t>(nullptr);
  }();
  if (!zh) return {};
  std::string text = ::strerror_l(err, zh);
  return text == cLibraryText(err) ? std::string() : text;
}

bool readsInChinese(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

}  // namespace

std::size_t messageCount() { return std::size(kCatalogue); }

std::string_view messageName(Msg id) { return entry(id).name; }

std::string_view messageTemplate(Msg id, Language language) {
  const Entry& e = entry(id);
  return language == Language::zh ? e.zh : e.en;
}

std::string Message::text(Language language) const {
  // The C library words its reason in the user's language where the system can.
  if (id == Msg::SystemError && language == Language::zh && !args.empty()) {
    std::string own = chineseLibraryText(std::atoi(args[0].c_str()));
    if (!own.empty()) return fillPlaceholders(messageTemplate(id, language), {args[0], own});
  }
  return fillPlaceholders(messageTemplate(id, language), args);
}

std::string reasonIn(std::string_view reason, Language language) {
  if (reason.empty() || readsInChinese(reason) == (language == Language::zh)) return std::string(reason);
  return language == Language::zh ? "“" + std::string(reason) + "”" : "\"" + std::string(reason) + "\"";
}

std::string sayGbk(Msg id, const std::vector<std::string>& gbkArgs) {
  return fillPlaceholders(utf8ToGbkLossy(messageTemplate(id, currentLanguage())), gbkArgs);
}

std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 32);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < args.size()) out += args[n];
      i += 2;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

std::vector<int> placeholdersOf(std::string_view pattern) {
  std::vector<int> found;
  for (std::size_t i = 0; i + 2 < pattern.size(); ++i)
    if (pattern[i] == '{' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' && pattern[i + 2] == '}')
      found.push_back(pattern[i + 1] - '0');
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

Message systemError(int err) {
  switch (err) {
    case ENOENT: return msg(Msg::FileNotFound);
    case EACCES:
    case EPERM: return msg(Msg::FileNoPermission);
    case EISDIR: return msg(Msg::FileIsFolder);
    case ENOTDIR: return msg(Msg::FileNotFolder);
    case ENOSPC: return msg(Msg::FileDiskFull);
    case EROFS: return msg(Msg::FileReadOnly);
    case ENAMETOOLONG: return msg(Msg::FileNameTooLong);
    case EMFILE:
    case ENFILE: return msg(Msg::FileTooManyOpen);
    case EIO: return msg(Msg::FileIoError);
    case EDQUOT: return msg(Msg::FileQuota);
    case EEXIST: return msg(Msg::FileExists);
    default: return msg(Msg::SystemError, err, cLibraryText(err));
  }
}

}  // namespace mq
