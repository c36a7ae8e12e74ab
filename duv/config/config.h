// DUV.CFG compiler, the DUV.BCF cache and the start-up loading of Settings,
// ASCII.DUV and the ProBoard list colours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings.h"

// ---- DUV.BCF: the byte image of Settings -------------------------------------
inline constexpr std::size_t kBcfSize = 32395;

// The 32,395-byte image, field by field at the cache's offsets.
std::string WriteBcf(const Settings& s);
// Fills s from an image; false (s untouched) when the image is shorter than a
// record or a table count exceeds its table. Strings are cut to their field's
// maximum.
bool ReadBcf(std::string_view image, Settings& s);

// ---- ProBoard list colours ---------------------------------------------------
// Bytes 0-7: attributes of selection letter, name, size, date, counter,
// description, text lines, missing marker; byte 8: 0 = counters shown.
inline constexpr std::size_t kProListColorsOffset = 1901;  // in CONFIG.PRO
extern std::array<uint8_t, 9> ProListColors;

// ---- Compiling DUV.CFG --------------------------------------------------------
// Parses directory + "DUV.CFG" into s (all of it overwritten), writes every
// problem as a console line and returns true when there was none. Creates
// TempPath with its parents when it does not exist.
bool CompileConfig(Settings& s, std::string_view directory);

// ---- Loading at start-up -------------------------------------------------------
struct LoadConfigResult {
  bool ok = true;
  int exitCode = 0;  // the program's exit code when !ok
};

// Brings s, its HighAsciiTable and ProListColors up to date: compiles DUV.CFG
// of programDir when DUV.BCF is stale and rewrites the cache, reads
// DUVPath + "ASCII.DUV" and systemDir + "CONFIG.PRO". On failure the console
// messages are already written and the caller ends the program with exitCode.
// Both directories end with a backslash. I/O faults throw plat::IoError.
LoadConfigResult LoadConfig(Settings& s, std::string_view programDir,
                            std::string_view systemDir);

// Every console line of the loader and the compiler goes through here (normal
// attribute 7, outside the full screen).
void ConfigMessage(std::string_view text);
