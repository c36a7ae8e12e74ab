/*
 * Copies or moves the files of listed entries into another directory and, for an area target, adds
 * their lines to that area's FILES.BBS. The small tests on target, space and listing stand apart,
 * for a command to run before the transfer. TransferEntries then passes each entry to CarryFile,
 * which relies on the statuses cached in TransferDirs. Moves go through one FileMover, so they can
 * still be undone until the lines are written; only then is the mover finished. Errors are left in
 * pendingError, where a later one replaces an earlier one.
 */
#include "duv/editarea/transfer.h"

#include "common/textutil.h"
#include "duv/editarea/entry_files.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

// "NAME.EXT already exists in the target directory! Overwrite?" Only Y.
bool AskOverwrite(const FileEntry& e) {
  ClearMessageLine();
  Beep(BeepKind::Error);
  WriteColor("@X0E" + e.FileName() + " @X07already exists in the target directory @X0F!  O@X07verwrite " +
             YesNoWidget(false) + " @X0F? ");
  return ReadYesNo(false) == YesNo::Yes;
}

// The entry's file to the target directory, both held open: its status on
// each side (one call each), the same-file and overwrite checks, then the copy
// or the move through the mover. True when there was nothing to do or it was
// done; false on a refusal, a skip or an error (kept for row 25).
bool CarryFile(EditAreaState& s, FileEntry& e, TransferDirs& dirs, plat::FileMover* mover) {
  ClearMessageLine();
  WriteColor(std::string(mover ? "@X07Hurling @X0F" : "@X07Copying @X0F") + e.FileName());
  plat::Flush();
  // Fills the cache for this entry, or finds it filled by an earlier test, so the at() lookup
  // below cannot throw.
  dirs.CheckSource(e, s.layout);
  // Nothing to carry counts as success, so that the line of a text or missing entry still reaches
  // the target listing.
  if (!e.IsFile()) return true;
  const std::optional<std::string> name = plat::EntryFileName(e.name, e.extension);
  if (!name) return false;
  const char* what = mover ? "Cannot hurl" : "Cannot copy";
  const auto& [sourceName, source] = dirs.sources.at(&e);
  std::string targetName;
  const std::optional<plat::FileStatus> target = dirs.to.Stat(*name, targetName);
  // The entry passed as a file, but the cached status has none, as when it was checked earlier and
  // its file has gone since.
  if (!source) {
    s.pendingError = IoErrorText(what, plat::IoError(mover ? "Move" : "Copy", dirs.fromDos + "\\" + *name,
                                                     "No such file or directory"));
    return false;
  }
  // Device and inode identify the file itself, so it is recognised even when the two directories
  // are reached by different paths. This must precede the overwrite question, or a Yes would put
  // the file over itself.
  if (target && target->device == source->device && target->inode == source->inode) {
    s.pendingError = "@X0B" + e.FileName() + "@X07 is in the target directory already@X0F!";
    return false;
  }
  if (target && !AskOverwrite(e)) return false;
  // A replaced file keeps its spelling on the disk; a new one is named as listed.
  const std::string& toName = target ? targetName : *name;
  try {
    if (mover) mover->Move(dirs.from, sourceName, *source, dirs.to, toName, target, target.has_value());
    else plat::CopyFileIn(dirs.from, sourceName, *source, dirs.to, toName, target, target.has_value());
  } catch (const plat::IoError& err) {
    s.pendingError = IoErrorText(what, err);
    return false;
  }
  return true;
}

}  // namespace

std::optional<TransferTarget> AreaTarget(int recordNumber) {
  std::optional<FileCfgRecord> record = ReadFileCfgRecord(FileCfgPath(), recordNumber);
  if (!record || record->IsEmpty()) return std::nullopt;
  TransferTarget t;
  // The path has to be taken before the record is moved into the target on the next line.
  t.dir = WithoutSeparator(record->filePath);
  t.area = std::move(record);
  return t;
}

bool EnsureTargetDirectory(const std::string& dir) {
  if (plat::IsDirectory(dir)) return true;
  ShowErrorLine("@X0FP@X07ath not found", BeepKind::Error, "  @X0FC@X07reate the directory @X0F? ");
  SetCursorShape(kCursorUnderline);
  const int key = ReadKeyInSet("YyNn\r\x1b");
  SetCursorShape(kCursorOff);
  // Only Y creates the directory; N, ENTER and ESC all refuse. The result is then that of the
  // creation itself.
  return (key == 'Y' || key == 'y') && MakeDirPath(dir);
}

bool EnoughSpaceAt(const std::string& dir, int64_t needed) {
  const int64_t free = plat::FreeSpace(dir);
  // A negative figure from FreeSpace refuses the transfer even when needed is 0.
  if (free >= 0 && free >= needed) return true;
  ShowErrorAndWait("@X0FN@X07ot enough free space on target drive @X0F!", BeepKind::None, "   ");
  return false;
}

bool RefuseOwnListing(EditAreaState& s, const TransferTarget& target) {
  if (!target.area) return false;
  // SameFile settles it for listings on the disk. A target listing that does not exist yet can
  // only be compared by its path, without regard to case.
  const bool same = plat::SameFile(target.area->listPath, s.area.listPath) ||
                    (!plat::PathExists(target.area->listPath) &&
                     UpperCase(target.area->listPath) == UpperCase(s.area.listPath));
  if (same) s.pendingError = "@X0FT@X07he target FILES.BBS is the one being edited@X0F!";
  return same;
}

void TransferDirs::CheckSource(FileEntry& e, FilesBbsLayout layout) {
  // The first status wins for the whole command. The key is the entry's address, so the entries
  // must stay alive and in place as long as these directories are used.
  if (sources.count(&e)) return;
  std::string onDisk;
  std::optional<plat::FileStatus> st;
  if (!e.IsText())
    if (const std::optional<std::string> name = plat::EntryFileName(e.name, e.extension))
      st = from.Stat(*name, onDisk);
  // A listed size or date the layout carries stays, as CheckFileStatus keeps it.
  if (e.NeedsStatusCheck()) ApplyStatus(e, layout, st);
  sources[&e] = {onDisk, st};
}

bool OpenTransferDirs(EditAreaState& s, const TransferTarget& target, TransferDirs& dirs) {
  dirs.fromDos = s.areaPath;
  OpenAreaDirectory(dirs.from, s.areaPath);
  if (!dirs.to.Open(target.dir)) {
    s.pendingError = IoErrorText("Cannot open", plat::IoError("Open", target.dir, "No such directory"));
    return false;
  }
  return true;
}

int TransferEntries(EditAreaState& s, const std::vector<FileEntry*>& entries, const TransferTarget& target,
                    FilesBbsAppender& appender, bool hurl) {
  TransferDirs dirs;
  // Without the target directory no entry is tried, so all of them count as not carried.
  if (!OpenTransferDirs(s, target, dirs)) return static_cast<int>(entries.size());
  return TransferEntries(s, entries, dirs, target, appender, hurl);
}

int TransferEntries(EditAreaState& s, const std::vector<FileEntry*>& entries, TransferDirs& dirs,
                    const TransferTarget& target, FilesBbsAppender& appender, bool hurl) {
  plat::FileMover mover;
  std::vector<FileEntry*> done;
  std::vector<std::string> sources;  // of the moves, to find an entry whose source stayed
  for (FileEntry* e : entries) {
    // Marks from an earlier command are cleared first, so that afterwards the mark means carried
    // by this call.
    e->flags &= ~kEntryWorkMark;
    const size_t movesBefore = mover.Count();
    if (!CarryFile(s, *e, dirs, hurl ? &mover : nullptr)) continue;
    done.push_back(e);
    // Kept in step with done, index by index. An entry that succeeded without a move, such as a
    // text entry or a copy, gets an empty source.
    sources.push_back(mover.Count() > movesBefore ? mover.LastSource() : std::string());
  }
  if (!hurl) dirs.to.Changed();
  plat::Delay(700);
  if (target.area && !done.empty()) {
    try {
      // The append comes before mover.Finish(), because until then the moves can be taken back.
      appender.Append(target.area->listPath, target.area->dateFormat,
                      std::vector<const FileEntry*>(done.begin(), done.end()));
    } catch (const plat::IoError& err) {
      s.pendingError = IoErrorText("Cannot add the entries to", err);
      mover.Abort();  // the entries stay here: so do their files
      return static_cast<int>(entries.size());
    }
  }
  std::vector<plat::FileMover::Failure> failed = mover.Finish();
  for (size_t i = 0; i < done.size(); ++i) {
    const bool stayed = std::any_of(failed.begin(), failed.end(), [&](const auto& f) {
      // The empty sources are excluded, so only an entry that really moved a file can be matched
      // with a failure.
      return !sources[i].empty() && f.source == sources[i];
    });
    if (stayed) s.pendingError = IoErrorText("Cannot hurl", failed.front().error);
    else done[i]->flags |= kEntryWorkMark;
  }
  // Entries not carried plus moves that could not be finished: 10 entries, 8 done and 1 failed
  // give 10 - 8 + 1 = 3.
  return static_cast<int>(entries.size() - done.size() + failed.size());
}
