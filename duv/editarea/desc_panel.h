// The description panel on the right half of the edit-area screen.
#pragma once

struct FileEntry;

// Rows 3 to 23 from column 36: the entry's first 21 description lines; row 24
// or the row under the last line: the end marker with the download counter.
void DrawDescriptionPanel(const FileEntry& entry);
