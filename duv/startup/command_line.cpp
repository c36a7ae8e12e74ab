/*
 * Turns the arguments into a DuvCommandLine by way of one table, kOptions, which serves the
 * parser, the help text and the handling of each option. ParseDuvCommandLine applies the options
 * in the order the parser gives them and then rejects combinations that do not go together. A
 * failure is not thrown but stored as Run::Error with its text. AnswerWithoutBoard afterwards
 * prints help, version or that error, and returns nullopt for the runs that need the board.
 */
#include "duv/startup/command_line.h"

#include <array>
#include <charconv>

#include "common/version.h"
#include "platform/options.h"

namespace {

// One row per option: how it is spelled and what it does to the command line.
// apply gives an error text, or an empty one when the value is good.
HtmlSiteOptions& Site(DuvCommandLine& l) {
  // Created by whichever site option comes first, so the three may stand in any order. That a
  // directory was given too is checked after all options are applied.
  if (!l.site) l.site.emplace();
  return *l.site;
}

struct DuvOption {
  plat::OptionSpec option;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  std::string (*apply)(DuvCommandLine& line, const std::string& value);
};

// The parser reports an option by its index in Specs(), which copies this table in order; the same
// index then finds the row here.
const std::array kOptions = {
    DuvOption{{"check", 0, nullptr, "check the board: variables, files, areas; change nothing"},
              [](DuvCommandLine& l, const std::string&) {
                // Replaces only the default, so a --help or --version given earlier stays in
                // force.
                if (l.run == DuvCommandLine::Run::Board) l.run = DuvCommandLine::Run::Check;
                return std::string();
              }},
    DuvOption{{"help", 'h', nullptr, "print this help and exit"},
              [](DuvCommandLine& l, const std::string&) {
                l.run = DuvCommandLine::Run::Help;  // wins over every other option
                return std::string();
              }},
    DuvOption{{"version", 0, nullptr, "print the name and version and exit"},
              [](DuvCommandLine& l, const std::string&) {
                if (l.run != DuvCommandLine::Run::Help) l.run = DuvCommandLine::Run::Version;  // over --check
                return std::string();
              }},
    DuvOption{{"html-site", 0, "DIR", "write the board's web site into DIR (host or DOS path)"},
              [](DuvCommandLine& l, const std::string& v) {
                // Refusing an empty directory here lets the later check read an empty dir as
                // "--html-site was not given".
                if (v.empty()) return std::string("--html-site needs a directory");
                Site(l).dir = v;
                return std::string();
              }},
    DuvOption{{"base-url", 0, "URL", "prefix of the file links of the web site"},
              [](DuvCommandLine& l, const std::string& v) {
                Site(l).baseUrl = v;
                return std::string();
              }},
    DuvOption{{"max-level", 0, "N", "publish the areas of level N and below (default 0)"},
              [](DuvCommandLine& l, const std::string& v) {
                int n = -1;
                const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                // The whole value must be a number in range: "10x" stops before its end, an empty
                // value gives an error code, -5 is negative and 70000 is too large.
                if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || n < 0 || n > 65535)
                  return "--max-level needs a level from 0 to 65535, not '" + v + "'";
                Site(l).maxLevel = n;
                return std::string();
              }},
};

std::vector<plat::OptionSpec> Specs() {
  std::vector<plat::OptionSpec> specs;
  for (const DuvOption& o : kOptions) specs.push_back(o.option);
  return specs;
}

constexpr const char* kSynopsis =
    "Usage: duv [ACTION [TAG]]\n"
    "       duv --check\n"
    "       duv --html-site DIR [--base-url URL] [--max-level N]\n"
    "       duv --help | --version\n";

std::string HelpText() {
  return std::string(kSynopsis) +
         "\n"
         "Manages the file areas of a ProBoard board. Without an action, the main menu.\n"
         "\n"
         "Actions (only the first letter counts, in either case):\n"
         "  E  Edit areas            M  Compile Missing list\n"
         "  A  Compile AllFiles      O  Compile Orphan list\n"
         "  N  Compile NewFiles      U  Update filebase\n"
         "  F  Compile FREQList\n"
         "TAG is the tag of the list to be created, required for A, N and F.\n"
         "\n"
         "Options:\n" +
         plat::OptionHelp(Specs()) +
         "\n"
         "The board: PROBOARD is ProBoard's system directory (a DOS path such as C:\\PB),\n"
         "DUV_DRIVE_C the host directory of drive C: (and so on for each letter),\n"
         "DUV_HOME the directory that holds DUV.CFG. See duv(1).\n";
}

}  // namespace

DuvCommandLine ParseDuvCommandLine(const std::vector<std::string>& args) {
  DuvCommandLine line;
  const std::vector<plat::OptionSpec> specs = Specs();
  const plat::ParsedOptions parsed = plat::ParseOptions(args, specs);
  // A parser error returns before any option is applied.
  if (!parsed.error.empty()) {
    line.run = DuvCommandLine::Run::Error;
    line.error = parsed.error;
    return line;
  }
  for (const plat::OptionUse& use : parsed.options) {
    const std::string error = kOptions[use.index].apply(line, use.value);
    // The first bad value ends the parse and overrides what came before, so --help followed by
    // --max-level x is an error and not the help text.
    if (!error.empty()) {
      line.run = DuvCommandLine::Run::Error;
      line.error = error;
      return line;
    }
  }
  line.params = parsed.operands;
  // Tested only when Check is the run that won; with --help or --version, extra operands or site
  // options are let through.
  if (line.run == DuvCommandLine::Run::Check && (!line.params.empty() || line.site)) {
    line.run = DuvCommandLine::Run::Error;
    line.error = "--check goes alone, without an action or --html-site";
    return line;
  }
  if (line.site && line.run == DuvCommandLine::Run::Board) {
    // The site exists but has no directory, so only --base-url or --max-level was given.
    if (line.site->dir.empty()) line.error = "--base-url and --max-level go with --html-site DIR";
    else if (!line.params.empty()) line.error = "--html-site takes no action letter";
    if (!line.error.empty()) line.run = DuvCommandLine::Run::Error;
  }
  return line;
}

// Help and version go to out with code 0, a bad command line to err with kExitUsage. For Board and
// Check nothing is written, and the caller goes on.
std::optional<int> AnswerWithoutBoard(const DuvCommandLine& line, std::ostream& out, std::ostream& err) {
  switch (line.run) {
    case DuvCommandLine::Run::Help: out << HelpText() << std::flush; return 0;
    case DuvCommandLine::Run::Version: out << "duv " << kDuvVersion << "\n" << std::flush; return 0;
    case DuvCommandLine::Run::Error:
      err << "duv: " << line.error << "\n" << kSynopsis << "Run 'duv --help' for more.\n" << std::flush;
      return kExitUsage;
    default: return std::nullopt;
  }
}
