#include "duv/editarea/transfer.h"

#include "common/textutil.h"
#include "duv/editarea/entry_files.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace {

std::string WithoutTrailingBackslash(std::string path) {
  if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// "NAME.EXT already exists in the target directory! Overwrite?" Only Y.
bool AskOverwrite(const FileEntry& e) {
  ClearMessageLine();
  Beep(kBeepError);
  WriteColor("@X0E" + e.FileName() + " @X07already exists in the target directory @X0F!  O@X07verwrite " +
             YesNoWidget(false) + " @X0F? ");
  return ReadYesNo(false) == YesNo::Yes;
}

enum class FileStep { Done, Skipped, Failed };

FileStep OneFile(EditAreaState& s, FileEntry& e, const std::string& source, const std::string& target,
                 bool hurl) {
  const bool exists = plat::PathExists(target);
  if (exists && !AskOverwrite(e)) return FileStep::Skipped;
  try {
    if (hurl) plat::MoveFileSafely(source, target, exists);
    else plat::CopyFileSafely(source, target, exists);
  } catch (const plat::IoError& err) {
    s.pendingError = IoErrorText(hurl ? "Cannot hurl" : "Cannot copy", err);
    return FileStep::Failed;
  }
  return FileStep::Done;
}

}  // namespace

std::optional<TransferTarget> AreaTarget(int recordNumber) {
  std::optional<FileCfgRecord> record = ReadFileCfgRecord(FileCfgPath(), recordNumber);
  if (!record || record->IsEmpty()) return std::nullopt;
  TransferTarget t;
  t.dir = WithoutTrailingBackslash(record->filePath);
  t.area = std::move(record);
  return t;
}

bool EnsureTargetDirectory(const std::string& dir) {
  if (plat::IsDirectory(dir)) return true;
  ClearMessageLine();
  Beep(kBeepError);
  WriteColor("@X04\xC4@X0C\xC4 @X0FP@X07ath not found @X0C\xC4@X04\xC4  @X0FC@X07reate the directory @X0F? ");
  SetCursorShape(kCursorUnderline);
  const int key = ReadKeyInSet("YyNn\r\x1b");
  SetCursorShape(kCursorOff);
  return (key == 'Y' || key == 'y') && MakeDirPath(dir);
}

bool EnoughSpaceAt(const std::string& dir, int64_t needed) {
  const int64_t free = plat::FreeSpace(dir);
  if (free >= 0 && free >= needed) return true;
  ClearMessageLine();
  WriteColor("@X04\xC4@X0C\xC4 @X0FN@X07ot enough free space on target drive @X0F! @X0C\xC4@X04\xC4   ");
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
  return OneFile(s, e, source, target, false) == FileStep::Done;
}

bool HurlOneFile(EditAreaState& s, FileEntry& e, const std::string& source, const std::string& target) {
  return OneFile(s, e, source, target, true) == FileStep::Done;
}

bool TransferEntry(EditAreaState& s, FileEntry& e, const TransferTarget& target,
                   FilesBbsAppender& appender, bool hurl) {
  e.flags &= ~kEntryWorkMark;
  ClearMessageLine();
  WriteColor(std::string(hurl ? "@X07Hurling @X0F" : "@X07Copying @X0F") + e.FileName());
  plat::Flush();
  EnsureChecked(s, e);
  std::optional<std::string> source, dest;
  if (IsFileEntry(e)) {
    source = EntryFilePath(s, e);
    dest = plat::JoinEntryPath(target.dir, e.name, e.extension);
    if (!source || !dest) return false;
    if (plat::SameFile(*source, *dest)) {
      s.pendingError = "@X0B" + e.FileName() + "@X07 is in the target directory already: left alone@X0F!";
      return false;
    }
    if (!(hurl ? HurlOneFile(s, e, *source, *dest) : CopyOneFile(s, e, *source, *dest))) return false;
  }
  if (target.area) {
    const FileEntry* one[] = {&e};
    try {
      appender.Append(target.area->listPath, target.area->dateFormat, one);
    } catch (const plat::IoError& err) {
      s.pendingError = IoErrorText("Cannot add the entry to", err);
      if (hurl && source) {
        try {
          plat::MoveFileSafely(*dest, *source, false);  // the entry stays: so does its file
        } catch (const plat::IoError&) {
          s.pendingError = "@X0B" + e.FileName() + "@X07 was moved, but its entry could not be added "
                           "there: it stays here@X0F!";
        }
      }
      return false;
    }
  }
  e.flags |= kEntryWorkMark;
  return true;
}
