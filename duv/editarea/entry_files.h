// Helpers of the commands that act on entries and their files (kill, delete,
// adopt, rename, touch, copy, hurl, HurlWizard); not for other screens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "duv/editarea/edit_state.h"
#include "duv/ui/output.h"
#include "platform/dosfs.h"

struct FileEntry;

// CheckFileStatus when the entry has not been checked yet.
void EnsureChecked(EditAreaState& s, FileEntry& e);
// The same against the area's directory held open for a command over many.
void EnsureChecked(EditAreaState& s, FileEntry& e, plat::DirHandle& areaDir);
// The entry's file in the area's directory; nullopt for a name that would
// leave it (or a text entry).
std::optional<std::string> EntryFilePath(const EditAreaState& s, const FileEntry& e);

// The area's directory is missing, or holds none of the files its listing
// names: a drive not mounted, a CD not in the drive. Every entry then reads as
// missing, which is no reason to drop it.
bool AreaLooksUnmounted(const EditAreaState& s);

// Runs a command so that an I/O error it did not handle itself shows on row 25
// instead of ending the program; the list and the changed flag stay.
template <class Body>
void GuardIo(EditAreaState& s, Body&& body) {
  try {
    body();
  } catch (const plat::IoError& e) {
    s.pendingError = IoErrorText("Error with", e);
  }
}
