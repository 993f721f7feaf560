#pragma once
// Texts the windows show, in the windows' language. The engine's code keeps each one in Chinese
// (the program's source language) and marks it with its context; the windows install the
// translator, so the text comes back in English when they speak English. Without a translator
// (the command line, the tests of the engine) every text stays as written.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace mq {

// Turns a marked text (context, UTF-8 Chinese source) into the windows' language, UTF-8; an
// empty answer keeps the source.
using UiTranslator = std::function<std::string(const char* context, const char* source)>;
void setUiTranslator(UiTranslator translator);

// The marked text in the windows' language, UTF-8. The translation tools collect every call
// (its two literals) into translations/marquill_en.ts.
std::string uiText(const char* context, const char* source);
// The same as GBK bytes, for the model's texts and the Ui's messages.
std::string uiGbk(const char* context, const char* source);

// Marks a text kept in a table for a later uiText(context, text): returns it as it is.
constexpr const char* uiNoop(const char* context, const char* source) { return (void)context, source; }

// `pattern` with %1..%9 replaced by the arguments in one pass (an argument's own "%1" stays).
// Works on UTF-8 and on GBK alike: neither has '%' or a digit inside a character.
std::string withArgs(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace mq
