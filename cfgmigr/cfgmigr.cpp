/*
 * Runs the conversion from command line to exit code. CfgmigrMain settles bad command lines, help
 * and version itself and hands the rest to RunCfgmigr, which passes one OldSettings from the
 * reader to the writer and then to the warnings. Each stage returns early with its own exit code,
 * so DUV.CFG is written only after the question is settled and DUV.INI has been read.
 */
#include "cfgmigr/cfgmigr.h"

#include <array>
#include <iostream>
#include <optional>
#include <string>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/old_ini.h"
#include "common/version.h"
#include "platform/dosfs.h"
#include "platform/options.h"
#include "platform/single_key.h"

namespace {

// Y/y is yes, N/n and the end of the input are no; nothing else counts. On a
// terminal the answer is one key, without ENTER and without echo, as the
// suite's other questions take it; from a pipe or a file it is read bytewise.
bool AnswerIsYes(std::istream& in) {
  // Descriptor 0 stands for in only when in shares the buffer of std::cin; another stream must be
  // read through itself even while a terminal is attached.
  if (in.rdbuf() == std::cin.rdbuf() && plat::IsTerminal(0)) {
    const std::optional<char> key = plat::ReadOneOfKeys(0, "YyNn");
    return key == 'Y' || key == 'y';
  }
  for (int c; (c = in.get()) != std::istream::traits_type::eof();) {
    if (c == 'Y' || c == 'y') return true;
    if (c == 'N' || c == 'n') return false;
  }
  return false;
}

// The entries of kOptions carry no number of their own, so these values are their positions: keep
// both in the same order.
enum { kOptHelp, kOptVersion };
constexpr std::array<plat::OptionSpec, 2> kOptions = {{
    {"help", 'h', nullptr, "print this help and exit"},
    {"version", 0, nullptr, "print the name and version and exit"},
}};

constexpr const char* kSynopsis = "Usage: cfgmigr\n       cfgmigr --help | --version\n";

}  // namespace

int CfgmigrMain(const std::vector<std::string>& args, std::string_view directory, std::istream& in,
                std::ostream& out, std::ostream& err) {
  const plat::ParsedOptions parsed = plat::ParseOptions(args, kOptions);
  std::string error = parsed.error;
  // A parse error takes precedence over the complaint about operands.
  if (error.empty() && !parsed.operands.empty())
    error = "takes no arguments: run it in the directory that holds DUV.INI";
  if (!error.empty()) {
    err << "cfgmigr: " << error << "\n" << kSynopsis << "Run 'cfgmigr --help' for more.\n";
    return kCfgmigrUsage;
  }
  if (parsed.Has(kOptHelp)) {
    out << kSynopsis
        << "\nConverts DUV.INI of the current directory into a commented DUV.CFG beside it.\n"
           "An existing DUV.CFG is replaced only when the answer to the question is Y.\n"
           "Exit codes: 0 converted or declined, 1 DUV.INI missing, unreadable or without\n"
           "DUVPath, 2 DUV.CFG could not be written or a bad command line.\n"
           "\nOptions:\n"
        << plat::OptionHelp(kOptions) << "\nSee cfgmigr(1).\n";
    return kCfgmigrOk;
  }
  if (parsed.Has(kOptVersion)) {
    out << "cfgmigr " << kDuvVersion << "\n";
    return kCfgmigrOk;
  }
  return RunCfgmigr(directory, in, out);
}

int RunCfgmigr(std::string_view directory, std::istream& in, std::ostream& out) {
  const std::string dir(directory);
  out << "\nCFGMIGR " << kDuvVersion << " - converts DUV.INI into DUV.CFG\n\n";

  bool goOn = true;
  if (plat::PathExists(dir + "DUV.CFG")) {
    out << "DUV.CFG already exists !\n"
        << "Overwrite existing file (Y/N) ? " << std::flush;
    // Asked before DUV.INI is opened, so declining gives exit code 0 even when there is no
    // DUV.INI.
    goOn = AnswerIsYes(in);
    out << "\n";
  }
  if (!goOn) {
    out << "Conversion aborted.\n\n";
    return kCfgmigrOk;
  }

  out << "Reading DUV.INI...\n";
  std::optional<OldSettings> old;
  try {
    old = ReadOldIni(dir);
  } catch (const plat::IoError&) {
    old.reset();  // a read fault is an unreadable DUV.INI
  }
  // A missing file, a missing DUVPath and a read fault all arrive here as an empty old, and
  // DUV.CFG has not been touched yet.
  if (!old) {
    out << "Error reading DUV.INI !\n\n";
    return kCfgmigrNoIni;
  }

  out << "Writing DUV.CFG...\n";
  try {
    WriteNewCfg(*old, dir);
  } catch (const plat::IoError& e) {
    out << "Error writing DUV.CFG : " << e.what() << " !\n\n";
    return kCfgmigrWriteFailed;
  }
  // Warnings leave the exit code at 0, since DUV.CFG is already written.
  for (const std::string& warning : ConversionWarnings(*old)) out << warning << "\n";
  out << "\n";
  return kCfgmigrOk;
}
