// DUV.INI reader. The file is read once into a table of its keys (the last
// line of a key wins); every lookup is then one search in that table, so a
// large file converts in one pass.
#include "cfgmigr/old_ini.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "common/cfg_keywords.h"
#include "common/textutil.h"
#include "platform/dosfs.h"

OldSettings::OldSettings() {
  // DUV.CFG's defaults are not the old program's: a missing key is zero.
  s.ExtendedDescChar = 0;
  s.FirstSpaceChar = 0;
  s.CDROMDateSeparator = 0;
  s.DefaultSort = 0;
  s.EATagFlag = 0;
  s.EADateSeparatorChar = 0;
  s.AllFilesDateSeparator = 0;
  s.AllFilesNewMarker = 0;
  // SharedGlobals does not list this field and nothing else in the parser sets it, so the zero
  // given here is final.
  s.HTMLNewMarker = 0;
}

namespace {

// The key of a line: after its leading spaces, up to a space, "=" or the end.
std::string LineKey(std::string_view line) {
  // Only spaces are skipped; a tab would become part of the key.
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" =", i);
  // Both positions count from the start of the line, hence the subtraction: for "  Key=1" i is 2
  // and end is 5, which gives the 3 characters of "KEY". A line that starts with "=" gives an
  // empty key.
  return UpperCase(line.substr(i, end == std::string_view::npos ? line.size() - i : end - i));
}

// After the first "=" without the spaces that follow it; without "=" the line
// from its first non-space character. Enclosing double quotes go.
std::string LineValue(std::string_view line) {
  // Only the first "=" separates, so a value may contain more of them. Trailing spaces stay, and a
  // closing quote followed by a space is then not the last character and both quotes remain.
  const std::size_t eq = line.find('=');
  std::string_view v = eq == std::string_view::npos ? line : line.substr(eq + 1);
  const std::size_t first = v.find_first_not_of(' ');
  v = first == std::string_view::npos ? std::string_view() : v.substr(first);
  // A lone quote is front and back at once; the size test keeps size - 2 from wrapping below zero
  // and makes the value empty.
  if (!v.empty() && v.front() == '"' && v.back() == '"')
    v = v.size() >= 2 ? v.substr(1, v.size() - 2) : std::string_view();
  return std::string(v);
}

// The table of one DUV.INI, filled by the constructor and not changed afterwards. Keys are stored
// in upper case, values without their enclosing quotes. The getters all go through Find and turn a
// missing key into an empty string or zero; only Has tells a missing key from one with an empty
// value.
class Ini {
 public:
  explicit Ini(std::string_view text) {
    for (const std::string& line : plat::SplitDosText(text, kMaxString)) {
      // Only a semicolon in the first column makes a comment; after leading spaces it is read as
      // the start of a key.
      if (!line.empty() && line[0] == ';') continue;
      std::string key = LineKey(line);
      if (!key.empty()) values_[std::move(key)] = LineValue(line);
    }
  }

  // The pointer refers into the table and is valid as long as this Ini. The key is put in upper
  // case here, so callers can pass the keyword spelling of DUV.CFG.
  const std::string* Find(std::string_view key) const {
    const auto it = values_.find(UpperCase(key));
    return it == values_.end() ? nullptr : &it->second;
  }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  std::string Str(std::string_view key, std::size_t max) const {
    const std::string* v = Find(key);
    return v ? CutString(*v, max) : std::string();
  }
  int16_t Number(std::string_view key) const {
    const std::string* v = Find(key);
    return v ? StrToInt(*v) : 0;
  }
  char FirstChar(std::string_view key) const {
    const std::string* v = Find(key);
    return v && !v->empty() ? (*v)[0] : '\0';
  }
  uint8_t Colour(std::string_view key) const {
    const std::string* v = Find(key);
    // The text is cut before it is converted, then the low byte is kept: "300" gives 300 & 255 =
    // 44.
    return v ? static_cast<uint8_t>(StrToInt(CutString(*v, 10)) & 0xFF) : 0;
  }

 private:
  std::unordered_map<std::string, std::string> values_;
};

// The global keys DUV.INI shares with DUV.CFG: same name, same field. How
// each is taken follows from the DUV.CFG kind: Booleans by presence, numbers
// decimal (0 when not a number), characters the first one, colours a decimal
// number of at most 10 characters, strings cut to their field.
const std::vector<CfgFieldRef<Settings>>& SharedGlobals() {
  using S = Settings;
  // Built on the first call and shared by later ones. A field listed here also needs its row in
  // CfgFields, because ParseOldIni takes name, kind and length from there and passes over a
  // reference without a row. DateFormat is left out since it has a conversion of its own.
  static const std::vector<CfgFieldRef<Settings>> t = {
      &S::DUVPath,
      &S::TempPath,
      &S::StartinEditAreas,
      &S::ExitAfterUpdate,
      &S::ShellToFilePath,
      &S::BackupFILESBBS,
      &S::TouchAdopted,
      &S::WriteDLCounters,
      &S::FilterPCB,
      &S::FilterANSI,
      &S::FilterPipe,
      &S::FilterHighASCII,
      &S::BeepNormal,
      &S::BeepQuestion,
      &S::BeepError,
      &S::KillAfterPunish,
      &S::AllFilesWriteDLCounters,
      &S::MissingListScanCD,
      &S::OrphanListScanCD,
      &S::CDROMDateSeparator,
      &S::ExtendedDescChar,
      &S::FirstSpaceChar,
      &S::EATagFlag,
      &S::EADateSeparatorChar,
      &S::AllFilesDateSeparator,
      &S::AllFilesNewMarker,
      &S::CommaChar,
      &S::DefaultSort,
      &S::AutoSort,
      &S::DefaultRewardTime,
      &S::DefaultRewardKBytes,
      &S::DefaultRewardCredits,
      &S::DefaultPunishTime,
      &S::DefaultPunishKBytes,
      &S::DefaultPunishCredits,
      &S::DefaultStatusBar,
      &S::FREQListFormat,
      &S::AllFilesDateFormat,
      &S::EAFilenameColor,
      &S::EATaggedFilenameColor,
      &S::EAHighFilenameColor,
      &S::EAHighTaggedFilenameColor,
      &S::EATagFlagColor,
      &S::EAHighTagFlagColor,
      &S::EAEmptyColor,
      &S::EASizeColor,
      &S::EADateDigitsColor,
      &S::EADateSeparatorColor,
      &S::EAMissingColor,
      &S::EATextColor,
      &S::EADescColor,
      &S::EADLCountColor,
      &S::EAFrameColor,
      &S::EAAreaNameColor,
      &S::EAEntryCountTextColor,
      &S::EAEntryCountNumbersColor,
      &S::EATaggedIndicatorOnColor,
      &S::EATaggedIndicatorOffColor,
      &S::EAChangedIndicatorOnColor,
      &S::EAChangedIndicatorOffColor,
      &S::EDDescColor,
      &S::EDEODColor,
      &S::EmptyDescription,
      &S::UploadLog,
      &S::DefaultViewerCmd,
      &S::MissingList_fn,
      &S::OrphanList_fn,
      &S::AllFilesMissingString,
  };
  return t;
}

// Sets one field of s from the key named in its row. The field is written even when the key is
// missing, so a default of Settings gives way to zero, empty or off. The kind must agree with the
// member type held in f.ref, or std::get throws.
void ReadShared(const Ini& ini, Settings& s, const CfgField<Settings>& f) {
  const std::string_view key = f.name;
  switch (f.kind) {
    // The value is not looked at: "AutoSort = No" switches the option on as well.
    case CfgKind::Bool: s.*std::get<bool Settings::*>(f.ref) = ini.Has(key); return;
    case CfgKind::Byte:
      // Keeps the low byte, so 257 becomes 1.
      s.*std::get<uint8_t Settings::*>(f.ref) = static_cast<uint8_t>(ini.Number(key) & 0xFF);
      return;
    case CfgKind::Int16: s.*std::get<int16_t Settings::*>(f.ref) = ini.Number(key); return;
    case CfgKind::Colour: s.*std::get<uint8_t Settings::*>(f.ref) = ini.Colour(key); return;
    case CfgKind::Char:
    case CfgKind::CharUpper:
    case CfgKind::Comma: s.*std::get<char Settings::*>(f.ref) = ini.FirstChar(key); return;
    // The remaining kinds are taken as strings, so a new kind with another member type needs its
    // own case above.
    default: s.*std::get<std::string Settings::*>(f.ref) = ini.Str(key, f.max); return;
  }
}

// Takes the length limit from the DUV.CFG field table, so reader and table cannot disagree. The
// member must have a row there, as the result is dereferenced at once.
template <class R, class T>
std::size_t MaxOf(T R::*m) {
  return CfgFieldOf(m)->max;
}

// Builds the key of a numbered entry: "Arc", 3 and "Type" give "Arc3Type".
std::string Numbered(std::string_view prefix, int n, std::string_view suffix = {}) {
  return std::string(prefix) + std::to_string(n) + std::string(suffix);
}

// The parts AllFiles and NewFiles lists share.
template <class L>
void ReadList(const Ini& ini, const std::string& p, L& list) {
  // p is the prefix with its number, such as "AllFiles3", which makes this key "AllFiles3_fn".
  list.fn = ini.Str(p + "_fn", MaxOf(&L::fn));
  list.Group = ini.Number(p + "_Group");
  list.MinLevel = ini.Number(p + "_MinLevel");
  list.MaxLevel = ini.Number(p + "_MaxLevel");
  list.LHead = ini.Str(p + "_LHead", MaxOf(&L::LHead));
  list.LFoot = ini.Str(p + "_LFoot", MaxOf(&L::LFoot));
  list.AHead = ini.Str(p + "_AHead", MaxOf(&L::AHead));
  list.AFoot = ini.Str(p + "_AFoot", MaxOf(&L::AFoot));
  // -1 keeps a missing key apart from a written "_NewDays = 0".
  list.NewDays = ini.Has(p + "_NewDays") ? ini.Number(p + "_NewDays") : int16_t{-1};
}

// Appends the numbered entries to the tables of s, whose counts must start at zero. One key
// decides whether a number exists, and the count advances only then: with Arc1 and Arc3 alone,
// Arc3 lands in archivers[1]. Each loop runs at most to the table's maximum, which also bounds the
// count.
void ReadTables(const Ini& ini, Settings& s) {
  // These numbers start at 0, those of the other tables at 1.
  for (int n = 0; n < static_cast<int>(kMaxIgnoreFiles); ++n)
    if (ini.Has(Numbered("IgnoreFile", n)))
      s.IgnoreFile[s.IgnoreFileCount++] = UpperCase(ini.Str(Numbered("IgnoreFile", n), kCfgIgnoreFileMax));

  for (int n = 1; n <= static_cast<int>(kMaxArchivers); ++n) {
    if (!ini.Has(Numbered("Arc", n, "Type"))) continue;
    ArchiverDef& a = s.archivers[s.ArchiverCount++];
    a.Type = ini.Str(Numbered("Arc", n, "Type"), MaxOf(&ArchiverDef::Type));
    a.Extract = ini.Str(Numbered("Arc", n, "Extract"), MaxOf(&ArchiverDef::Extract));
    a.Update = ini.Str(Numbered("Arc", n, "Update"), MaxOf(&ArchiverDef::Update));
  }

  for (int n = 1; n <= static_cast<int>(kMaxViewers); ++n) {
    if (!ini.Has(Numbered("Viewer", n, "Type"))) continue;
    ViewerDef& v = s.viewers[s.ViewerCount++];
    v.Type = ini.Str(Numbered("Viewer", n, "Type"), MaxOf(&ViewerDef::Type));
    v.Cmd = ini.Str(Numbered("Viewer", n, "Cmd"), MaxOf(&ViewerDef::Cmd));
  }

  for (int n = 1; n <= static_cast<int>(kMaxCtrlFKeys); ++n) {
    // The slot is the key number minus one, so CTRL-F3 stays in slot 2 even when 1 and 2 are
    // unused. A _Help without its _Cmd is not taken.
    if (!ini.Has(Numbered("CTRL-F", n, "_Cmd"))) continue;
    s.CtrlFCmd[n - 1] = ini.Str(Numbered("CTRL-F", n, "_Cmd"), kCfgCtrlFCmdMax);
    s.CtrlFHelp[n - 1] = ini.Str(Numbered("CTRL-F", n, "_Help"), kCfgCtrlFHelpMax);
  }

  for (int n = 1; n <= static_cast<int>(kMaxFreqLists); ++n) {
    const std::string p = Numbered("FREQList", n);
    // Presence decides, not content: an empty _fn still makes an entry.
    if (!ini.Has(p + "_fn")) continue;
    FreqListDef& f = s.freqlists[s.FreqListCount++];
    f.fn = ini.Str(p + "_fn", MaxOf(&FreqListDef::fn));
    f.Group = ini.Number(p + "_Group");
    f.MinLevel = ini.Number(p + "_MinLevel");
    f.MaxLevel = ini.Number(p + "_MaxLevel");
  }

  for (int n = 1; n <= static_cast<int>(kMaxAllFiles); ++n) {
    const std::string p = Numbered("AllFiles", n);
    if (!ini.Has(p + "_fn")) continue;
    AllFilesDef& a = s.allfiles[s.AllFilesCount++];
    ReadList(ini, p, a);
    a.Overview = ini.Str(p + "_Overview", MaxOf(&AllFilesDef::Overview));
    // The overview's head, line and foot are looked up only when the list has an _Overview key.
    if (ini.Has(p + "_Overview")) {
      a.OHead = ini.Str(p + "_OHead", MaxOf(&AllFilesDef::OHead));
      a.OLine = ini.Str(p + "_OLine", MaxOf(&AllFilesDef::OLine));
      a.OFoot = ini.Str(p + "_OFoot", MaxOf(&AllFilesDef::OFoot));
    }
  }

  for (int n = 1; n <= static_cast<int>(kMaxNewFiles); ++n) {
    const std::string p = Numbered("NewFiles", n);
    if (!ini.Has(p + "_fn")) continue;
    ReadList(ini, p, s.newfiles[s.NewFilesCount++]);
  }
}

}  // namespace

std::optional<OldSettings> ParseOldIni(std::string_view text) {
  const Ini ini(text);
  // An empty DUVPath passes; only a missing key rejects the file.
  if (!ini.Has(CfgKeyword(&Settings::DUVPath))) return std::nullopt;
  OldSettings old;
  // Finds the row of each shared field by comparing member references. This searches the field
  // table again for each field, but not the text of DUV.INI.
  for (const CfgFieldRef<Settings>& ref : SharedGlobals())
    for (const CfgField<Settings>& f : CfgFields<Settings>())
      if (f.ref == ref) ReadShared(ini, old.s, f);
  // The digit's code minus that of "0", whatever the character is.
  const char date = ini.FirstChar(CfgKeyword(&Settings::DateFormat));
  // "3" gives 3 and "A" gives 65 - 48 = 17; a missing or empty value gives 0.
  old.s.DateFormat = date ? static_cast<uint8_t>(date - '0') : 0;
  // These four keys are spelled out because Settings has no member to take the keyword from.
  old.EDHighEODColor = ini.Colour("EDHighEODColor");
  old.EDEditTextColor = ini.Colour("EDEditTextColor");
  old.EDEditMarkedColor = ini.Colour("EDEditMarkedColor");
  old.EDEditEmptyColor = ini.Colour("EDEditEmptyColor");
  ReadTables(ini, old.s);
  return old;
}

std::optional<OldSettings> ReadOldIni(std::string_view directory) {
  const std::optional<std::string> text = plat::ReadWholeFile(std::string(directory) + "DUV.INI");
  // The caller cannot tell this from a file without DUVPath. A plat::IoError is not caught here
  // but passes on to RunCfgmigr, which reports it the same way.
  if (!text) return std::nullopt;
  return ParseOldIni(*text);
}
