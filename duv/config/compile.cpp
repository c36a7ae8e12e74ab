// CompileConfig: the DUV.CFG language. Keywords are looked up in one table
// per level (global or the open block); every faulty line is reported and the
// parse goes on, so one run shows the sysop all of them.
#include <optional>
#include <vector>

#include "common/cfg_keywords.h"
#include "common/textutil.h"
#include "duv/config/config.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"

namespace {

// Turns the lines of DUV.CFG into a Settings record and a list of messages. CompileConfig feeds
// the lines, numbered from 1, to one Compiler, which splits each into an upper-cased keyword and a
// value and hands them to Global or, while block_ is set, to InBlock. Table keywords are looked up
// with Find, and Apply converts the value and stores it through a pointer to member. The open
// block, its entry and the current CTRL-F key carry over from one line to the next, so the lines
// must pass through the same Compiler in file order.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// Takes "$" with two hex digits or a decimal number: "$1F" gives 1 * 16 + 15 = 31, and "300" keeps
// its low byte, 44. After the "$", fewer than two digits give 0, a character that is no hex digit
// counts as 0, and anything past the second digit is ignored.
uint8_t ColourValue(std::string_view v) {
  if (!v.empty() && v[0] == '$') {
    if (v.size() < 3) return 0;
    return static_cast<uint8_t>(HexDigit(v[1]) * 16 + HexDigit(v[2]));
  }
  return static_cast<uint8_t>(StrToInt(v) & 0xFF);
}

// The kind decides which type of member pointer is taken out of f.ref, so a table row must pair
// its kind with a member of that type.
template <class R>
void Apply(R& rec, const CfgField<R>& f, std::string_view v) {
  switch (f.kind) {
    case CfgKind::Str: rec.*std::get<std::string R::*>(f.ref) = CutString(v, f.max); return;
    case CfgKind::StrUpper: rec.*std::get<std::string R::*>(f.ref) = UpperCase(CutString(v, f.max)); return;
    case CfgKind::ToPath:
      rec.*std::get<std::string R::*>(f.ref) = UpperCase(CutString(WithoutSeparator(v), f.max));
      return;
    // The keyword alone switches the option on; with a value, only TRUE in any letter case does,
    // so "Yes" or "1" switches it off.
    case CfgKind::Bool: rec.*std::get<bool R::*>(f.ref) = v.empty() || UpperCase(v) == "TRUE"; return;
    case CfgKind::Byte: rec.*std::get<uint8_t R::*>(f.ref) = static_cast<uint8_t>(StrToInt(v) & 0xFF); return;
    case CfgKind::Int16: rec.*std::get<int16_t R::*>(f.ref) = StrToInt(v); return;
    case CfgKind::Char:
      if (!v.empty()) rec.*std::get<char R::*>(f.ref) = v[0];
      return;
    case CfgKind::CharUpper:
      if (!v.empty()) rec.*std::get<char R::*>(f.ref) = plat::AsciiUpper(v[0]);
      return;
    // Unlike the two kinds above, an empty value is stored here, as the zero character, instead of
    // keeping what the field held.
    case CfgKind::Comma: rec.*std::get<char R::*>(f.ref) = v.empty() ? '\0' : v[0]; return;
    case CfgKind::Colour: rec.*std::get<uint8_t R::*>(f.ref) = ColourValue(v); return;
    case CfgKind::Range:
      // Shorter values keep the range open rather than half-set.
      if (v.size() >= 2) rec.*std::get<std::array<char, 2> R::*>(f.ref) = {v[0], v[1]};
      return;
  }
}

// Only the table's names are upper-cased, so the keyword must arrive in upper case. The result
// points into the table and is good only as long as the table lives.
template <class R>
const CfgField<R>* Find(const std::vector<CfgField<R>>& table, std::string_view keyword) {
  for (const CfgField<R>& f : table)
    if (UpperCase(f.name) == keyword) return &f;
  return nullptr;
}

// How the messages name each kind of block.
struct BlockWords {
  std::string_view label;   // "an Archiver", as the unknown-keyword message says it
  std::string_view plural;  // as the limit message says it
};

BlockWords WordsOf(CfgBlock block) {
  switch (block) {
    case CfgBlock::Archiver: return {"an Archiver", "archivers"};
    case CfgBlock::Viewer: return {"a Viewer", "viewers"};
    // The plural stays empty because Open returns for this block before it could build a limit
    // message.
    case CfgBlock::CtrlF: return {"a CTRL-F", ""};
    case CfgBlock::HurlWizard: return {"a HurlWizard", "HurlWizards"};
    case CfgBlock::AllFiles: return {"an AllFiles", "AllFiles"};
    case CfgBlock::NewFiles: return {"a NewFiles", "NewFiles"};
    case CfgBlock::FreqList: return {"a FREQList", "FREQLists"};
  }
  return {};
}

const CfgBlockInfo* FindBlock(std::string_view keyword) {
  for (const CfgBlockInfo& b : CfgBlocks())
    if (UpperCase(b.name) == keyword) return &b;
  return nullptr;
}

std::string LimitMessage(std::size_t max, std::string_view plural, int line) {
  return "Error : you can only have " + std::to_string(max) + " " + std::string(plural) + " ! (line " +
         std::to_string(line) + ").";
}

// The parser's state while it walks the lines.
class Compiler {
 public:
  explicit Compiler(ConfigCompile& out) : s_(out.settings), messages_(out.messages) {}

  void Line(std::string_view line, int n) {
    line = line.substr(0, kMaxString);
    // A semicolon starts a comment only in the first column.
    if (line.empty() || line[0] == ';') return;
    const std::size_t eq = line.find('=');
    // Without "=" eq is npos and substr takes the whole line, so a bare keyword is accepted with
    // an empty value.
    const std::string keyword = UpperCase(TrimSpaces(line.substr(0, eq)));
    std::string value = eq == std::string_view::npos ? std::string() : TrimSpaces(line.substr(eq + 1));
    // The quotes come off after the trimming, so spaces inside them survive. A lone quote is both
    // first and last character and becomes an empty value.
    if (!value.empty() && value.front() == '"' && value.back() == '"')
      value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
    if (!block_) Global(keyword, value, n);
    else InBlock(keyword, value, n);
  }

 private:
  void Fail(std::string message) { messages_.push_back(std::move(message)); }

  void Global(const std::string& keyword, std::string_view value, int n) {
    if (const CfgField<Settings>* f = Find(CfgFields<Settings>(), keyword)) {
      Apply(s_, *f, value);
      return;
    }
    // This keyword may be repeated: each line fills the next slot, and once the slots are used up
    // the value is dropped with a message.
    if (keyword == UpperCase(kCfgIgnoreFile)) {
      if (s_.IgnoreFileCount >= kMaxIgnoreFiles) {
        Fail(LimitMessage(kMaxIgnoreFiles, "IgnoreFiles", n));
        return;
      }
      s_.IgnoreFile[s_.IgnoreFileCount++] = CutString(value, kCfgIgnoreFileMax);
      return;
    }
    if (const CfgBlockInfo* b = FindBlock(keyword)) {
      Open(*b, n);
      return;
    }
    Fail("Unknown keyword " + keyword + " in DUV.CFG (line " + std::to_string(n) + ").");
  }

  // Chooses where the lines of the block will go. With room left, the count grows and entry_ is
  // the new last index; with a full table of, say, 10, the count stays 10 and entry_ is 9, so the
  // lines that follow still have a valid place.
  void Open(const CfgBlockInfo& b, int n) {
    block_ = b.block;
    if (b.block == CfgBlock::CtrlF) {
      // Help and Cmd lines that come before any Key line belong to the first key.
      key_ = 1;
      return;
    }
    uint8_t& count = s_.*b.count;
    if (count >= b.max)
      Fail(LimitMessage(b.max, WordsOf(b.block).plural, n));  // the block refills the last entry
    else ++count;
    entry_ = count - 1;
  }

  // Only the end keyword leaves the block. A keyword that would open another block is looked up
  // here like any other and reported if this block does not know it.
  void InBlock(const std::string& keyword, std::string_view value, int n) {
    if (keyword == UpperCase(kCfgEnd)) {
      block_.reset();
      return;
    }
    bool known = false;
    switch (*block_) {
      case CfgBlock::Archiver: known = Fill(s_.archivers[entry_], keyword, value); break;
      case CfgBlock::Viewer: known = Fill(s_.viewers[entry_], keyword, value); break;
      case CfgBlock::HurlWizard: known = Fill(s_.hurlwizards[entry_], keyword, value); break;
      case CfgBlock::AllFiles: known = Fill(s_.allfiles[entry_], keyword, value); break;
      case CfgBlock::NewFiles: known = Fill(s_.newfiles[entry_], keyword, value); break;
      case CfgBlock::FreqList: known = Fill(s_.freqlists[entry_], keyword, value); break;
      case CfgBlock::CtrlF: known = CtrlF(keyword, value); break;
    }
    if (!known)
      Fail("Error : unknown keyword " + keyword + " found in " + std::string(WordsOf(*block_).label) +
           " block (line " + std::to_string(n) + ").");
  }

  // The result tells whether the keyword exists, not whether its value made sense; Apply converts
  // odd values without a message.
  template <class R>
  static bool Fill(R& rec, const std::string& keyword, std::string_view value) {
    const CfgField<R>* f = Find(CfgFields<R>(), keyword);
    if (f) Apply(rec, *f, value);
    return f != nullptr;
  }

  // A Key outside 1-10 is reported like an unknown keyword; the Help and Cmd
  // lines after it have no key to go to and are dropped.
  bool CtrlF(const std::string& keyword, std::string_view value) {
    if (keyword == UpperCase(kCfgCtrlFKey)) {
      const int k = StrToInt(value);
      key_ = (k >= 1 && k <= static_cast<int>(kMaxCtrlFKeys)) ? k : 0;
      return key_ != 0;
    }
    if (keyword == UpperCase(kCfgCtrlFHelp)) {
      // Keys count from 1 and the arrays from 0, so key 10 uses slot 9.
      if (key_ != 0) s_.CtrlFHelp[key_ - 1] = CutString(value, kCfgCtrlFHelpMax);
      // Known even when the text was dropped, so a bad Key gives one message and not another for
      // each line below it.
      return true;
    }
    if (keyword == UpperCase(kCfgCtrlFCmd)) {
      if (key_ != 0) s_.CtrlFCmd[key_ - 1] = CutString(value, kCfgCtrlFCmdMax);
      return true;
    }
    return false;
  }

  // Both references point into the ConfigCompile given to the constructor, which must outlive the
  // Compiler.
  Settings& s_;
  std::vector<std::string>& messages_;
  std::optional<CfgBlock> block_;
  // Has a meaning only while a block other than CTRL-F is open; Open sets it.
  std::size_t entry_ = 0;
  int key_ = 0;
};

}  // namespace

ConfigCompile CompileConfig(const std::vector<std::string>& lines) {
  ConfigCompile out;
  Compiler compiler(out);
  int n = 0;
  for (const std::string& line : lines) compiler.Line(line, ++n);
  // Checked after the last line because the keyword may stand anywhere; "TempPath=" without a
  // value counts as not found too.
  if (out.settings.TempPath.empty())
    out.messages.push_back("Error : TempPath keyword not found in DUV.CFG !");
  return out;
}

ConfigCompile CompileConfigText(std::string_view text) {
  return CompileConfig(plat::SplitDosText(text, kMaxString));
}
