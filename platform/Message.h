#pragma once
// The program's messages to its user from one catalogue (MessageCatalogue.inc): an identifier per
// message, its arguments, and its texts in Chinese and in English, worded as UTF-8 in the language
// the program speaks. Programs that read the messages (--json) get the identifier beside the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Language.h"

namespace mq {

enum class Msg : uint16_t {
#define MQ_MESSAGE(id, name, zh, en) id,
#include "platform/MessageCatalogue.inc"
#undef MQ_MESSAGE
};

// How many messages the catalogue holds (for the check that walks it).
std::size_t messageCount();

// The message's stable name, as --json outputs carry it ("file.not-found").
std::string_view messageName(Msg id);
// Its text with placeholders {1} .. {9}, in one language.
std::string_view messageTemplate(Msg id, Language language);

// One message and its arguments (UTF-8 texts, inserted as they are).
struct Message {
  Msg id{};
  std::vector<std::string> args;

  // The message in `language` (the program's unless given), UTF-8.
  std::string text(Language language) const;
  std::string text() const { return text(currentLanguage()); }
  std::string_view name() const { return messageName(id); }
  bool operator==(const Message&) const = default;
};

namespace detail {
inline std::string messageArg(std::string s) { return s; }
inline std::string messageArg(std::string_view s) { return std::string(s); }
inline std::string messageArg(const char* s) { return s; }
inline std::string messageArg(const Message& m) { return m.text(); }
template <typename N, typename = std::enable_if_t<std::is_integral_v<N>>>
std::string messageArg(N n) { return std::to_string(n); }
}  // namespace detail

// msg(Msg::CannotRead, file, why): a message with its arguments; numbers are written in digits,
// a message given as an argument is worded in the program's language.
template <typename... A>
Message msg(Msg id, A&&... args) {
  return Message{id, {detail::messageArg(std::forward<A>(args))...}};
}

// The text of msg(id, args...) in the program's language, UTF-8.
template <typename... A>
std::string say(Msg id, A&&... args) {
  return msg(id, std::forward<A>(args)...).text();
}

// The text of `id` in the program's language as GBK, for the channels that still carry GBK, with
// arguments that already are GBK (a character of a font library text stays byte for byte).
std::string sayGbk(Msg id, const std::vector<std::string>& gbkArgs = {});

// {n} filled from `args` (n from 1); a placeholder without its argument is left out.
std::string fillPlaceholders(std::string_view pattern, const std::vector<std::string>& args);
// The placeholders a template uses, ascending and without repeats ({2}{1}{2} -> 1, 2).
std::vector<int> placeholdersOf(std::string_view pattern);

// A reason that another part or a library gave, to stand in a sentence of `language`: as it is
// when it reads in that language, else set apart in quotes (“…” in Chinese, "…" in English), so
// that no sentence runs on in the other language.
std::string reasonIn(std::string_view reason, Language language);
inline std::string reasonIn(std::string_view reason) { return reasonIn(reason, currentLanguage()); }

// What went wrong in the system call (errno value) as a message: the program's own words for the
// usual ones, the C library's text for the rest.
Message systemError(int err);

}  // namespace mq
