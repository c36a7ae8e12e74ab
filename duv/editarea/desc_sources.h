// Descriptions taken from a file or given to it: CTRL-G gets the FILE_ID.DIZ
// (else DESC.SDI) out of an archive with the archiver DUV.CFG names for the
// extension, or a picture's size and colours; CTRL-P puts the description
// into the archive as FILE_ID.DIZ; CTRL-F breaks lines to the 45 columns of
// a FILE_ID.DIZ. All three are bulk operations.
//
// Archive members are outside input: the description files are removed from
// TempPath before every extraction and put, only a regular file (no link,
// FIFO or device) is read after one, at most kMaxDizBytes of it, and the file
// of a put is created new, never through a link. A failure (TempPath that
// cannot be entered, a file that cannot be written, a put whose archiver
// fails) shows on row 25 after the redraw; the area and its edits stay.
#pragma once

#include <cstddef>
#include <string_view>

#include "duv/editarea/edit_state.h"

struct ArchiverDef;
struct FileEntry;

inline constexpr size_t kMaxDizBytes = 64 * 1024;

// The first Archiver whose Type is the extension (upper case); nullptr when none.
const ArchiverDef* ArchiverFor(std::string_view extension);

void GetDescription(EditAreaState& s, FileEntry& e, int argument);     // CTRL-G
void PutDescription(EditAreaState& s, FileEntry& e, int argument);     // CTRL-P
void FormatDescription(EditAreaState& s, FileEntry& e, int argument);  // CTRL-F
