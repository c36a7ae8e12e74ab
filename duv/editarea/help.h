// The five-page help screen of the edit-area screen (F1 or ?).
#pragma once

#include <string>
#include <vector>

// One help line and whether an empty row follows it.
struct HelpLine {
  std::string text;
  bool gapAfter = false;
};

// The lines of page 1..5 (page 5 lists the CTRL-F keys of the configuration).
std::vector<HelpLine> HelpPageLines(int page);

// Runs the help screen until ENTER or ESC; leaves the screen for the caller
// to redraw.
void ShowEditAreaHelp();
