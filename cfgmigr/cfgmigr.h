// The converter's main flow: asks before it replaces a DUV.CFG, reads the old
// DUV.INI and writes the new DUV.CFG, with its messages on out.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Exit codes.
inline constexpr int kCfgmigrOk = 0;           // converted, or the sysop declined
inline constexpr int kCfgmigrNoIni = 1;        // DUV.INI unreadable or without DUVPath
inline constexpr int kCfgmigrWriteFailed = 2;  // DUV.CFG could not be written
inline constexpr int kCfgmigrUsage = 2;        // a bad command line; nothing was converted

// Converts DUV.INI of directory (a DOS path ending with a separator, or empty
// for the current directory) into DUV.CFG there. The answer to the overwrite
// question is read from in byte by byte: Y or y goes on, N or n stops, other
// bytes are ignored and the end of the input counts as No.
int RunCfgmigr(std::string_view directory, std::istream& in, std::ostream& out);

// The program: --help and --version answer on out, a bad command line (any
// option other than those, any argument: the converter takes none) on err;
// then the conversion in directory (as RunCfgmigr).
int CfgmigrMain(const std::vector<std::string>& args, std::string_view directory, std::istream& in,
                std::ostream& out, std::ostream& err);
