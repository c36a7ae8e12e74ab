// CompileConfig: the DUV.CFG language. Keywords are looked up in one table
// per level (global or the open block); every faulty line is reported and the
// parse goes on, so one run shows the sysop all of them.
#include <optional>
#include <variant>
#include <vector>

#include "common/textutil.h"
#include "duv/config/config.h"
#include "platform/dosfs.h"

namespace {

// How a value is converted into its field.
enum class Kind {
  Str,       // first max characters
  StrUpper,  // first max characters, upper-cased
  ToPath,    // trailing backslash removed, first max characters, upper-cased
  Bool,      // on when empty or TRUE in any case
  Byte,      // number, low 8 bits
  Int16,     // number
  Char,      // first character; empty keeps the field
  CharUpper, // first character upper-cased; empty keeps the field
  Comma,     // first character; empty gives character 0
  Colour,    // "$hl" hex nibbles, or a number's low 8 bits
  Range,     // first two characters as they are
};

template <class R>
using FieldRef = std::variant<std::string R::*, bool R::*, uint8_t R::*, int16_t R::*, char R::*,
                              std::array<char, 2> R::*>;

template <class R>
struct Field {
  std::string_view name;
  Kind kind;
  FieldRef<R> ref;
  std::size_t max = 0;
};

template <class R>
Field<R> S(std::string_view n, std::string R::*m, std::size_t max, Kind k = Kind::Str) {
  return {n, k, m, max};
}
template <class R>
Field<R> B(std::string_view n, bool R::*m) {
  return {n, Kind::Bool, m};
}
template <class R>
Field<R> N8(std::string_view n, uint8_t R::*m) {
  return {n, Kind::Byte, m};
}
template <class R>
Field<R> N16(std::string_view n, int16_t R::*m) {
  return {n, Kind::Int16, m};
}
template <class R>
Field<R> C(std::string_view n, char R::*m, Kind k = Kind::Char) {
  return {n, k, m};
}
template <class R>
Field<R> Col(std::string_view n, uint8_t R::*m) {
  return {n, Kind::Colour, m};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

uint8_t ColourValue(std::string_view v) {
  if (!v.empty() && v[0] == '$') {
    if (v.size() < 3) return 0;
    return static_cast<uint8_t>(HexDigit(v[1]) * 16 + HexDigit(v[2]));
  }
  return static_cast<uint8_t>(StrToInt(v) & 0xFF);
}

template <class R>
void Apply(R& rec, const Field<R>& f, std::string_view v) {
  switch (f.kind) {
    case Kind::Str:
      rec.*std::get<std::string R::*>(f.ref) = CutString(v, f.max);
      return;
    case Kind::StrUpper:
      rec.*std::get<std::string R::*>(f.ref) = UpperCase(CutString(v, f.max));
      return;
    case Kind::ToPath:
      if (!v.empty() && v.back() == '\\') v.remove_suffix(1);
      rec.*std::get<std::string R::*>(f.ref) = UpperCase(CutString(v, f.max));
      return;
    case Kind::Bool:
      rec.*std::get<bool R::*>(f.ref) = v.empty() || UpperCase(v) == "TRUE";
      return;
    case Kind::Byte:
      rec.*std::get<uint8_t R::*>(f.ref) = static_cast<uint8_t>(StrToInt(v) & 0xFF);
      return;
    case Kind::Int16:
      rec.*std::get<int16_t R::*>(f.ref) = StrToInt(v);
      return;
    case Kind::Char:
      if (!v.empty()) rec.*std::get<char R::*>(f.ref) = v[0];
      return;
    case Kind::CharUpper:
      if (!v.empty()) rec.*std::get<char R::*>(f.ref) = UpperCase(v.substr(0, 1))[0];
      return;
    case Kind::Comma:
      rec.*std::get<char R::*>(f.ref) = v.empty() ? '\0' : v[0];
      return;
    case Kind::Colour:
      rec.*std::get<uint8_t R::*>(f.ref) = ColourValue(v);
      return;
    case Kind::Range:
      // Shorter values keep the range open rather than half-set.
      if (v.size() >= 2) rec.*std::get<std::array<char, 2> R::*>(f.ref) = {v[0], v[1]};
      return;
  }
}

template <class R>
const Field<R>* Find(const std::vector<Field<R>>& table, std::string_view keyword) {
  for (const Field<R>& f : table)
    if (UpperCase(f.name) == keyword) return &f;
  return nullptr;
}

using St = Settings;

const std::vector<Field<St>>& GlobalFields() {
  static const std::vector<Field<St>> t = {
      S("DUVPath", &St::DUVPath, 255),
      S("TempPath", &St::TempPath, 255),
      S("LogFile", &St::LogFile, 100),
      B("StartinEditAreas", &St::StartinEditAreas),
      B("ExitAfterUpdate", &St::ExitAfterUpdate),
      B("ShellToFilePath", &St::ShellToFilePath),
      B("BackupFILESBBS", &St::BackupFILESBBS),
      B("TouchAdopted", &St::TouchAdopted),
      B("WriteDLCounters", &St::WriteDLCounters),
      C("ExtendedDescChar", &St::ExtendedDescChar),
      C("FirstSpaceChar", &St::FirstSpaceChar),
      N8("DateFormat", &St::DateFormat),
      C("CDROMDateSeparator", &St::CDROMDateSeparator),
      C("CommaChar", &St::CommaChar, Kind::Comma),
      N8("DefaultSort", &St::DefaultSort),
      N8("AutoSort", &St::AutoSort),
      S("UploadLog", &St::UploadLog, 100),
      N16("DefaultRewardTime", &St::DefaultRewardTime),
      N16("DefaultRewardKBytes", &St::DefaultRewardKBytes),
      N16("DefaultPunishTime", &St::DefaultPunishTime),
      N16("DefaultPunishKBytes", &St::DefaultPunishKBytes),
      N16("DefaultRewardCredits", &St::DefaultRewardCredits),
      N16("DefaultPunishCredits", &St::DefaultPunishCredits),
      B("KillAfterPunish", &St::KillAfterPunish),
      B("FilterPCB", &St::FilterPCB),
      B("FilterANSI", &St::FilterANSI),
      B("FilterPipe", &St::FilterPipe),
      B("FilterHighASCII", &St::FilterHighASCII),
      S("EmptyDescription", &St::EmptyDescription, 79),
      B("BeepNormal", &St::BeepNormal),
      B("BeepQuestion", &St::BeepQuestion),
      B("BeepError", &St::BeepError),
      N8("DefaultStatusBar", &St::DefaultStatusBar),
      Col("StatusNormalColor", &St::StatusNormalColor),
      Col("StatusHighColor", &St::StatusHighColor),
      Col("EAFilenameColor", &St::EAFilenameColor),
      Col("EATaggedFilenameColor", &St::EATaggedFilenameColor),
      Col("EAHighFilenameColor", &St::EAHighFilenameColor),
      Col("EAHighTaggedFilenameColor", &St::EAHighTaggedFilenameColor),
      C("EATagFlag", &St::EATagFlag),
      Col("EATagFlagColor", &St::EATagFlagColor),
      Col("EAHighTagFlagColor", &St::EAHighTagFlagColor),
      Col("EAEmptyColor", &St::EAEmptyColor),
      Col("EASizeColor", &St::EASizeColor),
      C("EADateSeparatorChar", &St::EADateSeparatorChar),
      Col("EADateDigitsColor", &St::EADateDigitsColor),
      Col("EADateSeparatorColor", &St::EADateSeparatorColor),
      Col("EAMissingColor", &St::EAMissingColor),
      Col("EATextColor", &St::EATextColor),
      Col("EADescColor", &St::EADescColor),
      Col("EADLCountColor", &St::EADLCountColor),
      Col("EAFrameColor", &St::EAFrameColor),
      Col("EAAreaNameColor", &St::EAAreaNameColor),
      Col("EAEntryCountTextColor", &St::EAEntryCountTextColor),
      Col("EAEntryCountNumbersColor", &St::EAEntryCountNumbersColor),
      Col("EATaggedIndicatorOnColor", &St::EATaggedIndicatorOnColor),
      Col("EATaggedIndicatorOffColor", &St::EATaggedIndicatorOffColor),
      Col("EAChangedIndicatorOnColor", &St::EAChangedIndicatorOnColor),
      Col("EAChangedIndicatorOffColor", &St::EAChangedIndicatorOffColor),
      Col("EDDescColor", &St::EDDescColor),
      Col("EDEODColor", &St::EDEODColor),
      Col("EDEODLineColor", &St::EDEODLineColor),
      Col("EDLine1FilenameColor", &St::EDLine1FilenameColor),
      Col("EDLine1MissingColor", &St::EDLine1MissingColor),
      Col("EDLine1NumbersColor", &St::EDLine1NumbersColor),
      Col("EDLine1RestColor", &St::EDLine1RestColor),
      Col("EDFrameColor", &St::EDFrameColor),
      Col("EDXYColor", &St::EDXYColor),
      Col("SALine1Color", &St::SALine1Color),
      Col("SAFrameColor", &St::SAFrameColor),
      Col("SANumColor", &St::SANumColor),
      Col("SAHighNumColor", &St::SAHighNumColor),
      Col("SANameColor", &St::SANameColor),
      Col("SAHighNameColor", &St::SAHighNameColor),
      Col("SALevelColor", &St::SALevelColor),
      Col("SAPathColor", &St::SAPathColor),
      S("DefaultViewerCmd", &St::DefaultViewerCmd, 100),
      N8("FREQListFormat", &St::FREQListFormat),
      N8("AllFilesDateFormat", &St::AllFilesDateFormat),
      C("AllFilesDateSeparator", &St::AllFilesDateSeparator),
      B("AllFilesWriteDLCounters", &St::AllFilesWriteDLCounters),
      C("AllFilesNewMarker", &St::AllFilesNewMarker),
      S("AllFilesMissingString", &St::AllFilesMissingString, 15),
      S("MissingList_fn", &St::MissingList_fn, 100),
      B("MissingListScanCD", &St::MissingListScanCD),
      S("OrphanList_fn", &St::OrphanList_fn, 100),
      B("OrphanListScanCD", &St::OrphanListScanCD),
      N8("HTMLNaming", &St::HTMLNaming),
      N16("HTMLNewDays", &St::HTMLNewDays),
      C("HTMLNewMarker", &St::HTMLNewMarker),
      B("HTMLLowerCase", &St::HTMLLowerCase),
      B("HTMLWriteDLCounters", &St::HTMLWriteDLCounters),
      S("HTMLHead", &St::HTMLHead, 12),
      S("HTMLFoot", &St::HTMLFoot, 12),
  };
  return t;
}

const std::vector<Field<ArchiverDef>>& ArchiverFields() {
  using A = ArchiverDef;
  static const std::vector<Field<A>> t = {
      S("Type", &A::Type, 3, Kind::StrUpper),
      S("Extract", &A::Extract, 100),
      S("Update", &A::Update, 100),
  };
  return t;
}

const std::vector<Field<ViewerDef>>& ViewerFields() {
  using V = ViewerDef;
  static const std::vector<Field<V>> t = {
      S("Type", &V::Type, 3, Kind::StrUpper),
      S("Cmd", &V::Cmd, 100),
  };
  return t;
}

const std::vector<Field<HurlWizardDef>>& HurlWizardFields() {
  using H = HurlWizardDef;
  static const std::vector<Field<H>> t = {
      S("ToPath", &H::ToPath, 79, Kind::ToPath),
      S("WildCard", &H::WildCard, 12),
      {"fnRange", Kind::Range, &H::fnRange},
      S("InDesc", &H::InDesc, 45),
  };
  return t;
}

const std::vector<Field<AllFilesDef>>& AllFilesFields() {
  using A = AllFilesDef;
  static const std::vector<Field<A>> t = {
      C("Tag", &A::Tag, Kind::CharUpper),
      S("fn", &A::fn, 100),
      N16("Group", &A::Group),
      N16("MinLevel", &A::MinLevel),
      N16("MaxLevel", &A::MaxLevel),
      S("LHead", &A::LHead, 12),
      S("LFoot", &A::LFoot, 12),
      S("AHead", &A::AHead, 12),
      S("AFoot", &A::AFoot, 12),
      N16("NewDays", &A::NewDays),
      S("Overview", &A::Overview, 100),
      S("OHead", &A::OHead, 12),
      S("OLine", &A::OLine, 12),
      S("OFoot", &A::OFoot, 12),
  };
  return t;
}

const std::vector<Field<NewFilesDef>>& NewFilesFields() {
  using N = NewFilesDef;
  static const std::vector<Field<N>> t = {
      C("Tag", &N::Tag, Kind::CharUpper),
      S("fn", &N::fn, 100),
      N16("Group", &N::Group),
      N16("MinLevel", &N::MinLevel),
      N16("MaxLevel", &N::MaxLevel),
      S("LHead", &N::LHead, 12),
      S("LFoot", &N::LFoot, 12),
      S("AHead", &N::AHead, 12),
      S("AFoot", &N::AFoot, 12),
      N16("NewDays", &N::NewDays),
  };
  return t;
}

const std::vector<Field<FreqListDef>>& FreqListFields() {
  using F = FreqListDef;
  static const std::vector<Field<F>> t = {
      C("Tag", &F::Tag, Kind::CharUpper),
      S("fn", &F::fn, 100),
      N16("Group", &F::Group),
      N16("MinLevel", &F::MinLevel),
      N16("MaxLevel", &F::MaxLevel),
  };
  return t;
}

enum class Block { None, Archiver, Viewer, CtrlF, HurlWizard, AllFiles, NewFiles, FreqList };

struct BlockInfo {
  Block block;
  std::string_view keyword;  // upper-cased block name
  std::string_view label;    // "an Archiver", as the unknown-keyword message says it
  std::string_view plural;   // as the limit message says it
  std::size_t max;
  uint8_t Settings::*count;
};

constexpr BlockInfo kBlocks[] = {
    {Block::Archiver, "ARCHIVER", "an Archiver", "archivers", kMaxArchivers, &Settings::ArchiverCount},
    {Block::Viewer, "VIEWER", "a Viewer", "viewers", kMaxViewers, &Settings::ViewerCount},
    {Block::CtrlF, "CTRL-F", "a CTRL-F", "", kMaxCtrlFKeys, nullptr},
    {Block::HurlWizard, "HURLWIZARD", "a HurlWizard", "HurlWizards", kMaxHurlWizards,
     &Settings::HurlWizardCount},
    {Block::AllFiles, "ALLFILES", "an AllFiles", "AllFiles", kMaxAllFiles, &Settings::AllFilesCount},
    {Block::NewFiles, "NEWFILES", "a NewFiles", "NewFiles", kMaxNewFiles, &Settings::NewFilesCount},
    {Block::FreqList, "FREQLIST", "a FREQList", "FREQLists", kMaxFreqLists, &Settings::FreqListCount},
};

const BlockInfo* FindBlock(std::string_view keyword) {
  for (const BlockInfo& b : kBlocks)
    if (b.keyword == keyword) return &b;
  return nullptr;
}

const BlockInfo& InfoOf(Block block) {
  for (const BlockInfo& b : kBlocks)
    if (b.block == block) return b;
  return kBlocks[0];
}

std::string LimitMessage(std::size_t max, std::string_view plural, int line) {
  return "Error : you can only have " + std::to_string(max) + " " + std::string(plural) +
         " ! (line " + std::to_string(line) + ").";
}

// The parser's state while it walks the lines.
class Compiler {
 public:
  explicit Compiler(Settings& s) : s_(s) {}

  void Line(std::string_view line, int n) {
    if (line.empty() || line[0] == ';') return;
    const std::size_t eq = line.find('=');
    const std::string keyword = UpperCase(TrimSpaces(line.substr(0, eq)));
    std::string value = eq == std::string_view::npos ? std::string() : TrimSpaces(line.substr(eq + 1));
    if (!value.empty() && value.front() == '"' && value.back() == '"')
      value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string();
    if (block_ == Block::None)
      Global(keyword, value, n);
    else
      InBlock(keyword, value, n);
  }

  bool ok() const { return ok_; }

 private:
  void Fail(const std::string& message) {
    ConfigMessage(message);
    ok_ = false;
  }

  void Global(const std::string& keyword, std::string_view value, int n) {
    if (const Field<St>* f = Find(GlobalFields(), keyword)) {
      Apply(s_, *f, value);
      return;
    }
    if (keyword == "IGNOREFILE") {
      if (s_.IgnoreFileCount >= kMaxIgnoreFiles) {
        Fail(LimitMessage(kMaxIgnoreFiles, "IgnoreFiles", n));
        return;
      }
      s_.IgnoreFile[s_.IgnoreFileCount++] = CutString(value, 12);
      return;
    }
    if (const BlockInfo* b = FindBlock(keyword)) {
      Open(*b, n);
      return;
    }
    Fail("Unknown keyword " + keyword + " in DUV.CFG (line " + std::to_string(n) + ").");
  }

  void Open(const BlockInfo& b, int n) {
    block_ = b.block;
    if (b.block == Block::CtrlF) {
      key_ = 1;
      return;
    }
    uint8_t& count = s_.*b.count;
    if (count >= b.max)
      Fail(LimitMessage(b.max, b.plural, n));  // the block refills the last entry
    else
      ++count;
    entry_ = count - 1;
  }

  void InBlock(const std::string& keyword, std::string_view value, int n) {
    if (keyword == "END") {
      block_ = Block::None;
      return;
    }
    bool known = false;
    switch (block_) {
      case Block::Archiver: known = Fill(ArchiverFields(), s_.archivers[entry_], keyword, value); break;
      case Block::Viewer: known = Fill(ViewerFields(), s_.viewers[entry_], keyword, value); break;
      case Block::HurlWizard:
        known = Fill(HurlWizardFields(), s_.hurlwizards[entry_], keyword, value);
        break;
      case Block::AllFiles: known = Fill(AllFilesFields(), s_.allfiles[entry_], keyword, value); break;
      case Block::NewFiles: known = Fill(NewFilesFields(), s_.newfiles[entry_], keyword, value); break;
      case Block::FreqList: known = Fill(FreqListFields(), s_.freqlists[entry_], keyword, value); break;
      case Block::CtrlF: known = CtrlF(keyword, value); break;
      case Block::None: break;
    }
    if (!known)
      Fail("Error : unknown keyword " + keyword + " found in " + std::string(InfoOf(block_).label) +
           " block (line " + std::to_string(n) + ").");
  }

  template <class R>
  static bool Fill(const std::vector<Field<R>>& table, R& rec, const std::string& keyword,
                   std::string_view value) {
    const Field<R>* f = Find(table, keyword);
    if (f) Apply(rec, *f, value);
    return f != nullptr;
  }

  // A Key outside 1-10 is reported like an unknown keyword; the Help and Cmd
  // lines after it have no key to go to and are dropped.
  bool CtrlF(const std::string& keyword, std::string_view value) {
    if (keyword == "KEY") {
      const int k = StrToInt(value);
      key_ = (k >= 1 && k <= static_cast<int>(kMaxCtrlFKeys)) ? k : 0;
      return key_ != 0;
    }
    if (keyword == "HELP") {
      if (key_ != 0) s_.CtrlFHelp[key_ - 1] = CutString(value, 40);
      return true;
    }
    if (keyword == "CMD") {
      if (key_ != 0) s_.CtrlFCmd[key_ - 1] = CutString(value, 100);
      return true;
    }
    return false;
  }

  Settings& s_;
  bool ok_ = true;
  Block block_ = Block::None;
  std::size_t entry_ = 0;
  int key_ = 0;
};

// DUV changes into TempPath to see whether it exists and creates it (with its
// parents) when it does not; the current directory is kept.
bool EnsureTempPath(const std::string& tempPath) {
  std::string dir = tempPath;
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
  const std::string keep = plat::GetCurrentDir();
  bool ok = !dir.empty() && plat::ChangeDir(dir);
  if (!ok) ok = !dir.empty() && MakeDirPath(dir);
  plat::ChangeDir(keep);
  return ok;
}

}  // namespace

bool CompileConfig(Settings& s, std::string_view directory) {
  s = Settings{};
  const std::string path = std::string(directory) + "DUV.CFG";
  const std::optional<std::vector<std::string>> lines = plat::ReadDosTextFile(path, 255);
  if (!lines) throw plat::IoError("read", path, "can't open");

  Compiler compiler(s);
  int n = 0;
  for (const std::string& line : *lines) compiler.Line(line, ++n);
  bool ok = compiler.ok();

  if (s.TempPath.empty()) {
    ConfigMessage("Error : TempPath keyword not found in DUV.CFG !");
    return false;
  }
  if (!EnsureTempPath(s.TempPath)) {
    ConfigMessage("Error : can't create TempPath !");
    ok = false;
  }
  return ok;
}
