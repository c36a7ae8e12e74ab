#include "duv/filesbbs/writer.h"

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "platform/dosfs.h"

namespace {

constexpr std::string_view kEol = "\r\n";

// The date as the area's FILES.BBS writes it; empty for an unknown order.
std::string DateField(const FileEntry& e, uint8_t dateFormat, char separator) {
  const std::optional<DateOrder> order = DateOrderOfArea(dateFormat);
  if (!order) return {};
  return JoinDate(e.day, e.month, e.year % 100, *order, separator);
}

std::string SizeField(int32_t size) {
  std::string s = std::to_string(size);
  if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
  return s;
}

void AppendDescriptionLine(std::string& out, std::string_view line, char firstSpaceChar) {
  if (!line.empty() && line[0] == ' ') {
    // ProBoard skips leading blanks of a description line.
    out += firstSpaceChar;
    line.remove_prefix(1);
  }
  out += line;
  out += kEol;
}

void CommitText(std::string_view path, std::string_view head, std::string_view text) {
  plat::AtomicFile out;
  out.Begin(path);
  out.Write(head);
  out.Write(text);
  out.Commit();
}

}  // namespace

std::string FormatEntry(const FileEntry& e, uint8_t dateFormat, FilesBbsLayout layout,
                        const FilesBbsRules& rules) {
  std::string out;
  AppendEntry(out, e, dateFormat, layout, rules);
  return out;
}

void AppendEntry(std::string& out, const FileEntry& e, uint8_t dateFormat, FilesBbsLayout layout,
                 const FilesBbsRules& rules) {
  if (e.IsText()) {
    if (e.lines.empty()) {
      out += ' ';
      out += kEol;
      return;
    }
    for (const std::string& l : e.lines) {
      out += ' ';
      out += l;
      out += kEol;
    }
    return;
  }
  const size_t start = out.size();
  out += e.name;
  out += '.';
  out += e.extension;
  if (out.size() - start < 12) out.append(12 - (out.size() - start), ' ');
  const std::string date = DateField(e, dateFormat, rules.dateSeparator);
  auto addDate = [&] {
    if (!date.empty()) out += " " + date;
  };
  switch (layout) {
    case FilesBbsLayout::FE: break;
    case FilesBbsLayout::FDSE:
      addDate();
      out += Concat({" ", SizeField(e.size)});
      break;
    case FilesBbsLayout::FSDE:
      out += Concat({" ", SizeField(e.size)});
      addDate();
      break;
    case FilesBbsLayout::FSE: out += Concat({" ", SizeField(e.size)}); break;
    case FilesBbsLayout::FDE: addDate(); break;
  }
  if (rules.writeDownloadCounters) out += " [" + TwoDigits(e.downloadCounter) + "]";
  out += ' ';
  if (e.lines.empty()) {
    out += kEol;
    return;
  }
  AppendDescriptionLine(out, e.lines[0], rules.firstSpaceChar);
  for (size_t i = 1; i < e.lines.size(); ++i) {
    out += rules.extendedDescChar;
    AppendDescriptionLine(out, e.lines[i], rules.firstSpaceChar);
  }
}

void AppendEntries(std::string& out, const EntryList& list, int first, int last, uint8_t dateFormat,
                   FilesBbsLayout layout, const FilesBbsRules& rules) {
  if (first < 0) first = 0;
  if (last >= list.Count()) last = list.Count() - 1;
  // Room for all of it at once: the text is not moved while it grows.
  size_t room = 0;
  for (int i = first; i <= last; ++i) {
    room += 40;  // name, size, date, counter and line ends
    for (const std::string& l : list[i].lines) room += l.size() + 3;
  }
  out.reserve(out.size() + room);
  for (int i = first; i <= last; ++i) AppendEntry(out, list[i], dateFormat, layout, rules);
}

std::string BackupFileName(std::string_view path) {
  // Only a dot of the file name counts: a dot in a directory name must not
  // send the backup into another directory.
  const size_t nameStart = path.find_last_of("\\/:") + 1;  // npos + 1 == 0
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < nameStart) return std::string(path) + ".BAK";
  std::string ext = UpperCase(path.substr(dot + 1, 3));
  // FILES.BAK and files.bak are one file on DOS: never copy a file onto itself.
  return std::string(path.substr(0, dot + 1)) + (ext == "BAK" ? "BKP" : "BAK");
}

void BackupFilesBbs(std::string_view filesBbsPath) {
  // Through a temporary like every other write: the backup is always a whole
  // old or a whole new copy, also on a full disk or a killed save.
  plat::File in;
  if (!in.Open(filesBbsPath, plat::File::Mode::Read))
    throw plat::IoError("open", std::string(filesBbsPath), plat::OpenErrorText(in.OpenError()));
  plat::AtomicFile out;
  out.Begin(BackupFileName(filesBbsPath));
  std::string block(16384, '\0');
  while (const size_t got = in.Read(block.data(), block.size())) out.Write({block.data(), got});
  if (const std::optional<uint32_t> stamp = plat::GetFileDosTime(filesBbsPath)) out.SetDosTime(*stamp);
  out.Commit();
}

void SaveFilesBbs(const EntryList& list, std::string_view path, uint8_t dateFormat, FilesBbsLayout layout,
                  const FilesBbsRules& rules) {
  if (list.Truncated()) {
    throw plat::IoError("write", std::string(path), "more than 5000 entries; saving would drop the rest");
  }
  const bool existed = FileExists(path);
  if (!existed && !CreateFileWithPath(path)) {
    throw plat::IoError("create", std::string(path), "cannot create the file or its directory");
  }
  // A file created just now is empty: backing it up would only overwrite an
  // older backup with nothing.
  if (existed && rules.backup) BackupFilesBbs(path);
  // The text of the last save is built again in the same memory: a save of a
  // big area costs no fresh pages.
  thread_local std::string text;
  text.clear();
  AppendEntries(text, list, 0, list.Count() - 1, dateFormat, layout, rules);
  CommitText(path, {}, text);
}

FilesBbsAppender::Target& FilesBbsAppender::Scan(std::string_view path, bool backUp) {
  const bool existed = plat::PathExists(path);
  if (existed && !FileExists(path)) throw plat::IoError("open", std::string(path), "cannot read the file");
  if (!existed && !CreateFileWithPath(path))
    throw plat::IoError("create", std::string(path), "cannot create the file or its directory");
  if (!plat::CanWriteFile(path)) throw plat::IoError("open", std::string(path), "the file is read-only");
  if (existed && backUp && rules_.backup) BackupFilesBbs(path);
  std::optional<std::string> old = plat::ReadWholeFile(path);
  if (!old) throw plat::IoError("read", std::string(path), "cannot open the file");
  Target t;
  t.path = std::string(path);
  t.layout = DetectLayoutOfText(*old);
  // New lines must be seen by every reader: not hidden behind an end-of-file
  // mark, not glued to a last line that lacks its line end.
  const size_t eof = old->find('\x1A');
  t.writeAt = static_cast<int64_t>(eof == std::string::npos ? old->size() : eof);
  t.needsLineEnd = t.writeAt > 0 && (*old)[static_cast<size_t>(t.writeAt) - 1] != '\n';
  t.knownSize = static_cast<int64_t>(old->size());
  for (Target& known : targets_)
    if (known.path == t.path) return known = t;
  return targets_.emplace_back(std::move(t));
}

void FilesBbsAppender::Prepare(std::string_view path) {
  for (const Target& t : targets_)
    if (t.path == path) return;
  Scan(path, true);
}

FilesBbsLayout FilesBbsAppender::LayoutOf(std::string_view path) {
  Prepare(path);
  for (const Target& t : targets_)
    if (t.path == path) return t.layout;
  return FilesBbsLayout::FE;
}

void FilesBbsAppender::Append(std::string_view path, uint8_t dateFormat,
                              std::span<const FileEntry* const> entries) {
  Prepare(path);
  Target* t = nullptr;
  for (Target& known : targets_)
    if (known.path == path) t = &known;
  // Changed by someone else since the last step: read it again (no second backup).
  if (plat::FileSize(path).value_or(-1) != t->knownSize) t = &Scan(path, false);
  std::string text = t->needsLineEnd ? std::string(kEol) : std::string();
  for (const FileEntry* e : entries)
    if (e) text += FormatEntry(*e, dateFormat, t->layout, rules_);
  plat::AppendBytes(path, t->writeAt, text);
  t->writeAt += static_cast<int64_t>(text.size());
  t->knownSize = t->writeAt;
  t->needsLineEnd = false;
}

void AppendEntries(std::string_view path, uint8_t dateFormat, std::span<const FileEntry* const> entries,
                   const FilesBbsRules& rules) {
  FilesBbsAppender appender(rules);
  appender.Append(path, dateFormat, entries);
}
