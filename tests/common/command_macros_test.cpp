/*
 * Checks how a raw command line with ~ macros becomes a shell line. File values are not pasted
 * into the text: the line gets references to environment variables, quoted to suit the quotes
 * around them, and the values travel beside it in env. Only the text answered for ~i goes in as
 * typed, so it can change the quoting of what follows. A line that cannot be built is reported
 * through refusal and comes back empty.
 */
#include "common/command_macros.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

const CommandMacroValues kValues{"/srv/area", "NAME", "ZIP"};

// Fits only lines that must succeed and hold no ~i, since it passes no callback to ask for a
// parameter.
std::string Expand(std::string_view raw, const CommandMacroValues& v = kValues) {
  ExpandedCommand c = ExpandCommandLine(raw, v, nullptr);
  EXPECT_EQ(c.refusal, MacroRefusal::None) << raw;
  return c.line;
}

// A shell expands nothing inside single quotes, so for '~f' the quotes are closed, a double-quoted
// reference is put in, and they are opened again. Pairs of tildes are taken from the left: "~~~f"
// is a literal tilde followed by the macro ~f. Unknown and upper-case macros stay as they are.
TEST(CommandMacros, ReferencesQuotedForTheirPlaceAndLiteralTildes) {
  struct Case {
    const char* raw;
    const char* line;
  } cases[] = {
      // DOS form: "\" after ~p and between macros separates paths.
      {"list ~p\\~f.~e", R"(list "${DUV_PATH}"/"${DUV_NAME}"."${DUV_EXT}")"},
      {"unzip ~p\\FILE_ID.DIZ", R"(unzip "${DUV_PATH}"/FILE_ID.DIZ)"},
      {R"(cat "~p/~f.~e")", R"(cat "${DUV_PATH}/${DUV_NAME}.${DUV_EXT}")"},
      {R"(cat '~f')", R"(cat ''"${DUV_NAME}"'')"},
      {R"(x "a'~f'b")", R"(x "a'${DUV_NAME}'b")"},  // single quotes inside double ones are text
      {R"(echo \'~f)", R"(echo \'"${DUV_NAME}")"},  // an escaped quote opens nothing
      {"~~p", "~p"},
      {"a ~X ~P b", "a ~X ~P b"},
      {"end~", "end~"},
      {"~~~f", R"(~"${DUV_NAME}")"},
      {"x ~* ~! y", "x   y"},
      {R"(printf '%s' \$HOME)", R"(printf '%s' \$HOME)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.raw), c.line) << c.raw;
}

// The raw search ignores the pairing of tildes: in "x ~~*" the second tilde and the star count as
// a pause request.
TEST(CommandMacros, PauseAndRescanAreFoundInTheRawLine) {
  struct Case {
    const char* raw;
    bool pause, rescan;
  } cases[] = {
      {"view ~f", false, false},
      {"view ~* ~!", true, true},
      {"x ~~*", true, false},
      {"x~!", false, true},
  };
  for (const Case& c : cases) {
    ExpandedCommand e = ExpandCommandLine(c.raw, kValues, nullptr);
    EXPECT_EQ(e.pause, c.pause) << c.raw;
    EXPECT_EQ(e.rescan, c.rescan) << c.raw;
  }
}

// Only the dot directly before ~e goes, and only when the extension is empty. Otherwise the name
// would end in a stray dot.
TEST(CommandMacros, EmptyExtensionTakesItsDotAlong) {
  CommandMacroValues v{"/a", "README", ""};
  EXPECT_EQ(Expand("less ~p\\~f.~e", v), R"(less "${DUV_PATH}"/"${DUV_NAME}")");
  EXPECT_EQ(Expand("x ~f.~e", kValues), R"(x "${DUV_NAME}"."${DUV_EXT}")");
}

// All three variables are set, in this order, even for a line that uses no macro.
TEST(CommandMacros, ValuesTravelInTheEnvironment) {
  ExpandedCommand e = ExpandCommandLine("x", {"/p", "N", "E"}, nullptr);
  ASSERT_EQ(e.env.size(), 3u);
  EXPECT_EQ(e.env[0], (std::pair<std::string, std::string>{"DUV_PATH", "/p"}));
  EXPECT_EQ(e.env[1], (std::pair<std::string, std::string>{"DUV_NAME", "N"}));
  EXPECT_EQ(e.env[2], (std::pair<std::string, std::string>{"DUV_EXT", "E"}));
}

// The callback runs once for each ~i, from left to right. An empty optional inserts nothing and
// the line is still accepted, hence "[]".
TEST(CommandMacros, ParameterIsInsertedAsTypedAndEscSkipsIt) {
  std::deque<std::optional<std::string>> answers{std::string("-v 'a b'"), std::nullopt};
  int asked = 0;
  auto ask = [&]() {
    ++asked;
    auto a = answers.front();
    answers.pop_front();
    return a;
  };
  ExpandedCommand e = ExpandCommandLine("scan ~i ~f [~i]", kValues, ask);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(e.refusal, MacroRefusal::None);
  EXPECT_EQ(e.line, R"(scan -v 'a b' "${DUV_NAME}" [])");
}

// The typed quote opens a quoted stretch, so ~f gets no quotes of its own and the last quote of
// the raw line closes it.
TEST(CommandMacros, QuotesTypedForTheParameterCountForWhatFollows) {
  auto ask = [] { return std::optional<std::string>("\""); };
  EXPECT_EQ(ExpandCommandLine("x ~i~f\"", kValues, ask).line, R"(x "${DUV_NAME}")");
}

// Quotes do not hide a leading dash from the command, but "./" in front does. A typed trailing
// backslash would escape the quote placed before the next reference. The limit counts values, not
// references: "echo " is 5 characters, so 250 more make 255 and pass, while 251 are refused, even
// when they come from ~p.
TEST(CommandMacros, RefusesWhatCannotBePassedSafely) {
  auto typed = [](std::string t) { return [t] { return std::optional<std::string>(t); }; };
  struct Case {
    const char* raw;
    CommandMacroValues values;
    AskParameter ask;
    MacroRefusal refusal;
  } cases[] = {
      {"rm ~f.~e", {"/a", "-rf", "ZIP"}, nullptr, MacroRefusal::DashFirst},
      {"rm \"~f.~e\"", {"/a", "-rf", "ZIP"}, nullptr, MacroRefusal::DashFirst},
      {"rm ./~f.~e", {"/a", "-rf", "ZIP"}, nullptr, MacroRefusal::None},
      {"x ~i~f", kValues, typed("a\\"), MacroRefusal::Unplaceable},
      {"x ~f", {"/a", std::string("A\0B", 3), "Z"}, nullptr, MacroRefusal::NulInValue},
      {"echo ~i", kValues, typed(std::string(250, 'a')), MacroRefusal::None},  // 255 exactly
      {"echo ~i", kValues, typed(std::string(251, 'a')), MacroRefusal::TooLong},
      {"echo ~p", {std::string(251, 'p'), "N", "E"}, nullptr, MacroRefusal::TooLong},
  };
  for (const Case& c : cases) {
    ExpandedCommand e = ExpandCommandLine(c.raw, c.values, c.ask);
    EXPECT_EQ(e.refusal, c.refusal) << c.raw;
    if (c.refusal != MacroRefusal::None) {
      EXPECT_EQ(e.line, "") << "a refused line must not run";
    }
  }
}

}  // namespace
