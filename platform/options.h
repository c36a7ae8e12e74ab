// Command-line options, parsed with getopt_long from a table. Each program
// lists its options once; its usage text is built from the same table.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace plat {

struct OptionSpec {
  const char* longName;   // without the leading "--"
  char shortName;         // 0: long form only
  const char* valueName;  // nullptr: takes no value; else its name in the help ("DIR")
  const char* help;       // one line of the help text
};

struct OptionUse {
  size_t index = 0;  // into the table
  std::string value;
};

struct ParsedOptions {
  std::vector<OptionUse> options;     // in command-line order
  std::vector<std::string> operands;  // the other arguments, in order
  // Empty, or what is wrong: an argument that starts with "-" and is no
  // option of the table (wherever it stands), a missing value, a value given
  // to an option that takes none.
  std::string error;
  bool unknownOption = false;  // the error is an option not in the table

  bool Has(size_t index) const;
};

ParsedOptions ParseOptions(const std::vector<std::string>& args, std::span<const OptionSpec> table);

// The table as help lines: "  -h, --help         print this help and exit".
std::string OptionHelp(std::span<const OptionSpec> table);

}  // namespace plat
