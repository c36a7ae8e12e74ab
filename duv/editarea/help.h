// The help screen of the edit-area screen (F1 or ?).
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

// The lines of section 1..5 (section 5 lists the CTRL-F keys of the
// configuration). On the 80 x 25 screen each section is a page.
std::vector<HelpLine> HelpPageLines(int page);

// The help pages for rows rows of help text: whole sections, as many as fit
// on a page, an empty row between two; a section taller than a page goes on
// over the next.
std::vector<std::vector<HelpLine>> HelpPages(int rows);

// Runs the help screen until ENTER or ESC, or a click on a key of a page:
// that key, for the edit area to act on. Leaves the screen for the caller to
// redraw.
std::optional<plat::Key> ShowEditAreaHelp();
