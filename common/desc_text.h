// Descriptions that come from files: FILE_ID.DIZ or DESC.SDI taken out of an
// archive, cleaned by the sysop's BADLINES.DUV, and the 45-column width of a
// FILE_ID.DIZ line. The files are DOS text: lines end at CR LF or LF and a
// Ctrl-Z ends the file; no CR or Ctrl-Z is left in a line (a Ctrl-Z in
// FILES.BBS would hide every later entry from the board).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Settings;

inline constexpr size_t kMaxDizLines = 50;        // lines kept from a description file
inline constexpr size_t kMaxDizLineLength = 79;   // characters kept of each
inline constexpr size_t kDizLineWidth = 45;       // width of a FILE_ID.DIZ line
inline constexpr size_t kMaxFormattedLines = 60;  // lines a formatted description keeps
inline constexpr size_t kMinBadLineLength = 6;    // shorter BADLINES.DUV lines are ignored

// The texts of BADLINES.DUV that remove a line: its lines of more than five
// characters, in order.
std::vector<std::string> ParseBadLines(std::string_view bytes);

// The description a FILE_ID.DIZ or DESC.SDI gives: its first 50 lines cut to
// 79 characters, empty lines at the end dropped (the first line stays), every
// line that holds one of the bad texts (exact, case-sensitive) removed, and
// each line passed through FilterDescription with the settings' switches
// (translateHigh: FilterHighASCII). No lines when the file has none.
std::vector<std::string> DescriptionFromDiz(std::string_view bytes, const std::vector<std::string>& badLines,
                                            bool translateHigh, const Settings& settings);

// Breaks every line longer than 45 characters after the last space among its
// characters 2 to 45 (the piece keeps that space), or after 45 characters
// when there is none; the rest is broken again. Lines are never joined. At
// most 60 lines; text beyond them is dropped.
std::vector<std::string> FormatToDizWidth(const std::vector<std::string>& lines);
