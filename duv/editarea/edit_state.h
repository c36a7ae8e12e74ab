// State of the edit-area screen while one area is open. The command keys get
// it by reference: they may move the current index and page start, set the
// changed flag, and ask for redraws.
#pragma once

#include <cstdint>

#include <string>

#include "duv/areas/area_table.h"
#include "duv/filesbbs/entries.h"
#include "duv/filesbbs/reader.h"
#include "duv/ui/list_cursor.h"

inline constexpr int kFirstListRow = 3;
inline constexpr int kStatusBars = 9;  // bars 0 to 8

struct EditAreaState {
  EntryList list;        // the entries being edited; released when the area is left
  FileCfgRecord area;    // the full FILECFG.PRO record, re-read on entry
  int areaIndex = 0;     // index in the area table
  std::string areaPath;  // the record's file path without a trailing backslash
  FilesBbsLayout layout = FilesBbsLayout::FE;
  ListCursor cursor;     // highlighted entry and the entry on row 3
  int statusBar = 0;     // 0..8
  bool changed = false;  // the list differs from the file

  // Range marking for a sort: from markStart to the current entry.
  bool marking = false;
  int markStart = 0;
  bool markWithDialog = false;  // O then R: the sort dialog follows; ALT-W: DefaultSort

  int Count() const { return list.Count(); }
  FileEntry& Current() { return list[cursor.current]; }

  // Saving is refused when the list is not the whole file: the file held more
  // entries than the list can keep, or it is there but could not be read.
  // Saving over it would drop what was not read.
  bool overflow = false;
  bool unreadable = false;

  // Redraw requests, served by the main loop before it waits for a key.
  bool redrawAll = true;
  bool redrawHeader = false;
  bool redrawStatus = false;
  bool redrawPage = false;
  bool redrawHighlight = false;
  int drawnCurrent = -1;     // the row that carries the highlight on screen
  std::string pendingError;  // shown on row 25 after the next redraw, until ENTER

  bool leave = false;        // the area is left after this key
  bool quitProgram = false;  // ALT-X: the program ends
};
