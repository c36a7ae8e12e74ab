// The full-screen description editor: one entry's name, size, date and
// counter on row 1, its description in a small word-wrapping editor below.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FileEntry;

inline constexpr size_t kDescBufferSize = 2760;  // 60 lines of 45, each with its break
inline constexpr int kFileDescWidth = 45;        // a FILES.BBS description line
inline constexpr int kTextDescWidth = 79;        // a text entry's line

// The editor's window on the screen (1-based, edges included).
struct TextWindow {
  int left = 1, top = 3, right = kFileDescWidth, bottom = 23;
  // After a resize: draws what surrounds the window for the new height and
  // gives the window's new bottom row. Empty: the window stays as it is.
  std::function<int()> resized;
};

// Edits the text (lines separated by CR, none after the last) until ESC, F2
// or CTRL-ENTER. Lines wrap at the window's width. The text never grows past
// capacity characters or kMaxEntryLines lines, and no line past
// kMaxLineLength, so whatever it holds can go back into a FileEntry. ALT-J
// opens the shell in areaPath.
void EditTextBuffer(const TextWindow& window, std::string& text, size_t capacity, std::string_view areaPath);

// The description lines as the editor's text, and back: the part after the
// last line break is a line too (an empty text is one empty line).
std::string JoinDescription(const std::vector<std::string>& lines);
std::vector<std::string> SplitDescription(std::string_view text);

// The editor screen for the entry. Its lines are replaced, and changed set,
// only when a line differs from the old one (or their number does).
// The edit-area screen's command on its current entry is in commands.h.
void EditDescription(FileEntry& entry, bool& changed, std::string_view areaPath);
