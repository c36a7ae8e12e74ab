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

// Copies the file, or moves it through the mover; false on a refusal, a skip
// or an error (kept for row 25).
bool OneFile(EditAreaState& s, FileEntry& e, const std::string& source, const std::string& target,
             plat::FileMover* mover) {
  const bool exists = plat::PathExists(target);
  if (exists && !AskOverwrite(e)) return false;
  try {
    if (mover) mover->Move(source, target, exists);
    else plat::CopyFileSafely(source, target, exists);
  } catch (const plat::IoError& err) {
    s.pendingError = IoErrorText(mover ? "Cannot hurl" : "Cannot copy", err);
    return false;
  }
  return true;
}

// The entry's file to the target; true when there was nothing to do or it
// was done.
bool CarryFile(EditAreaState& s, FileEntry& e, const TransferTarget& target, plat::FileMover* mover) {
  ClearMessageLine();
  WriteColor(std::string(mover ? "@X07Hurling @X0F" : "@X07Copying @X0F") + e.FileName());
  plat::Flush();
  EnsureChecked(s, e);
  if (!IsFileEntry(e)) return true;
  std::optional<std::string> source = EntryFilePath(s, e);
  std::optional<std::string> dest = plat::JoinEntryPath(target.dir, e.name, e.extension);
  if (!source || !dest) return false;
  if (plat::SameFile(*source, *dest)) {
    s.pendingError = "@X0B" + e.FileName() + "@X07 is in the target directory already: left alone@X0F!";
    return false;
  }
  return OneFile(s, e, *source, *dest, mover);
}

}  // namespace

std::optional<TransferTarget> AreaTarget(int recordNumber) {
  std::optional<FileCfgRecord> record = ReadFileCfgRecord(FileCfgPath(), recordNumber);
  if (!record || record->IsEmpty()) return std::nullopt;
  TransferTarget t;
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
  return (key == 'Y' || key == 'y') && MakeDirPath(dir);
}

bool EnoughSpaceAt(const std::string& dir, int64_t needed) {
  const int64_t free = plat::FreeSpace(dir);
  if (free >= 0 && free >= needed) return true;
  ShowErrorLine("@X0FN@X07ot enough free space on target drive @X0F!", BeepKind::None, "   ");
  WaitForEnter();
  return false;
}

bool RefuseOwnListing(EditAreaState& s, const TransferTarget& target) {
  if (!target.area) return false;
  const bool same = plat::SameFile(target.area->listPath, s.area.listPath) ||
                    (!plat::PathExists(target.area->listPath) &&
                     UpperCase(target.area->listPath) == UpperCase(s.area.listPath));
  if (same)
    s.pendingError = "@X0FT@X07he target area's FILES.BBS is the one being edited: nothing done@X0F!";
  return same;
}

bool CopyOneFile(EditAreaState& s, FileEntry& e, const std::string& source, const std::string& target) {
  return OneFile(s, e, source, target, nullptr);
}

bool HurlOneFile(EditAreaState& s, FileEntry& e, const std::string& source, const std::string& target) {
  plat::FileMover mover;
  if (!OneFile(s, e, source, target, &mover)) return false;
  std::vector<plat::FileMover::Failure> failed = mover.Finish();
  if (failed.empty()) return true;
  s.pendingError = IoErrorText("Cannot hurl", failed.front().error);
  return false;
}

int TransferEntries(EditAreaState& s, const std::vector<FileEntry*>& entries,
                    const TransferTarget& target, FilesBbsAppender& appender, bool hurl) {
  plat::FileMover mover;
  std::vector<FileEntry*> done;
  std::vector<std::string> sources;  // of the moves, to find an entry whose source stayed
  for (FileEntry* e : entries) {
    e->flags &= ~kEntryWorkMark;
    const size_t movesBefore = mover.Count();
    if (!CarryFile(s, *e, target, hurl ? &mover : nullptr)) continue;
    done.push_back(e);
    std::optional<std::string> source = EntryFilePath(s, *e);
    sources.push_back(mover.Count() > movesBefore && source ? *source : std::string());
  }
  plat::Delay(700);
  if (target.area && !done.empty()) {
    try {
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
      return !sources[i].empty() && f.source == sources[i];
    });
    if (stayed) s.pendingError = IoErrorText("Cannot hurl", failed.front().error);
    else done[i]->flags |= kEntryWorkMark;
  }
  return static_cast<int>(entries.size() - done.size() + failed.size());
}
