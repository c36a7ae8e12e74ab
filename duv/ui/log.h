// The log of command-line mode: one line per step in the file LogFile.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Appends "<date> <time> DUV  <message>" and CR LF to LogFile, opening and
// closing the file for this one line. Does nothing when LogFile is empty.
// Throws plat::IoError when the file can neither be appended to nor created,
// or when the write fails.
void WriteLog(std::string_view message);

// The line WriteLog writes (without the line end) for a given local time:
// date in DateFormat order (0 DD.MM.YY, 1 MM.DD.YY, 2 YY.MM.DD) and time
// HH:MM:SS; neither when DateFormat is above 2.
std::string FormatLogLine(std::string_view message, const std::tm& when);
