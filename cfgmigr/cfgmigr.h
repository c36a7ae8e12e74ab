// The converter's main flow: asks before it replaces a DUV.CFG, reads the old
// DUV.INI and writes the new DUV.CFG, with its messages on out.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

// Exit codes.
inline constexpr int kCfgmigrOk = 0;          // converted, or the sysop declined
inline constexpr int kCfgmigrNoIni = 1;       // DUV.INI unreadable or without DUVPath
inline constexpr int kCfgmigrWriteFailed = 2; // DUV.CFG could not be written

// Converts DUV.INI of directory (a DOS path ending with a separator, or empty
// for the current directory) into DUV.CFG there. The answer to the overwrite
// question is read from in byte by byte: Y or y goes on, N or n stops, other
// bytes are ignored and the end of the input counts as No.
int RunCfgmigr(std::string_view directory, std::istream& in, std::ostream& out);
