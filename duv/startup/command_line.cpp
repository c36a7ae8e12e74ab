#include "duv/startup/command_line.h"

#include <array>

#include "common/version.h"
#include "platform/options.h"

namespace {

// One row per option: how it is spelled and what it does to the command line.
// apply gives an error text, or an empty one when the value is good.
struct DuvOption {
  plat::OptionSpec spec;
  std::string (*apply)(DuvCommandLine& line, const std::string& value);
};

const std::array kOptions = {
    DuvOption{{"help", 'h', nullptr, "print this help and exit"},
              [](DuvCommandLine& l, const std::string&) {
                l.run = DuvCommandLine::Run::Help;
                return std::string();
              }},
    DuvOption{{"version", 0, nullptr, "print the name and version and exit"},
              [](DuvCommandLine& l, const std::string&) {
                if (l.run != DuvCommandLine::Run::Help) l.run = DuvCommandLine::Run::Version;
                return std::string();
              }},
};

std::vector<plat::OptionSpec> Specs() {
  std::vector<plat::OptionSpec> specs;
  for (const DuvOption& o : kOptions) specs.push_back(o.spec);
  return specs;
}

constexpr const char* kSynopsis =
    "Usage: duv [ACTION [TAG]]\n"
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
  if (!parsed.error.empty()) {
    line.run = DuvCommandLine::Run::Error;
    line.error = parsed.error;
    return line;
  }
  for (const plat::OptionUse& use : parsed.options) {
    const std::string error = kOptions[use.index].apply(line, use.value);
    if (!error.empty()) {
      line.run = DuvCommandLine::Run::Error;
      line.error = error;
      return line;
    }
  }
  line.params = parsed.operands;
  return line;
}

std::optional<int> AnswerWithoutBoard(const DuvCommandLine& line, std::ostream& out, std::ostream& err) {
  switch (line.run) {
    case DuvCommandLine::Run::Help:
      out << HelpText() << std::flush;
      return 0;
    case DuvCommandLine::Run::Version:
      out << "duv " << kDuvVersion << "\n" << std::flush;
      return 0;
    case DuvCommandLine::Run::Error:
      err << "duv: " << line.error << "\n" << kSynopsis << "Run 'duv --help' for more.\n" << std::flush;
      return kExitUsage;
    default:
      return std::nullopt;
  }
}
