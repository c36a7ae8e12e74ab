// Kill, delete, adopt, rename, touch, the download counter and inserting a
// text line: the commands that change entries and files in place.
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <unordered_set>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/editarea/entry_files.h"
#include "duv/filesbbs/entries.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfs.h"

// ---- Helpers shared by the entry commands -------------------------------------

void EnsureChecked(EditAreaState& s, FileEntry& e) {
  if (e.NeedsStatusCheck()) CheckFileStatus(e, s.area, s.layout);
}

void EnsureChecked(EditAreaState& s, FileEntry& e, plat::DirHandle& areaDir) {
  if (e.NeedsStatusCheck()) CheckFileStatus(e, areaDir, s.layout);
}

std::optional<std::string> EntryFilePath(const EditAreaState& s, const FileEntry& e) {
  if (e.IsText()) return std::nullopt;
  return plat::JoinEntryPath(s.areaPath, e.name, e.extension);
}

bool AreaLooksUnmounted(const EditAreaState& s) {
  if (!plat::IsDirectory(s.areaPath)) return true;
  // The directory is read once into a set, and the listing is then matched against it. One file
  // found is enough to answer false.
  std::unordered_set<std::string> names;
  for (const plat::DirEntry& f : plat::FindFiles(s.areaPath)) names.insert(f.name);
  bool anyFile = false;
  for (const auto& e : s.list.entries) {
    if (e->IsText()) continue;
    anyFile = true;
    // Directory names are matched in upper case. An entry without an extension is looked up by its
    // bare name.
    const std::string file = UpperCase(e->extension.empty() ? e->name : e->FileName());
    if (names.count(file)) return false;
  }
  // A listing that is empty or holds only text entries names no file, so it gives no sign of an
  // unmounted drive and the answer is false.
  return anyFile;
}

namespace {

// ---- Kill and delete ---------------------------------------------------------------

constexpr std::string_view kUnmountedQuestion =
    "@X0FT@X07he area's directory is missing or empty: is its drive mounted";

// Entries that read as missing where the whole directory reads as gone need
// a second Y: the files may only be out of reach.
bool ConfirmMissingEntries(EditAreaState& s, bool tagged, plat::DirHandle& dir) {
  bool anyMissing = false;
  if (tagged) {
    for (auto& e : s.list.entries) {
      if (!e->IsTagged()) continue;
      EnsureChecked(s, *e, dir);
      anyMissing = anyMissing || e->IsMissing();
    }
  } else {
    EnsureChecked(s, s.Current(), dir);
    anyMissing = s.Current().IsMissing();
  }
  if (!anyMissing || !AreaLooksUnmounted(s)) return true;
  return AskYesNo(kUnmountedQuestion, false);
}

// Erases the entry's file when it is there; false (with the error shown)
// when the file stays, so the entry must stay too.
bool EraseEntryFile(EditAreaState& s, FileEntry& e, plat::DirHandle& dir) {
  EnsureChecked(s, e, dir);
  if (!e.IsFile()) return true;
  const std::optional<std::string> name = plat::EntryFileName(e.name, e.extension);
  const int err = name ? dir.Erase(*name) : EINVAL;
  if (err == 0 || err == ENOENT) return true;  // ENOENT: gone meanwhile
  ShowErrorAndWait("@X0FE@X07rror trying to erase @X0B" + e.FileName() + "@X0C", BeepKind::Error, "  ");
  return false;
}

// Removes the tagged entries (erasing their files first when kill is set);
// an entry whose file cannot be erased stays, tagged.
void RemoveTagged(EditAreaState& s, bool kill, plat::DirHandle& dir) {
  for (int i = 0; i < s.Count();) {
    FileEntry& e = s.list[i];
    if (!e.IsTagged() || (kill && !EraseEntryFile(s, e, dir))) {
      ++i;
      continue;
    }
    RemoveEntry(s.list, i);
  }
  s.cursor.Clamp(s.Count());
  s.cursor.PageToCurrent();
}

void RemoveCurrent(EditAreaState& s, bool kill, plat::DirHandle& dir) {
  if (kill && !EraseEntryFile(s, s.Current(), dir)) return;
  const bool wasLast = s.cursor.current == s.Count() - 1;
  RemoveEntry(s.list, s.cursor.current);
  if (wasLast && s.cursor.current > 0) {
    --s.cursor.current;
    if (s.cursor.current < s.cursor.top) s.cursor.top = std::max(s.cursor.top - s.cursor.pageSize, 0);
  }
}

void RemoveEntries(EditAreaState& s, bool kill, std::string_view taggedQuestion,
                   std::string_view oneQuestion) {
  const bool tagged = s.list.taggedCount > 0;
  if (!tagged && s.Count() == 0) return;
  if (!AskYesNo(tagged ? taggedQuestion : oneQuestion, false)) return;
  // The area's directory resolved once for the whole command.
  plat::DirHandle dir;
  OpenAreaDirectory(dir, s.areaPath);
  if (!ConfirmMissingEntries(s, tagged, dir)) return;
  if (tagged) RemoveTagged(s, kill, dir);
  else RemoveCurrent(s, kill, dir);
  if (kill) dir.Changed();
  s.changed = true;
}

// ---- Touch ------------------------------------------------------------------------------

struct DosDate {
  int day = 0, month = 0, year = 0;
};

// "1.2.3", "01-02-03", "1/2/2003": three fields in the DateFormat order. A
// date that cannot be taken leaves its row-25 error in error.
std::optional<DosDate> ParseTouchDate(std::string_view text, std::string& error) {
  const ListDay typed = ReadTypedDate(text, g_settings.DateFormat);
  DosDate d{typed.day, typed.month, typed.year};
  // Two digits as ever; a year written in full is taken as it is.
  if (d.year >= 0 && d.year < 100) d.year = FullYear(d.year);
  // A DOS date holds the years 1980 to 2107. A day the month does not have
  // (31.02.) would be stored as another day, and list and file would differ.
  if (d.year < 1980 || d.year > 2107) {
    error = "@X0FN@X07ot a valid date (1980 to 2107)@X0F!";
    return std::nullopt;
  }
  const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool monthOk = d.month >= 1 && d.month <= 12;
  const int days = monthOk ? kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0) : 0;
  if (!monthOk || d.day < 1 || d.day > days) {
    error = "@X0B" + std::string(text) + "@X07 is not a day of the calendar@X0F!";
    return std::nullopt;
  }
  return d;
}

std::string TodayText() {
  const std::tm now = plat::LocalTimeNow();
  const int d = now.tm_mday, m = now.tm_mon + 1, y = (now.tm_year + 1900) % 100;
  // A DateFormat above 2 puts the day first.
  const DateOrder order = DateOrderOfSetting(g_settings.DateFormat).value_or(DateOrder::DayMonthYear);
  return JoinDate(d, m, y, order, '.');
}

// The file's date and the entry's; an I/O error is kept for row 25 and the
// entry keeps its date.
void TouchEntry(EditAreaState& s, FileEntry& e, const DosDate& d, plat::DirHandle& dir) {
  EnsureChecked(s, e, dir);
  if (!e.IsFile()) return;
  std::optional<std::string> path = EntryFilePath(s, e);
  const std::optional<std::string> name = plat::EntryFileName(e.name, e.extension);
  if (!path || !name) return;
  try {
    SetFileDate(dir, *name, *path, d.day, d.month, d.year);
  } catch (const plat::IoError& err) {
    s.pendingError = IoErrorText("Cannot touch", err, *path);
    return;
  }
  e.day = static_cast<uint8_t>(d.day);
  e.month = static_cast<uint8_t>(d.month);
  e.year = static_cast<uint8_t>(d.year % 100);
}

// ---- Rename ------------------------------------------------------------------------------

// The name as DOS takes a long one: the first 8 characters before the dot, the
// first 3 after it. nullopt for a path, a drive, a wildcard, a character DOS
// names cannot hold, a second dot or no name before the dot.
std::optional<std::string> CutToDosName(std::string_view typed) {
  if (typed.size() > 1 && typed.back() == '.' && typed.find('.') == typed.size() - 1) typed.remove_suffix(1);
  if (std::count(typed.begin(), typed.end(), '.') > 1) return std::nullopt;
  for (char c : typed)
    if (c != '.' && !plat::IsDosNameChar(static_cast<unsigned char>(c))) return std::nullopt;
  const NameParts parts = SplitName(typed, kMaxNameLength);
  const std::string name = parts.ext.empty() ? parts.base : parts.base + "." + parts.ext;
  if (!plat::IsValidDosName(name)) return std::nullopt;
  return name;
}

// ---- Adopt --------------------------------------------------------------------------------

// A name from the disk as a line of text: control characters shown as "?".
std::string ShownName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return out;
}

// Renames the file of a name DOS cannot hold to a free 8.3 name made from it
// (~1, ~2 ... when taken), never over another file; the new name, or nullopt.
std::optional<std::string> GiveDosName(const EditAreaState& s, const std::string& old,
                                       std::unordered_set<std::string>& listed) {
  const std::optional<std::string> from = plat::JoinEntryPath(s.areaPath, old, "");
  if (!from) return std::nullopt;
  for (int serial = 0; serial < 1000; ++serial) {
    const std::string name = DosNameFor(old, serial);
    const NameParts parts = SplitName(name, kMaxNameLength);
    const std::string key = parts.base + "." + parts.ext;
    const std::optional<std::string> to = plat::JoinEntryPath(s.areaPath, name, "");
    if (listed.count(key) || !to || plat::PathExists(*to)) continue;
    if (!plat::RenamePath(*from, *to)) {
      if (plat::PathExists(*to)) continue;  // taken meanwhile
      return std::nullopt;
    }
    listed.insert(key);
    return name;
  }
  return std::nullopt;
}

void AddAdopted(EditAreaState& s, const plat::DirEntry& file, const std::tm& today, plat::DirHandle& dir) {
  const NameParts parts = SplitName(file.name, kMaxNameLength);
  auto e = std::make_unique<FileEntry>();
  e->name = parts.base;
  e->extension = CutString(parts.ext, kMaxExtLength);
  e->lines = {CutString(g_settings.EmptyDescription, kMaxLineLength)};
  if (g_settings.TouchAdopted) {
    const std::optional<std::string> path = plat::JoinEntryPath(s.areaPath, file.hostName, "");
    try {
      if (path) SetFileDate(dir, file.hostName, *path, today.tm_mday, today.tm_mon + 1, today.tm_year + 1900);
      e->day = static_cast<uint8_t>(today.tm_mday);
      e->month = static_cast<uint8_t>(today.tm_mon + 1);
      e->year = static_cast<uint8_t>((today.tm_year + 1900) % 100);
    } catch (const plat::IoError& err) {
      s.pendingError = IoErrorText("Cannot touch", err, path ? *path : file.name);
    }
  }
  InsertEntry(s.list, std::move(e), s.Count());
}

}  // namespace

// ---- The commands ---------------------------------------------------------------------------
// Each runs under GuardIo: an I/O error it does not handle itself goes to row 25.

namespace {

void KillEntriesBody(EditAreaState& s) {
  RemoveEntries(s, true, "@X0FK@X07ill @X0CALL @X07tagged entries (FILES.BBS entries @X8CAND @X07files !) ",
                "@X0FK@X07ill this entry (FILES.BBS entry @X8CAND @X07file !) ");
}

void DeleteEntriesBody(EditAreaState& s) {
  RemoveEntries(s, false,
                "@X0FD@X07elete @X0CALL @X07tagged entries (FILES.BBS entries only, not the files) ",
                "@X0FD@X07elete this entry (FILES.BBS entry only, not the file !) ");
}

void AdoptFilesBody(EditAreaState& s) {
  ShowBusyNotice(" Adopting files...");
  if (s.Count() == 0) s.cursor.current = 0;
  std::vector<plat::DirEntry> found = plat::FindFiles(s.areaPath);
  std::sort(found.begin(), found.end(),
            [](const plat::DirEntry& a, const plat::DirEntry& b) { return a.name < b.name; });
  std::unordered_set<std::string> listed;
  for (const auto& e : s.list.entries) listed.insert(e->name + "." + e->extension);
  const std::tm today = plat::LocalTimeNow();
  const int first = s.Count();
  int left = 0;
  const FilesBbsRules rules = FilesBbsRulesOf(g_settings);
  plat::DirHandle dir;  // for TouchAdopted: the directory resolved once
  if (g_settings.TouchAdopted) OpenAreaDirectory(dir, s.areaPath);
  // Uploads with names DOS cannot hold: counted, and given DOS names on Y.
  std::vector<std::string> longNames;
  for (std::string& n : plat::FindNonDosFiles(s.areaPath))
    if (!IsIgnoredFile(rules, UpperCase(n))) longNames.push_back(std::move(n));
  std::sort(longNames.begin(), longNames.end());
  const bool giveDosNames =
      !longNames.empty() &&
      AskYesNo(longNames.size() == 1
                   ? std::string("@X0E1@X07 file has a name DOS cannot hold: give it a DOS name ")
                   : "@X0E" + std::to_string(longNames.size()) +
                         "@X07 files have names DOS cannot hold: give them DOS names ",
               false);
  {
    ErrorTally errors(s);
    for (const plat::DirEntry& f : found) {
      if (IsIgnoredFile(rules, f.name)) continue;
      const NameParts parts = SplitName(f.name, kMaxNameLength);
      if (!listed.insert(parts.base + "." + CutString(parts.ext, kMaxExtLength)).second) continue;
      if (s.Count() >= kMaxEntries) {
        ++left;
        continue;
      }
      AddAdopted(s, f, today, dir);
      errors.Take();
    }
    if (giveDosNames) {
      for (const std::string& old : longNames) {
        if (s.Count() >= kMaxEntries) {
          ++left;
          continue;
        }
        const std::optional<std::string> name = GiveDosName(s, old, listed);
        if (!name) {
          s.pendingError = "@X0FC@X07annot give a DOS name to @X0B" + ShownName(old) + "@X0F!";
          errors.Take();
          continue;
        }
        dir.Refresh();
        AddAdopted(s, plat::DirEntry{*name, *name}, today, dir);
        errors.Take();
        // The name it had comes first in its description.
        std::vector<std::string>& lines = s.list[s.Count() - 1].lines;
        lines.insert(lines.begin(), CutString(ShownName(old), kMaxLineLength));
        if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
      }
    }
  }
  if (s.Count() > first) {
    s.cursor.current = first;
    s.cursor.PageToCurrent();
    s.changed = true;
  }
  if (left > 0)
    s.pendingError = "@X0E" + std::to_string(left) + "@X07 files were not adopted: the list is full@X0F!";
}

void RenameEntryBody(EditAreaState& s) {
  FileEntry& e = s.Current();
  const std::string old = e.FileName();
  std::optional<std::string> typed = AskLine("@X0FN@X07ew filename @X0F: ", 16, old, 12);
  if (!typed || typed->empty()) return;
  const std::optional<std::string> cut = CutToDosName(UpperCase(*typed));
  if (!cut) {
    s.pendingError = "@X0FN@X07ot a DOS file name: no path, wildcard or blank@X0F!";
    return;
  }
  const std::string& name = *cut;
  if (name == old) return;
  const NameParts parts = SplitName(name, kMaxNameLength);
  EnsureChecked(s, e);
  if (e.IsFile()) {
    std::optional<std::string> from = EntryFilePath(s, e);
    std::optional<std::string> to = plat::JoinEntryPath(s.areaPath, parts.base, parts.ext);
    if (!from || !to || !plat::RenamePath(*from, *to)) {
      s.pendingError = to && plat::PathExists(*to)
                           ? "@X0FC@X07annot rename to @X0B" + name + "@X07: that file exists@X0F!"
                           : "@X0FC@X07annot rename @X0B" + old + "@X07 to @X0B" + name + "@X0F!";
      return;
    }
  }
  e.name = parts.base;
  e.extension = parts.ext;
  e.flags &= ~(kEntryPresent | kEntryMissing);
  CheckFileStatus(e, s.area, s.layout);
  s.changed = true;
}

void TouchEntriesBody(EditAreaState& s) {
  std::optional<std::string> typed = AskLine("@X0FN@X07ew file date @X0F: ", 17, TodayText(), 8);
  if (!typed || typed->empty()) return;
  std::string error;
  std::optional<DosDate> date = ParseTouchDate(*typed, error);
  if (!date) {
    s.pendingError = error;
    return;
  }
  s.changed = true;
  plat::DirHandle dir;
  OpenAreaDirectory(dir, s.areaPath);
  if (s.list.taggedCount > 0) {
    ErrorTally errors(s);
    for (auto& e : s.list.entries) {
      if (!e->IsTagged()) continue;
      TouchEntry(s, *e, *date, dir);
      errors.Take();
    }
  } else {
    TouchEntry(s, s.Current(), *date, dir);
  }
}

}  // namespace

void KillEntries(EditAreaState& s) {
  GuardIo(s, [&] { KillEntriesBody(s); });
}

void DeleteEntries(EditAreaState& s) {
  GuardIo(s, [&] { DeleteEntriesBody(s); });
}

void AdoptFiles(EditAreaState& s) {
  GuardIo(s, [&] { AdoptFilesBody(s); });
}

void RenameEntry(EditAreaState& s) {
  GuardIo(s, [&] { RenameEntryBody(s); });
}

void TouchEntries(EditAreaState& s) {
  GuardIo(s, [&] { TouchEntriesBody(s); });
}

void EditDownloadCounter(EditAreaState& s) {
  FileEntry& e = s.Current();
  std::optional<std::string> typed = AskLine("@X0FD@X07ownload counter @X0F: ", 20,
                                             IntToStr(e.downloadCounter), 2, InputMode::Digits);
  if (!typed) return;
  const auto value = static_cast<uint8_t>(typed->empty() ? 0 : StrToInt(*typed));
  if (value != e.downloadCounter) s.changed = true;
  e.downloadCounter = value;
}

void InsertTextLine(EditAreaState& s) {
  if (s.Count() >= kMaxEntries) return;
  FileEntry text;
  text.flags = kEntryText;
  text.lines = {""};
  s.cursor.current = std::clamp(s.cursor.current, 0, s.Count());
  InsertEntry(s.list, text, s.cursor.current);
}
