// The command keys of the edit-area screen: conditions, the operation each
// calls, the redraws after it, the bulk rule and the busy notices.
#pragma once

#include <string_view>

#include "duv/editarea/edit_state.h"

struct FileEntry;

// One key as read from the console: ch, or ch 0 and the extended scan code.
struct EditKey {
  int ch = 0;
  int scan = 0;
};
EditKey ReadEditKey();

// Acts on one key of the edit-area screen (navigation, marking, clipboard,
// saving and leaving, and every command key); sets the state's redraw flags.
void HandleEditKey(EditAreaState& s, EditKey key);

// A command of the bulk rule: on every tagged entry when at least one is
// tagged (and no range is being marked), else on the current entry.
struct BulkCommand {
  std::string_view pluralNotice;    // row 1 before the tagged walk; empty: none
  std::string_view singularNotice;  // row 1 before the current entry; empty: none
  // Check unchecked entries and skip missing and text entries (all but
  // CTRL-F); the current entry must then be a file.
  bool filesOnly = true;
  // Runs CheckFileStatus on each entry after the operation (CTRL-P, CTRL-Fn).
  bool recheckAfter = false;
  void (*operation)(EditAreaState&, FileEntry&, int argument) = nullptr;
  int argument = 0;  // the key number of CTRL-F1..CTRL-F10
};
// Runs the operation by the bulk rule; false when it did not run at all.
bool RunBulkCommand(EditAreaState& s, const BulkCommand& command);

// Saving the area: refuses a list the reader truncated; an I/O error shows on
// row 25 and keeps every change. sortFirst applies AutoSort. True when written.
bool SaveEditedArea(EditAreaState& s, bool sortFirst);
