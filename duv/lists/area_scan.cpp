// Loading one area for a compile.
#include "duv/lists/list_internal.h"

EntryList LoadAreaEntries(const FileCfgRecord& area, FilesBbsLayout& layout) {
  // An unreadable file is an empty area in layout FE.
  EntryList list;
  LoadFilesBbs(list, area, layout, kNoEntryLimit);
  return list;
}
