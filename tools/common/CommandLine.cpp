#include "tools/common/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

namespace mq::tools {
namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto end = text.find(sep, start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The option's own name, without dashes: its first long name, else its short one.
std::string plainName(const CLI::Option* opt) {
  if (!opt->get_lnames().empty()) return opt->get_lnames().front();
  if (!opt->get_snames().empty()) return opt->get_snames().front();
  return opt->get_name();
}

// "24.000000" as "24", "0.500000" as "0.5".
std::string trimmedNumber(std::string n) {
  if (n.find('.') == std::string::npos) return n;
  while (!n.empty() && n.back() == '0') n.pop_back();
  if (!n.empty() && n.back() == '.') n.pop_back();
  return n;
}

bool isNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text.front()));
}

bool isWholeNumber(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtoll(text.c_str(), &end, 10);
  return end == text.c_str() + text.size() && !std::isspace(static_cast<unsigned char>(text.front()));
}

// A number that does not convert: "not a number: abc", or "not a whole number: 1.5" for an
// option that takes whole numbers.
std::string notANumber(const std::string& value, bool whole) {
  if (!isNumber(value)) return "not a number: " + value;
  return whole ? "not a whole number: " + value : value + " is not a number the option takes";
}

// The subcommand the command line went into last: the one a usage error is about.
const CLI::App* deepestParsed(const CLI::App& app) {
  const CLI::App* at = &app;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const CLI::App* sub : at->get_subcommands([](const CLI::App* s) { return s->parsed(); })) {
      at = sub;
      deeper = true;
      break;
    }
  }
  return at;
}

std::vector<std::string> subcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands({}))
    if (!sub->get_name().empty()) names.push_back(sub->get_name());
  return names;
}

std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
    if (opt->get_group().empty()) continue;  // hidden
    for (const auto& l : opt->get_lnames()) names.push_back("--" + l);
    for (const auto& s : opt->get_snames()) names.push_back("-" + s);
  }
  return names;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The words of the leftover argument `word` of `at`: an option it does not have, a subcommand it
// does not have, or one argument too many.
std::string leftoverText(const CLI::App& at, const std::string& word) {
  if (word.size() > 1 && word[0] == '-') {
    const std::string name = word.substr(0, word.find('='));
    std::string text = "unknown option: " + name;
    const std::string near = nearestWord(name, optionNames(at));
    if (!near.empty() && editDistance(name, near) <= std::max<std::size_t>(2, name.size() / 3))
      text += "; did you mean " + near + "?";
    return text;
  }
  const auto subs = subcommandNames(at);
  if (!subs.empty() && at.get_subcommands([](const CLI::App* s) { return s->parsed(); }).empty())
    return "\"" + word + "\" is not a subcommand; the nearest is \"" + nearestWord(word, subs) + "\"";
  return "one argument too many: \"" + word + "\"";
}

std::string commandPath(const CLI::App* at, const std::string& program) {
  std::string path;
  for (; at && at->get_parent(); at = at->get_parent()) path = " " + at->get_name() + path;
  return program + path;
}

void useWordsEverywhere(CLI::App& app, const std::shared_ptr<WordsFormatter>& f) {
  app.formatter(f);
  for (CLI::App* sub : app.get_subcommands({})) useWordsEverywhere(*sub, f);
}

// The bash word list of the options of `app`, and of those that take a value.
void optionWords(const CLI::App& app, std::string& all, std::string& valued) {
  for (const CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->nonpositional(); })) {
    if (opt->get_group().empty()) continue;
    for (const std::string& n : opt->get_lnames()) {
      all += " --" + n;
      if (opt->get_type_size() != 0) valued += " --" + n;
    }
    for (const std::string& n : opt->get_snames()) {
      all += " -" + n;
      if (opt->get_type_size() != 0) valued += " -" + n;
    }
  }
}

// The shell's `case` arms: one per subcommand path ("", " pool", " pool import") setting the
// words of that level, and the paths a word leads into. bash keeps the words in strings, zsh in
// arrays.
void completionCases(const CLI::App& app, const std::string& path, bool zsh, std::string& paths, std::string& cases) {
  std::string all, valued, subs;
  optionWords(app, all, valued);
  for (const std::string& s : subcommandNames(app)) subs += " " + s;
  auto words = [zsh](const std::string& list) {
    const std::string w = list.substr(list.empty() ? 0 : 1);
    return zsh ? "(" + w + ")" : "\"" + w + "\"";
  };
  cases += "    \"" + path + "\") opts=" + words(all) + " valued=" + words(valued) + " subs=" + words(subs) + " ;;\n";
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name().empty()) continue;
    const std::string next = path + " " + sub->get_name();
    paths += "      \"" + next + "\") path=$next ;;\n";
    completionCases(*sub, next, zsh, paths, cases);
  }
}

}  // namespace

std::string WordsFormatter::make_option_opts(const CLI::Option* opt) const {
  if (opt->get_positional()) return {};  // its name says what it is
  if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
  if (opt->get_type_size() == 0 || opt->get_type_name().empty()) return {};
  std::string type = split(opt->get_type_name(), ':').front();
  std::string value;
  if (type == "INT" || type == "UINT") value = "N";
  else if (type == "FLOAT" || type == "NUMBER") value = "NUMBER";
  else if (type == "TEXT") {
    // What the value is, where the option's name does not say it: a file, a folder, a name.
    static const std::pair<const char*, const char*> kinds[] = {
        {"output", "FILE"}, {"journal", "FILE"}, {"log", "FILE"},      {"document", "FILE.hd"}, {"save", "FOLDER"},
        {"store", "URL"},   {"station", "NAME"}, {"face", "NAME"},     {"sheet", "NAME"},       {"pool", "NAME"},
        {"since", "TIME"},  {"chinese", "CHARACTERS"}, {"readings", "LIST"}, {"ports", "LIST"},       {"tcp-address", "ADDRESS"}};
    const std::string name = plainName(opt);
    for (const auto& [option, what] : kinds)
      if (name == option) value = what;
    if (value.empty()) {
      value = name;
      for (char& c : value) c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  } else {
    value = type;
  }
  std::string out = " " + value;
  if (!opt->get_default_str().empty()) out += " (default " + opt->get_default_str() + ")";
  if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
  return out;
}

std::string WordsFormatter::make_option_desc(const CLI::Option* opt) const {
  std::string desc = opt->get_description();
  static const std::regex range(R"((?:[A-Z]+ )?in \[(.+) - (.+)\])");
  const auto parts = split(opt->get_type_name(), ':');
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(parts[i], m, range)) continue;
    const std::string low = trimmedNumber(m[1]), high = trimmedNumber(m[2]);
    const bool endless = high == "2147483647" || high == "9223372036854775807" || high == "4294967295";
    if (endless) desc += " (" + low + " or more)";
    else if (desc.find(low) == std::string::npos || desc.find(high) == std::string::npos)
      desc += " (" + low + " to " + high + ")";
  }
  if (opt->get_required() && opt->nonpositional()) desc += " (required)";
  return desc;
}

void setUpCommandLine(CLI::App& app, const std::string& program, const std::string& exitStatus) {
  auto words = std::make_shared<WordsFormatter>();
  words->label("REQUIRED", "");
  useWordsEverywhere(app, words);
  auto* shell = app.add_option_function<std::string>(
      "--completion",
      [&app, program](const std::string& which) {
        if (which != "bash" && which != "zsh")
          throw CLI::ValidationError("--completion", "bash or zsh, not " + which);
        std::fputs((which == "bash" ? bashCompletion(app, program) : zshCompletion(app, program)).c_str(), stdout);
        throw CLI::Success();
      },
      "print the completion script of the shell (bash or zsh)");
  shell->group("");  // for the package, not for people
  std::string footer = app.get_footer();
  if (!footer.empty()) footer += "\n\n";
  footer += "\"--\" ends the options: every word after it is an argument, even one that begins with \"-\".\n" +
            exitStatus;
  app.footer(footer);
}

std::string nearestWord(const std::string& word, const std::vector<std::string>& words) {
  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& w : words) {
    const std::size_t d = editDistance(word, w);
    if (best.empty() || d < bestDistance) {
      best = w;
      bestDistance = d;
    }
  }
  return best;
}

std::string usageText(const CLI::App& app, const CLI::ParseError& e) {
  const CLI::App* at = deepestParsed(app);
  const std::string what = e.what();
  const std::vector<std::string> left = app.remaining(true);
  std::smatch m;
  // A word that is no option or subcommand explains a missing subcommand or value better than
  // the missing thing does.
  if (dynamic_cast<const CLI::ExtrasError*>(&e) || (dynamic_cast<const CLI::RequiredError*>(&e) && !left.empty())) {
    if (!left.empty()) return leftoverText(*at, left.front());
  }
  if (dynamic_cast<const CLI::ValidationError*>(&e)) {
    static const std::regex outOfRange(R"(^(\S+): Value (.*) not in range (\S+) to (\S+)$)");
    if (std::regex_match(what, m, outOfRange)) {
      const std::string name = m[1], value = m[2], low = m[3], high = m[4];
      const bool whole = low.find('.') == std::string::npos;
      if (!(whole ? isWholeNumber(value) : isNumber(value))) return name + ": " + notANumber(value, whole);
      return name + ": " + value + " is outside " + trimmedNumber(low) + " to " + trimmedNumber(high);
    }
    return what;
  }
  if (dynamic_cast<const CLI::ConversionError*>(&e)) {
    static const std::regex convert(R"(^Could not convert: (\S+) = (.*)$)");
    if (std::regex_match(what, m, convert)) {
      const std::string name = m[1], value = m[2];
      const CLI::Option* opt = at->get_option_no_throw(name);
      const std::string type = opt ? split(opt->get_type_name(), ':').front() : "";
      return name + ": " + notANumber(value, type == "INT" || type == "UINT");
    }
    return what;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    if (what.rfind("A subcommand is required", 0) == 0 || what.find("subcommand") != std::string::npos) {
      std::string names;
      for (const auto& s : subcommandNames(*at)) names += (names.empty() ? "" : ", ") + s;
      return "a subcommand is needed: " + names;
    }
    static const std::regex missing(R"(^(\S+) is required$)");
    if (std::regex_match(what, m, missing)) {
      const CLI::Option* opt = at->get_option_no_throw(m[1]);
      std::string text = "missing " + std::string(m[1]);
      if (opt && !opt->get_description().empty()) text += " (" + opt->get_description() + ")";
      return text;
    }
    return what;
  }
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    static const std::regex noValue(R"(^(\S+): \d+ required \S+ missing$)");
    if (std::regex_match(what, m, noValue)) return std::string(m[1]) + " needs a value";
    return what;
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
    static const std::regex excludes(R"(^(\S+) excludes (\S+)$)");
    if (std::regex_match(what, m, excludes)) return std::string(m[1]) + " and " + std::string(m[2]) + " do not go together";
  }
  return what;
}

std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv, const std::string& program) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version, --completion
    return app.exit(e);
  } catch (const CLI::RuntimeError& e) {  // a command that failed, with its own message
    if (*e.what()) std::fprintf(stderr, "%s\n", e.what());
    // A value the command does not take is a usage error too, and pointed at the help.
    if (e.get_exit_code() == kExitUsage)
      std::fprintf(stderr, "Run \"%s --help\" for the options.\n", commandPath(deepestParsed(app), program).c_str());
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), usageText(app, e).c_str());
    std::fprintf(stderr, "Run \"%s --help\" for the options.\n", commandPath(deepestParsed(app), program).c_str());
    return kExitUsage;
  }
  return std::nullopt;
}

int runCommandLine(CLI::App& app, int argc, char** argv, const std::string& program) {
  return parseCommandLine(app, argc, argv, program).value_or(kExitDone);
}

std::string bashCompletion(const CLI::App& app, const std::string& program) {
  std::string paths, cases;
  completionCases(app, "", false, paths, cases);
  std::string fn = "_" + program;
  std::replace(fn.begin(), fn.end(), '-', '_');
  std::ostringstream out;
  out << "# bash completion of " << program << ", made from its own options (" << program
      << " --completion bash)\n"
      << fn << "() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} path= next i\n"
      << "  local opts= valued= subs=\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    [[ ${COMP_WORDS[i]} == -- ]] && { COMPREPLY=($(compgen -f -- \"$cur\")); return; }\n"
      << "    next=\"$path ${COMP_WORDS[i]}\"\n"
      << "    case $next in\n"
      << paths << "    esac\n"
      << "  done\n"
      << "  case $path in\n"
      << cases << "  esac\n"
      << "  if [[ \" $valued \" == *\" $prev \"* ]]; then COMPREPLY=($(compgen -f -- \"$cur\")); return; fi\n"
      << "  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\")); return; fi\n"
      << "  if [[ -n $subs ]]; then COMPREPLY=($(compgen -W \"$subs\" -- \"$cur\")); return; fi\n"
      << "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      << "}\n"
      << "complete -o filenames -o bashdefault -F " << fn << " " << program << "\n";
  return out.str();
}

std::string zshCompletion(const CLI::App& app, const std::string& program) {
  std::string paths, cases;
  completionCases(app, "", true, paths, cases);
  // The paths' arms set the level reached.
  std::string arms;
  for (std::size_t at = 0, end; (end = paths.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = paths.substr(at, end - at);
    const auto set = line.find("path=$next");
    if (set != std::string::npos) line.replace(set, 10, "at=$next");
    arms += line + "\n";
  }
  std::string fn = "_" + program;
  std::replace(fn.begin(), fn.end(), '-', '_');
  std::ostringstream out;
  out << "#compdef " << program << "\n"
      << "# zsh completion of " << program << ", made from its own options (" << program << " --completion zsh)\n"
      << fn << "() {\n"
      << "  local at= next i  # not `path`, which zsh ties to PATH\n"
      << "  local -a opts valued subs\n"
      << "  for ((i = 2; i < CURRENT; i++)); do\n"
      << "    [[ ${words[i]} == -- ]] && { _files; return; }\n"
      << "    next=\"$at ${words[i]}\"\n"
      << "    case $next in\n"
      << arms << "    esac\n"
      << "  done\n"
      << "  case $at in\n"
      << cases << "  esac\n"
      << "  if (( ${valued[(Ie)${words[CURRENT-1]}]} )); then _files; return; fi\n"
      << "  if [[ ${words[CURRENT]} == -* ]]; then compadd -- $opts; return; fi\n"
      << "  if (( $#subs )); then compadd -- $subs; return; fi\n"
      << "  _files\n"
      << "}\n"
      << fn << " \"$@\"\n";
  return out.str();
}

}  // namespace mq::tools
