// The option parser of the three programs: options anywhere among the
// operands, both value forms, and every way a command line can be wrong.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/options.h"

namespace {

enum { kHelp, kDir, kList, kNode };
constexpr std::array<plat::OptionSpec, 4> kTable = {{
    {"help", 'h', nullptr, "print this help"},
    {"dir", 'd', "DIR", "the directory"},
    {"list", 0, nullptr, "list it"},
    {"node", 0, "N", "the node"},
}};

// The parse written as one line: options as index=value, operands in [].
std::string Spelled(const plat::ParsedOptions& p) {
  if (!p.error.empty()) return (p.unknownOption ? "unknown: " : "bad: ") + p.error;
  std::string s;
  for (const plat::OptionUse& u : p.options) s += std::to_string(u.index) + "=" + u.value + " ";
  for (const std::string& o : p.operands) s += "[" + o + "]";
  return s;
}

TEST(ParseOptions, OptionsOperandsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* parsed;
  };
  const Case cases[] = {
      {{}, ""},
      {{"A", "X"}, "[A][X]"},
      {{"A", "--list", "X"}, "2= [A][X]"},  // options may follow the operands
      {{"--dir", "/srv", "-d/tmp", "--dir=C:\\DUV", "-d", "x"}, "1=/srv 1=/tmp 1=C:\\DUV 1=x "},
      {{"-h", "--node", "3", "--list"}, "0= 3=3 2= "},
      {{"--he"}, "0= "},           // an unambiguous prefix is the option
      {{"--dir", "-x"}, "1=-x "},  // a value may start with "-"
      {{"--bogus"}, "unknown: unknown option --bogus"},
      {{"A", "--bogus=1"}, "unknown: unknown option --bogus=1"},
      {{"-x"}, "unknown: unknown option -x"},
      {{"-hx"}, "unknown: unknown option -x"},
      {{"-"}, "unknown: unknown option -"},
      {{"--", "-M"}, "unknown: unknown option -M"},
      {{"--dir"}, "bad: option --dir needs a value"},
      {{"A", "-d"}, "bad: option --dir needs a value"},
      {{"--node"}, "bad: option --node needs a value"},
      {{"--list=1"}, "bad: option --list takes no value"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // Each parse starts afresh, whatever the one before it left behind.
    EXPECT_EQ(Spelled(plat::ParseOptions(c.args, kTable)), c.parsed) << line;
  }
}

TEST(ParseOptions, HasAndTheHelpColumns) {
  const plat::ParsedOptions p = plat::ParseOptions({"--list", "M"}, kTable);
  EXPECT_TRUE(p.Has(kList));
  EXPECT_FALSE(p.Has(kHelp));
  EXPECT_EQ(plat::OptionHelp(kTable),
            "  -h, --help     print this help\n"
            "  -d, --dir DIR  the directory\n"
            "      --list     list it\n"
            "      --node N   the node\n");
}

}  // namespace
