// The five-page help screen of the edit-area screen (F1 or ?).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"

// One help line and whether an empty row follows it.
struct HelpLine {
  std::string text;
  bool gapAfter = false;
};

// The lines of page 1..5 (page 5 lists the CTRL-F keys of the configuration).
std::vector<HelpLine> HelpPageLines(int page);

// Runs the help screen until ENTER or ESC, or a click on a key of a page:
// that key, for the edit area to act on. Leaves the screen for the caller to
// redraw.
std::optional<plat::Key> ShowEditAreaHelp();
