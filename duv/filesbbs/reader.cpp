#include "duv/filesbbs/reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <utility>

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/areas/area_table.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"

namespace {

constexpr size_t kMaxInputLine = 255;  // what the DOS run time keeps of a line
constexpr size_t kDescWrap = 45;
constexpr size_t kTextWrap = 79;
constexpr size_t kFieldColumn = 13;  // 0-based start of the fields (column 14)

// The lines of plat::DosTextLines read from an open file a block at a time:
// memory stays one block and one line, however long the file or its lines.
class FileLineReader {
 public:
  explicit FileLineReader(plat::File& f) : f_(f), buf_(kBlock, '\0') {}

  bool Next(std::string_view& line) {
    line_.clear();
    size_t length = 0;  // of the whole line, of which line_ keeps the start
    char last = 0;
    bool any = false;
    for (;;) {
      if (pos_ == stop_) {
        if (ended_ || !Fill()) break;
      }
      const char* start = buf_.data() + pos_;
      const size_t avail = stop_ - pos_;
      const void* nl = std::memchr(start, '\n', avail);
      const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : avail;
      if (n > 0) {
        if (line_.size() < kMaxInputLine) line_.append(start, std::min(n, kMaxInputLine - line_.size()));
        length += n;
        last = start[n - 1];
        any = true;
      }
      pos_ += n;
      if (nl) {
        ++pos_;
        any = true;
        break;
      }
    }
    if (!any) return false;
    const size_t without = length > 0 && last == '\r' ? length - 1 : length;
    line = std::string_view(line_).substr(0, std::min(without, kMaxInputLine));
    return true;
  }

 private:
  // The next block; a Ctrl-Z in it ends the file there.
  bool Fill() {
    const size_t got = f_.Read(buf_.data(), buf_.size());
    pos_ = 0;
    const void* z = std::memchr(buf_.data(), '\x1A', got);
    stop_ = z ? static_cast<size_t>(static_cast<const char*>(z) - buf_.data()) : got;
    ended_ = z != nullptr || got == 0;
    return stop_ > 0;
  }

  static constexpr size_t kBlock = 64 * 1024;
  plat::File& f_;
  std::string buf_;
  size_t pos_ = 0, stop_ = 0;
  bool ended_ = false;
  std::string line_;
};

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

size_t SkipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  return pos;
}

// The blank-delimited word at pos (after any blanks); pos ends one character
// after the word, as the reader skips the blank that ends a field.
std::string_view TakeWord(std::string_view s, size_t& pos) {
  pos = SkipBlanks(s, std::min(pos, s.size()));
  const size_t start = pos;
  while (pos < s.size() && s[pos] != ' ') ++pos;
  const std::string_view word = s.substr(start, pos - start);
  if (pos < s.size()) ++pos;
  return word;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumberWord(std::string_view w) { return !w.empty() && std::all_of(w.begin(), w.end(), IsDigit); }

bool IsSeparator(char c) { return c == '-' || c == '.' || c == '/'; }

bool IsDateWord(std::string_view w) {
  return w.size() == 8 && IsDigit(w[0]) && IsDigit(w[1]) && IsSeparator(w[2]) && IsDigit(w[3]) &&
         IsDigit(w[4]) && IsSeparator(w[5]) && IsDigit(w[6]) && IsDigit(w[7]);
}

bool BeginsBracketOrLetter(std::string_view w) {
  return !w.empty() && (w[0] == '[' || plat::IsAsciiLetter(w[0]));
}

// Blanks, then one or more digits, then blanks: a counter padded inside its
// brackets.
bool IsPaddedNumber(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  const size_t digits = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == digits) return false;
  while (i < t.size() && t[i] == ' ') ++i;
  return i == t.size();
}

bool IsFileLine(std::string_view line) {
  if (line.empty()) return false;
  const unsigned char c = static_cast<unsigned char>(line[0]);
  return c > ' ' && c != '+' && c != '|' && c != ';';
}

// A size word that is not a plain decimal number counts as 0; sizes beyond
// 32 bits are held at the largest value.
int32_t SizeOfWord(std::string_view w) {
  if (!IsNumberWord(w)) return 0;
  int64_t v = 0;
  for (char c : w) {
    v = v * 10 + (c - '0');
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(v);
}

// A group that is not two digits counts as 0.
uint8_t DateGroup(std::string_view w, size_t at) {
  if (at + 1 >= w.size() || !IsDigit(w[at]) || !IsDigit(w[at + 1])) return 0;
  return static_cast<uint8_t>((w[at] - '0') * 10 + (w[at + 1] - '0'));
}

void SetDateFromWord(FileEntry& e, std::string_view w, uint8_t dateFormat) {
  const std::optional<DateOrder> order = DateOrderOfArea(dateFormat);
  if (!order) return;  // unknown order: no date
  const ListDay d = DateInOrder(DateGroup(w, 0), DateGroup(w, 3), DateGroup(w, 6), *order);
  e.day = static_cast<uint8_t>(d.day);
  e.month = static_cast<uint8_t>(d.month);
  e.year = static_cast<uint8_t>(d.year);
}

// Cut position of a line longer than max: just after the last blank at
// 1-based positions max down to 2, else max.
size_t WrapCut(std::string_view s, size_t max) {
  for (size_t p = max; p >= 2; --p) {
    if (s[p - 1] == ' ') return p;
  }
  return max;
}

enum class State { None, File, Continuation, Text };

// Where finished entries go: into a list, or one by one to a visitor.
using EntrySink = std::function<void(std::unique_ptr<FileEntry>)>;

class Parser {
 public:
  // Entries beyond maxEntries are counted in *dropped and not built.
  Parser(EntrySink sink, uint8_t dateFormat, FilesBbsLayout layout, const DescriptionFilter& filter,
         int maxEntries, int* dropped)
      : sink_(std::move(sink)),
        dateFormat_(dateFormat),
        layout_(layout),
        filter_(filter),
        maxEntries_(std::max(0, maxEntries)),
        dropped_(dropped) {
    for (auto& w : work_) w.reserve(kMaxInputLine);
  }

  void Line(std::string_view line) {
    if (IsFileLine(line)) {
      Finish();
      StartFileEntry(line);
      return;
    }
    const size_t marker = SkipBlanks(line, 0);
    if ((state_ == State::File || state_ == State::Continuation) && marker < line.size() &&
        (line[marker] == '+' || line[marker] == '|')) {
      size_t start = marker + 1;
      // A lone "|" is followed by blanks that are not part of the text; after
      // "+", and after a "|" glued to the text, every character counts.
      if (line[marker] == '|' && (start >= line.size() || line[start] == ' ')) {
        start = SkipBlanks(line, start);
      }
      AddDescription(TrimRight(line.substr(std::min(start, line.size()))));
      state_ = State::Continuation;
      return;
    }
    const std::string_view text = line.empty() ? line : line.substr(1);
    if (state_ == State::Text) {
      AddText(text);
      return;
    }
    Finish();
    StartEntry();
    current_.flags = kEntryText;
    AddText(text);
    state_ = State::Text;
  }

  // Stores the open entry with its lines at their exact length.
  void Finish() {
    if (state_ == State::None) return;
    state_ = State::None;
    if (kept_ >= maxEntries_) {
      if (dropped_) ++*dropped_;
      return;
    }
    ++kept_;
    auto e = std::make_unique<FileEntry>(std::move(current_));
    e->lines.reserve(static_cast<size_t>(used_));
    for (int i = 0; i < used_; ++i) {
      const std::string& line = work_[static_cast<size_t>(i)];
      // Most lines hold nothing the filter removes or translates: those are
      // stored as they are, which spares the filter's copy.
      if (!DescriptionNeedsFilter(line, filter_)) {
        e->lines.emplace_back(line.data(), std::min(line.size(), kMaxLineLength));
        continue;
      }
      std::string filtered = FilterDescription(line, filter_);
      e->lines.emplace_back(filtered.data(), std::min(filtered.size(), kMaxLineLength));
    }
    sink_(std::move(e));
  }

 private:
  void StartEntry() {
    current_ = FileEntry{};
    used_ = 0;
  }

  void StartFileEntry(std::string_view line) {
    StartEntry();
    const std::string nameField = UpperCase(line.substr(0, 12));
    const size_t dot = nameField.find('.');
    if (dot != std::string::npos) {
      current_.name = nameField.substr(0, std::min(dot, kMaxNameLength));
      current_.extension = std::string(TrimRight(std::string_view(nameField).substr(dot + 1, 3)));
    } else {
      current_.name = std::string(TrimRight(nameField).substr(0, kMaxNameLength));
    }

    size_t pos = kFieldColumn;
    switch (layout_) {
      case FilesBbsLayout::FE: break;
      case FilesBbsLayout::FSE: current_.size = SizeOfWord(TakeWord(line, pos)); break;
      case FilesBbsLayout::FDE: SetDateFromWord(current_, TakeWord(line, pos), dateFormat_); break;
      case FilesBbsLayout::FDSE:
        SetDateFromWord(current_, TakeWord(line, pos), dateFormat_);
        current_.size = SizeOfWord(TakeWord(line, pos));
        current_.flags = kEntryPresent;
        break;
      case FilesBbsLayout::FSDE:
        current_.size = SizeOfWord(TakeWord(line, pos));
        SetDateFromWord(current_, TakeWord(line, pos), dateFormat_);
        current_.flags = kEntryPresent;
        break;
    }

    pos = SkipBlanks(line, pos);
    if (pos < line.size() && line[pos] == '[') {
      const size_t open = pos;
      std::string_view word = TakeWord(line, pos);
      // Some tools pad the counter inside its brackets ("[   0]"): that is one
      // counter, not a lone "[" before a description "0] ...", which a save
      // would then write back for good.
      if (word.size() < 2 || word.back() != ']') {
        const size_t close = line.find(']', open + 1);
        if (close != std::string_view::npos && IsPaddedNumber(line.substr(open + 1, close - open - 1))) {
          word = line.substr(open, close - open + 1);
          pos = close + 1;
        }
      }
      std::string_view inner = word.size() >= 2 ? word.substr(1, word.size() - 2) : std::string_view{};
      while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
      const int v = StrToInt(inner);
      current_.downloadCounter = static_cast<uint8_t>(v > 0 ? v % 100 : 0);
    }
    pos = SkipBlanks(line, pos);
    state_ = State::File;
    // The first line always exists, even when it is empty.
    AddDescription(TrimRight(line.substr(std::min(pos, line.size()))));
  }

  // Long lines wrap after a blank; the rest goes on as the following lines,
  // as far as the 60 lines reach.
  void AddDescription(std::string_view text) {
    if (used_ >= kMaxEntryLines) return;
    for (;;) {
      std::string& slot = work_[static_cast<size_t>(used_++)];
      if (text.size() <= kDescWrap) {
        slot.assign(text);
        return;
      }
      const size_t cut = WrapCut(text, kDescWrap);
      slot.assign(text.substr(0, cut));
      text = text.substr(cut);
      if (used_ >= kMaxEntryLines) return;
    }
  }

  void AddText(std::string_view text) {
    while (used_ < kMaxEntryLines) {
      std::string& slot = work_[static_cast<size_t>(used_++)];
      if (text.size() <= kTextWrap) {
        slot.assign(text);
        return;
      }
      const size_t cut = WrapCut(text, kTextWrap);
      slot.assign(text.substr(0, cut));
      text = text.substr(cut);
    }
  }

  EntrySink sink_;
  uint8_t dateFormat_;
  FilesBbsLayout layout_;
  const DescriptionFilter& filter_;
  int maxEntries_;
  int* dropped_;
  int kept_ = 0;
  State state_ = State::None;
  FileEntry current_;
  std::array<std::string, kMaxEntryLines> work_;  // the lines of the open entry
  int used_ = 0;
};

}  // namespace

FilesBbsLayout LayoutFromNumber(int n) {
  return n >= 0 && n <= 4 ? static_cast<FilesBbsLayout>(n) : FilesBbsLayout::FE;
}

namespace {

// The layout decided by the first file line; nullopt for a line that does not
// decide it (empty, or beginning with a blank, "+", ";" or "|").
std::optional<FilesBbsLayout> LayoutOfLine(std::string_view line) {
  if (line.empty() || line[0] == ' ' || line[0] == '+' || line[0] == ';' || line[0] == '|')
    return std::nullopt;
  size_t pos = kFieldColumn;
  const std::string_view w1 = TakeWord(line, pos);
  const std::string_view w2 = TakeWord(line, pos);
  if (w1.empty() || BeginsBracketOrLetter(w1)) return FilesBbsLayout::FE;
  if (IsNumberWord(w1)) {
    if (BeginsBracketOrLetter(w2)) return FilesBbsLayout::FSE;
    return IsDateWord(w2) ? FilesBbsLayout::FSDE : FilesBbsLayout::FSE;
  }
  if (IsDateWord(w1)) {
    if (BeginsBracketOrLetter(w2)) return FilesBbsLayout::FDE;
    return IsNumberWord(w2) ? FilesBbsLayout::FDSE : FilesBbsLayout::FDE;
  }
  return FilesBbsLayout::FE;
}

FilesBbsLayout DetectLayoutOfOpenFile(plat::File& f) {
  FileLineReader reader(f);
  std::string_view line;
  while (reader.Next(line))
    if (const auto layout = LayoutOfLine(line)) return *layout;
  return FilesBbsLayout::FE;
}

void ParseOpenFile(plat::File& f, const EntrySink& sink, uint8_t dateFormat, FilesBbsLayout layout,
                   const FilesBbsRules& rules, int maxEntries, int* dropped) {
  Parser parser(sink, dateFormat, layout, rules.filter, maxEntries, dropped);
  FileLineReader reader(f);
  std::string_view line;
  while (reader.Next(line)) parser.Line(line);
  parser.Finish();
}

EntrySink IntoList(EntryList& list) {
  return [&list](std::unique_ptr<FileEntry> e) { list.entries.push_back(std::move(e)); };
}

void ClearList(EntryList& list) {
  list.entries.clear();
  list.taggedCount = 0;
  list.droppedEntries = 0;
}

}  // namespace

FilesBbsLayout DetectLayoutOfText(std::string_view bytes) {
  plat::DosTextLines reader(bytes, kMaxInputLine);
  std::string_view line;
  while (reader.Next(line))
    if (const auto layout = LayoutOfLine(line)) return *layout;
  return FilesBbsLayout::FE;
}

FilesBbsLayout DetectLayoutOfFile(std::string_view filesBbsPath) {
  plat::File f;
  return f.Open(filesBbsPath, plat::File::Mode::Read) ? DetectLayoutOfOpenFile(f) : FilesBbsLayout::FE;
}

FilesBbsLayout DetectLayout(const FileCfgRecord& area) { return DetectLayoutOfFile(area.listPath); }

void ParseFilesBbs(EntryList& list, std::string_view bytes, uint8_t dateFormat, FilesBbsLayout layout,
                   const FilesBbsRules& rules, int maxEntries) {
  ClearList(list);
  Parser parser(IntoList(list), dateFormat, layout, rules.filter, maxEntries, &list.droppedEntries);
  plat::DosTextLines reader(bytes, kMaxInputLine);
  std::string_view line;
  while (reader.Next(line)) parser.Line(line);
  parser.Finish();
}

bool FilesBbsStream::Open(std::string_view filesBbsPath, uint8_t dateFormat, FilesBbsRules rules) {
  dateFormat_ = dateFormat;
  rules_ = std::move(rules);
  layout_ = FilesBbsLayout::FE;
  if (!file_.Open(filesBbsPath, plat::File::Mode::Read)) return false;
  layout_ = DetectLayoutOfOpenFile(file_);
  return true;
}

void FilesBbsStream::ForEach(const std::function<void(FileEntry&)>& visit) {
  if (!file_.IsOpen()) return;
  file_.Seek(0);
  ParseOpenFile(
      file_, [&visit](std::unique_ptr<FileEntry> e) { visit(*e); }, dateFormat_, layout_, rules_,
      kNoEntryLimit, nullptr);
}

bool LoadFilesBbs(EntryList& list, const FileCfgRecord& area, FilesBbsLayout& layout,
                  const FilesBbsRules& rules, int maxEntries) {
  ClearList(list);
  layout = FilesBbsLayout::FE;
  plat::File f;
  if (!f.Open(area.listPath, plat::File::Mode::Read)) return false;
  layout = DetectLayoutOfOpenFile(f);
  f.Seek(0);
  ParseOpenFile(f, IntoList(list), area.dateFormat, layout, rules, maxEntries, &list.droppedEntries);
  return true;
}
