/*
 * Asks, reads, writes and then warns, in that order, and leaves at the first step that stops the
 * run, with the exit code for it. The settings pass from ReadOldIni to WriteNewCfg and
 * ConversionWarnings in one OldSettings. Writing starts only once the question is answered and the
 * INI is parsed, so an early exit comes before any output file.
 */
#include "cfgmigr/cfgmigr.h"

#include <optional>
#include <string>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/old_ini.h"
#include "common/version.h"
#include "platform/dosfs.h"

namespace {

// Y/y is yes, N/n and the end of the input are no; nothing else counts.
bool AnswerIsYes(std::istream& in) {
  for (int c; (c = in.get()) != std::istream::traits_type::eof();) {
    if (c == 'Y' || c == 'y') return true;
    if (c == 'N' || c == 'n') return false;
  }
  return false;
}

}  // namespace

int RunCfgmigr(std::string_view directory, std::istream& in, std::ostream& out) {
  const std::string dir(directory);
  out << "\nCFGMIGR " << kDuvVersion << " - converts DUV.INI into DUV.CFG\n\n";

  bool goOn = true;
  if (plat::PathExists(dir + "DUV.CFG")) {
    out << "DUV.CFG already exists !\n"
        << "Overwrite existing file (Y/N) ? " << std::flush;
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
  // Reached only after a successful write; warnings leave the exit code at kCfgmigrOk.
  for (const std::string& warning : ConversionWarnings(*old)) out << warning << "\n";
  out << "\n";
  return kCfgmigrOk;
}
