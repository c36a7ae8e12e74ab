/*
 * Turns a table of option specs into the string and arrays getopt_long needs, runs it, and maps
 * its answers back to table indexes. ValueOf and IndexOf are the two directions of that mapping.
 * ParseOptions stops at the first error and returns what it had collected by then. getopt_long
 * works on process-wide variables, so two parses must not run at the same time.
 */
#include "platform/options.h"

#include <getopt.h>

#include <algorithm>

namespace plat {
namespace {

// getopt_long gives long-only options this value plus their table index.
constexpr int kLongOnlyBase = 0x100;

// The cast keeps short names below 0x100, clear of the long-only range: a long-only option at
// index 3 gets 0x103.
int ValueOf(const OptionSpec& option, size_t index) {
  return option.shortName ? static_cast<unsigned char>(option.shortName)
                          : kLongOnlyBase + static_cast<int>(index);
}

// The table index of a value getopt_long returned, or -1.
int IndexOf(std::span<const OptionSpec> table, int value) {
  for (size_t i = 0; i < table.size(); ++i)
    if (ValueOf(table[i], i) == value) return static_cast<int>(i);
  return -1;
}

std::string Spelled(const OptionSpec& option) {
  return option.longName ? std::string("--") + option.longName : std::string("-") + option.shortName;
}

}  // namespace

bool ParsedOptions::Has(size_t index) const {
  return std::any_of(options.begin(), options.end(), [&](const OptionUse& u) { return u.index == index; });
}

ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const OptionSpec> table) {
  std::string shortOpts = ":";  // ':' reports a missing value apart from an unknown option
  std::vector<option> longOpts;
  for (size_t i = 0; i < table.size(); ++i) {
    const OptionSpec& s = table[i];
    const int hasArg = s.valueName ? required_argument : no_argument;
    if (s.shortName) {
      shortOpts.push_back(s.shortName);
      if (s.valueName) shortOpts.push_back(':');
    }
    // With a null flag pointer getopt_long returns the last field, so the long and short forms of
    // an option give the same value.
    if (s.longName) longOpts.push_back(option{s.longName, hasArg, nullptr, ValueOf(s, i)});
  }
  longOpts.push_back(option{nullptr, 0, nullptr, 0});

  // getopt_long permutes argv: it needs its own modifiable copy.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  // Scanning starts at argv[1], so a placeholder fills the slot of the program name.
  storage.emplace_back("program");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into storage, which must not grow from here on.
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  ParsedOptions r;
  optind = 0;  // glibc: start afresh, also after an earlier parse in this process
  opterr = 0;  // the caller words the messages
  for (;;) {
    int longIndex = -1;
    const int c = getopt_long(argc, argv.data(), shortOpts.c_str(), longOpts.data(), &longIndex);
    if (c == -1) break;
    if (c == ':' || c == '?') {
      // optopt holds the value of the option at fault, or 0 for an unknown long one, which matches
      // no table entry. A known option under '?' is a long one given a value it does not take, as
      // in --help=x.
      const int known = IndexOf(table, optopt);
      if (c == ':' && known >= 0) {
        r.error = "option " + Spelled(table[static_cast<size_t>(known)]) + " needs a value";
      } else if (known >= 0) {
        r.error = "option " + Spelled(table[static_cast<size_t>(known)]) + " takes no value";
      } else {
        r.unknownOption = true;
        r.error = "unknown option " + (optopt > 0 && optopt < kLongOnlyBase
                                           ? std::string("-") + static_cast<char>(optopt)
                                           : std::string(argv[static_cast<size_t>(optind - 1)]));
      }
      return r;
    }
    const int index = IndexOf(table, c);
    if (index < 0) continue;  // cannot happen: getopt_long returns only table values
    r.options.push_back(OptionUse{static_cast<size_t>(index), optarg ? optarg : ""});
  }
  for (int i = optind; i < argc; ++i) {
    std::string operand = argv[static_cast<size_t>(i)];
    // "-" alone, and anything behind "--", would otherwise pass as an action.
    if (!operand.empty() && operand[0] == '-') {
      r.unknownOption = true;
      r.error = "unknown option " + operand;
      return r;
    }
    r.operands.push_back(std::move(operand));
  }
  return r;
}

std::string OptionHelp(std::span<const OptionSpec> table) {
  std::vector<std::string> heads;
  size_t width = 0;
  for (const OptionSpec& s : table) {
    // Four blanks take the place of "-x, ", so long names line up with or without a short one.
    std::string head = s.shortName ? std::string("-") + s.shortName + (s.longName ? ", " : "") : "    ";
    if (s.longName) head += std::string("--") + s.longName;
    if (s.valueName) head += std::string(" ") + s.valueName;
    width = std::max(width, head.size());
    heads.push_back(std::move(head));
  }
  std::string text;
  // The padding needs the widest head, hence a second pass: with width 12, a head of 10 gets 4
  // blanks.
  for (size_t i = 0; i < table.size(); ++i)
    text += "  " + heads[i] + std::string(width - heads[i].size() + 2, ' ') + table[i].help + "\n";
  return text;
}

}  // namespace plat
