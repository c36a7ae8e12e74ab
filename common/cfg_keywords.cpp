// The DUV.CFG keyword tables.
#include "common/cfg_keywords.h"

namespace {

// The pointer type of m fixes which alternative of ref is filled, so a field that changes type in
// its record stops compiling here instead of being converted wrongly. Only text entries carry a
// max. Callers pass StrUpper or ToPath when cutting to max is not enough.
template <class R>
CfgField<R> S(std::string_view n, std::string R::*m, std::size_t max, CfgKind k = CfgKind::Str) {
  // Aggregate initialisation: the values must stay in CfgField's member order of name, kind, ref,
  // max.
  return {n, k, m, max};
}
// Like the other helpers without a length, this leaves max at its default of 0, which therefore
// means "not a text field", not "no room".
template <class R>
CfgField<R> B(std::string_view n, bool R::*m) {
  return {n, CfgKind::Bool, m};
}
// Byte keeps the low 8 bits of the number, so a value of 300 ends up as 44. The entry itself holds
// no range to check against.
template <class R>
CfgField<R> N8(std::string_view n, uint8_t R::*m) {
  return {n, CfgKind::Byte, m};
}
// The field is signed, so 32767 is the largest value it can hold.
template <class R>
CfgField<R> N16(std::string_view n, int16_t R::*m) {
  return {n, CfgKind::Int16, m};
}
// Three conversions share the char field type, and they differ on an empty value: Char and
// CharUpper keep the field as it was, while Comma stores character 0. The kind passed here is what
// decides.
template <class R>
CfgField<R> C(std::string_view n, char R::*m, CfgKind k = CfgKind::Char) {
  return {n, k, m};
}
// Same field type as N8, so the compiler cannot tell the two apart. A colour entered through N8
// would still build but lose the "$hl" notation.
template <class R>
CfgField<R> Col(std::string_view n, uint8_t R::*m) {
  return {n, CfgKind::Colour, m};
}

}  // namespace

using St = Settings;

// The table is built on the first call and lives until the program ends. CfgFieldOf hands out
// pointers into it, and they stay valid because the vector is const and never grows.
template <>
const std::vector<CfgField<Settings>>& CfgFields<Settings>() {
  // List each member once: CfgFieldOf returns the first entry whose member pointer matches, so a
  // second keyword for the same field would never be found that way. IgnoreFile has no entry here
  // because it appends to a list instead of setting one field.
  static const std::vector<CfgField<St>> t = {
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
      C("CommaChar", &St::CommaChar, CfgKind::Comma),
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

// "Type" is also a viewer keyword, so a name means something only together with the table of the
// block it stands in.
template <>
const std::vector<CfgField<ArchiverDef>>& CfgFields<ArchiverDef>() {
  using A = ArchiverDef;
  // Type is cut to three characters and upper-cased, so "zip" is stored as "ZIP". The two command
  // lines keep their case.
  static const std::vector<CfgField<A>> t = {
      S("Type", &A::Type, 3, CfgKind::StrUpper),
      S("Extract", &A::Extract, 100),
      S("Update", &A::Update, 100),
  };
  return t;
}

// Kept apart from the archiver table because member pointers belong to one record type, even where
// the keyword and its conversion are the same.
template <>
const std::vector<CfgField<ViewerDef>>& CfgFields<ViewerDef>() {
  using V = ViewerDef;
  static const std::vector<CfgField<V>> t = {
      S("Type", &V::Type, 3, CfgKind::StrUpper),
      S("Cmd", &V::Cmd, 100),
  };
  return t;
}

template <>
const std::vector<CfgField<HurlWizardDef>>& CfgFields<HurlWizardDef>() {
  using H = HurlWizardDef;
  // ToPath drops the trailing backslash before it cuts and upper-cases, so "c:\files\" becomes
  // "C:\FILES". fnRange is written out in braces because no helper takes a two-character array,
  // and its max stays 0.
  static const std::vector<CfgField<H>> t = {
      S("ToPath", &H::ToPath, 79, CfgKind::ToPath),
      S("WildCard", &H::WildCard, 12),
      {"fnRange", CfgKind::Range, &H::fnRange},
      S("InDesc", &H::InDesc, 45),
  };
  return t;
}

template <>
const std::vector<CfgField<AllFilesDef>>& CfgFields<AllFilesDef>() {
  using A = AllFilesDef;
  // An empty Tag leaves the record's tag as it was, since CharUpper has nothing to store.
  static const std::vector<CfgField<A>> t = {
      C("Tag", &A::Tag, CfgKind::CharUpper),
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

// These ten keywords and their limits repeat the first ten of the AllFiles table. The records are
// separate types, so a change meant for both lists has to be made in both tables.
template <>
const std::vector<CfgField<NewFilesDef>>& CfgFields<NewFilesDef>() {
  using N = NewFilesDef;
  static const std::vector<CfgField<N>> t = {
      C("Tag", &N::Tag, CfgKind::CharUpper),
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

// Just the five keywords that the AllFiles and NewFiles tables also begin with; the head, foot and
// NewDays keywords do not exist at this level.
template <>
const std::vector<CfgField<FreqListDef>>& CfgFields<FreqListDef>() {
  using F = FreqListDef;
  static const std::vector<CfgField<F>> t = {
      C("Tag", &F::Tag, CfgKind::CharUpper), S("fn", &F::fn, 100),          N16("Group", &F::Group),
      N16("MinLevel", &F::MinLevel),         N16("MaxLevel", &F::MaxLevel),
  };
  return t;
}

namespace {

// Each row ties an opening keyword to its capacity and to the counter in Settings. The counters
// are uint8_t, so a capacity above 255 could not be counted. CTRL-F has no counter, and code that
// follows count must test it for null first.
constexpr CfgBlockInfo kBlocks[] = {
    {CfgBlock::Archiver, "Archiver", kMaxArchivers, &Settings::ArchiverCount},
    {CfgBlock::Viewer, "Viewer", kMaxViewers, &Settings::ViewerCount},
    {CfgBlock::CtrlF, "CTRL-F", kMaxCtrlFKeys, nullptr},
    {CfgBlock::HurlWizard, "HurlWizard", kMaxHurlWizards, &Settings::HurlWizardCount},
    {CfgBlock::AllFiles, "AllFiles", kMaxAllFiles, &Settings::AllFilesCount},
    {CfgBlock::NewFiles, "NewFiles", kMaxNewFiles, &Settings::NewFilesCount},
    {CfgBlock::FreqList, "FREQList", kMaxFreqLists, &Settings::FreqListCount},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it, and it carries
// the row count with it.
std::span<const CfgBlockInfo> CfgBlocks() { return kBlocks; }

// Searches by value, so the rows need not follow the order of the enumeration.
const CfgBlockInfo& CfgBlockOf(CfgBlock block) {
  for (const CfgBlockInfo& b : kBlocks)
    if (b.block == block) return b;
  // A reference must refer to something, so a value without a row yields the Archiver row. Every
  // enumerator has a row now; a new one needs its own, or it would silently be treated as
  // Archiver.
  return kBlocks[0];
}
