// DUV.CFG compiler, the DUV.BCF cache and the start-up loading of Settings,
// ASCII.DUV and the ProBoard list colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"

// ---- DUV.BCF: the byte image of Settings -------------------------------------
inline constexpr std::size_t kBcfSize = 32395;

// The 32,395-byte image, field by field at the cache's offsets.
std::string WriteBcf(const Settings& s);
// Fills s from an image; false (s untouched) when the image is shorter than a
// record or a table count exceeds its table. Strings are cut to their field's
// maximum.
bool ReadBcf(std::string_view image, Settings& s);
// True only for an image the compiler and LoadConfig could have written:
// exactly one record, marker 12, a compile time a clock gives, a TempPath,
// Booleans 0 or 1, string lengths within their fields, a zero high-ASCII
// table, empty entries past each table's count, upper case where the compiler
// writes it. Anything else is rebuilt from DUV.CFG as a stale cache is.
bool BcfIsCompilerOutput(std::string_view image);

// ---- ProBoard list colours ---------------------------------------------------
// Bytes 0-7: attributes of selection letter, name, size, date, counter,
// description, text lines, missing marker; byte 8: 0 = counters shown.
inline constexpr std::size_t kProListColorsOffset = 1901;  // in CONFIG.PRO
extern std::array<uint8_t, 9> ProListColors;

// ---- Compiling DUV.CFG --------------------------------------------------------
struct ConfigCompile {
  Settings settings;                  // all of it set from the text
  std::vector<std::string> messages;  // one console line per problem, in line order
  bool ok() const { return messages.empty(); }
};

// Parses the lines of a DUV.CFG (line 1 first; each cut to 255 characters).
// A text without TempPath fails; whether TempPath exists is the loader's
// business.
ConfigCompile CompileConfig(const std::vector<std::string>& lines);
// The same for the file's bytes: CR LF or LF line ends, Ctrl-Z ends the text.
ConfigCompile CompileConfigText(std::string_view text);

// ---- Loading at start-up -------------------------------------------------------
// True when the cache s (readOk: the whole record was read) does not hold a
// usable compile of a DUV.CFG of the packed DOS time cfgTime.
bool CacheStale(const Settings& s, bool readOk, uint32_t cfgTime);

// Reads directory + "DUV.CFG" and compiles it, then makes sure TempPath exists
// (creating it with its parents), adding "Error : can't create TempPath !"
// when it cannot. The file must exist: an unreadable one throws plat::IoError.
ConfigCompile CompileConfigFile(std::string_view directory);

// Brings s, its HighAsciiTable and ProListColors up to date: compiles DUV.CFG
// of programDir when DUV.BCF is stale and rewrites the cache, reads
// DUVPath + "ASCII.DUV" and systemDir + "CONFIG.PRO". Both directories end
// with a backslash. The console lines for the sysop (the compile notice, the
// compiler's messages, the errors) are appended to messages as they arise, so
// that the caller has them even when an I/O fault throws plat::IoError; the
// caller writes them in attribute 7 before any full screen and, when !ok, ends
// the program with exit code 1. False when the program cannot go on.
// Why LoadConfig gave false, for the line that says what to fix.
enum class LoadFailure { None, NoCfg, CfgErrors, NoConfigPro };
bool LoadConfig(Settings& s, std::string_view programDir, std::string_view systemDir,
                std::vector<std::string>& messages, LoadFailure* why = nullptr);
