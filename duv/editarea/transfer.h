// The steps that copy, hurl and the HurlWizard share: the target directory
// test, the space test, one file copied or moved with the overwrite question,
// and one entry carried to a target with its FILES.BBS line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "duv/areas/area_table.h"
#include "duv/editarea/edit_state.h"
#include "duv/filesbbs/writer.h"
#include "platform/dosfs.h"

struct FileEntry;

// Where entries go: a directory, and for an area target its record (whose
// FILES.BBS receives the entries).
struct TransferTarget {
  std::string dir;  // without a trailing backslash
  std::optional<FileCfgRecord> area;
};

// The target area's record re-read by its record number, its file path
// without one trailing backslash as the directory; nullopt when it cannot be
// read.
std::optional<TransferTarget> AreaTarget(int recordNumber);

// The directory exists, or the sysop had it created ("Path not found").
bool EnsureTargetDirectory(const std::string& dir);
// Enough free bytes at the directory for needed; otherwise the message and a
// wait for ENTER.
bool EnoughSpaceAt(const std::string& dir, int64_t needed);
// A target FILES.BBS that is the listing being edited: the next save would
// overwrite what was appended. Shows the refusal on row 25.
bool RefuseOwnListing(EditAreaState& s, const TransferTarget& target);

// The source area's directory and the target directory, each resolved once
// for a command: every file then costs a status call on each side.
struct TransferDirs {
  plat::DirHandle from, to;
  std::string fromDos;  // the source area's path, for messages
  // The status of each entry's file as the command's space test took it, so
  // that the move does not ask for it again; nullopt: no such file.
  std::map<const FileEntry*, std::pair<std::string, std::optional<plat::FileStatus>>> sources;
  // Checks the entry (if not checked yet) with the status it keeps for it.
  void CheckSource(FileEntry& e, FilesBbsLayout layout);
};
// False (the reason kept for row 25) when the target directory cannot be opened.
bool OpenTransferDirs(EditAreaState& s, const TransferTarget& target, TransferDirs& dirs);

// The entries to the target, in order: for each the busy text and its file
// copied or moved (text and missing entries have none; a file already in the
// target directory is left alone), then the pause, then the lines of all that
// succeeded appended to an area target's FILES.BBS. A hurled file's source is
// erased only after that append and one sync; when the append fails every
// moved file goes back. Entries that made it get the work mark; the number
// of the others is returned (the last error kept for row 25).
int TransferEntries(EditAreaState& s, const std::vector<FileEntry*>& entries, const TransferTarget& target,
                    FilesBbsAppender& appender, bool hurl);
// The same with the directories opened already.
int TransferEntries(EditAreaState& s, const std::vector<FileEntry*>& entries, TransferDirs& dirs,
                    const TransferTarget& target, FilesBbsAppender& appender, bool hurl);
