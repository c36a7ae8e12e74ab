// The commented DUV.CFG written from the old settings: every option with an
// explanation above it, the old values, fixed recommended values for the
// options DUV.INI did not have, and two example HurlWizard rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cfgmigr/old_ini.h"

// The whole DUV.CFG text, DOS lines (CR LF).
std::string NewCfgText(const OldSettings& old);

// What the sysop must fix by hand after the conversion: a missing TempPath
// (DUV would refuse to start) and lists numbered 10 or more (DUV reads one
// character of a tag, so they share the tag of an earlier list).
std::vector<std::string> ConversionWarnings(const OldSettings& old);

// Writes NewCfgText to directory + "DUV.CFG" (an existing file of that name in
// any case is replaced) through a temporary file in the same directory, so an
// existing DUV.CFG survives a failed write. Throws plat::IoError.
void WriteNewCfg(const OldSettings& old, std::string_view directory);
