// What the tagging commands decide, apart from their dialogs: which entries a
// Select criterion tags, and the totals of the tagged entries. The commands
// themselves (Space, *, CTRL-A, CTRL-U, S, L, F, I) are in commands.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "duv/filesbbs/entries.h"

struct FileCfgRecord;

enum class SelectBy {
  Name,        // file entries whose NAME.EXT matches the wildcard
  DateOn,      // entries dated on the day
  DateBefore,  // present files dated before it
  DateAfter,   // present files dated after it
  CounterEqual,
  CounterBelow,
  CounterAbove,  // file entries by download counter
  SizeEqual,
  SizeBelow,
  SizeAbove,    // file entries by size
  Description,  // entries, text entries too, whose description holds the text
  Missing,      // entries whose file is missing
  Text,         // text entries
};

struct SelectCriterion {
  SelectBy by = SelectBy::Text;
  std::string operand;               // the wildcard or the text, upper case
  int day = 0, month = 0, year = 0;  // two-digit year
  int32_t number = 0;                // counter or size
};

// Tags every entry that meets the criterion and is not tagged yet, keeping
// the tagged count; entries whose status the criterion needs are checked
// first. Returns how many became tagged.
int TagMatching(EntryList& list, const SelectCriterion& c, const FileCfgRecord& area, FilesBbsLayout layout);

struct TaggedTotals {
  int tagged = 0;
  int textEntries = 0;
  int missing = 0;
  int64_t bytes = 0;      // of the present files
  int64_t downloads = 0;  // of all tagged file entries, missing ones too
  int Files() const { return tagged - textEntries; }
};
TaggedTotals CountTagged(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout);

// Checks the entries that need a check and that `which` names: a few one by
// one, many through one listing of the area's directory.
void CheckStatusOf(EntryList& list, const FileCfgRecord& area, FilesBbsLayout layout,
                   const std::function<bool(const FileEntry&)>& which);
