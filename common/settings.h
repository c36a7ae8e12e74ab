// The Settings record: every DUV.CFG value, the fixed definition tables and
// the high-ASCII table. One global instance, filled at start-up by LoadConfig
// and read everywhere else. Members are named by their DUV.CFG keywords and
// kept in the order of the DUV.BCF byte image (duv/config/config.h).
//
// Strings hold at most the maximum given in the comment (the short-string
// width of the byte image); the compiler and the BCF reader cut them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Table sizes.
inline constexpr std::size_t kMaxIgnoreFiles = 15;
inline constexpr std::size_t kMaxArchivers = 20;
inline constexpr std::size_t kMaxViewers = 30;
inline constexpr std::size_t kMaxCtrlFKeys = 10;
inline constexpr std::size_t kMaxFreqLists = 10;
inline constexpr std::size_t kMaxAllFiles = 15;
inline constexpr std::size_t kMaxNewFiles = 15;
inline constexpr std::size_t kMaxHurlWizards = 100;
inline constexpr std::size_t kHighAsciiEntries = 129;  // characters 127..255

// Value of BcfVersion in a good cache.
inline constexpr uint8_t kBcfVersion = 12;

struct ArchiverDef {
  std::string Type;     // 3, upper-cased archive extension
  std::string Extract;  // 100, command that extracts a file
  std::string Update;   // 100, command that adds or replaces a file
  bool operator==(const ArchiverDef&) const = default;
};

struct ViewerDef {
  std::string Type;  // 3, upper-cased file extension
  std::string Cmd;   // 100
  bool operator==(const ViewerDef&) const = default;
};

// CTRL-F key n (1..10) is Settings::CtrlFHelp[n-1] with Settings::CtrlFCmd[n-1];
// the record keeps the ten help texts first and the ten commands after them.
struct CtrlFKeyDef {
  std::string Help;  // 40
  std::string Cmd;   // 100
  bool operator==(const CtrlFKeyDef&) const = default;
};

struct FreqListDef {
  char Tag = 0;       // upper-cased
  std::string fn;     // 100, output file
  int16_t Group = 0;  // 0 = any group
  int16_t MinLevel = 0;
  int16_t MaxLevel = 0;
  bool operator==(const FreqListDef&) const = default;
};

struct AllFilesDef {
  char Tag = 0;          // upper-cased; "A <Tag>" on the command line
  std::string fn;        // 100
  std::string LHead;     // 12, include files found in DUVPath
  std::string LFoot;     // 12
  std::string AHead;     // 12
  std::string AFoot;     // 12
  std::string Overview;  // 100, empty = no overview
  std::string OHead;     // 12
  std::string OLine;     // 12
  std::string OFoot;     // 12
  int16_t Group = 0;
  int16_t MinLevel = 0;
  int16_t MaxLevel = 0;
  int16_t NewDays = 0;  // -1 disables the new marker
  bool operator==(const AllFilesDef&) const = default;
};

struct NewFilesDef {
  char Tag = 0;
  std::string fn;     // 100
  std::string LHead;  // 12
  std::string LFoot;  // 12
  std::string AHead;  // 12
  std::string AFoot;  // 12
  int16_t Group = 0;
  int16_t MinLevel = 0;
  int16_t MaxLevel = 0;
  int16_t NewDays = 0;  // maximum age in days of a file included
  bool operator==(const NewFilesDef&) const = default;
};

struct HurlWizardDef {
  std::string ToPath;             // 79, upper-cased, no trailing backslash
  std::string WildCard;           // 12
  std::array<char, 2> fnRange{};  // first..last first character, both 0 = any
  std::string InDesc;             // 45, case-insensitive; empty = no condition
  bool operator==(const HurlWizardDef&) const = default;
};

struct Settings {
  uint8_t BcfVersion = 0;     // 12 after a compile
  int32_t BcfCompiledAt = 0;  // packed DOS date-time of the compile

  std::string DUVPath;   // 255, with trailing backslash
  std::string TempPath;  // 255, with trailing backslash; required
  std::string LogFile;   // 100, empty = no log

  bool StartinEditAreas = false;
  bool ExitAfterUpdate = false;
  bool ShellToFilePath = false;
  bool BackupFILESBBS = false;
  bool TouchAdopted = false;
  bool WriteDLCounters = false;
  char ExtendedDescChar = '+';
  char FirstSpaceChar = '\xFF';
  uint8_t DateFormat = 0;  // 0 DD.MM.YY, 1 MM.DD.YY, 2 YY.MM.DD
  char CDROMDateSeparator = '-';
  char CommaChar = 0;       // 0 = no thousands separator
  uint8_t DefaultSort = 1;  // 1..8
  uint8_t AutoSort = 0;     // 0 = off, 1..8

  std::string UploadLog;  // 100
  int16_t DefaultRewardTime = 0;
  int16_t DefaultRewardKBytes = 0;
  int16_t DefaultPunishTime = 0;
  int16_t DefaultPunishKBytes = 0;
  int16_t DefaultRewardCredits = 0;
  int16_t DefaultPunishCredits = 0;
  bool KillAfterPunish = false;

  bool FilterPCB = false;
  bool FilterANSI = false;
  bool FilterPipe = false;
  bool FilterHighASCII = false;
  std::string EmptyDescription;  // 79

  bool BeepNormal = false;
  bool BeepQuestion = false;
  bool BeepError = false;
  uint8_t DefaultStatusBar = 0;  // 0..8

  // Colours are PC attribute bytes, 16 * background + foreground.
  uint8_t StatusNormalColor = 0;
  uint8_t StatusHighColor = 0;
  uint8_t EAFilenameColor = 0;
  uint8_t EATaggedFilenameColor = 0;
  uint8_t EAHighFilenameColor = 0;
  uint8_t EAHighTaggedFilenameColor = 0;
  char EATagFlag = '\xAF';
  uint8_t EATagFlagColor = 0;
  uint8_t EAHighTagFlagColor = 0;
  uint8_t EAEmptyColor = 0;
  uint8_t EASizeColor = 0;
  char EADateSeparatorChar = '.';
  uint8_t EADateDigitsColor = 0;
  uint8_t EADateSeparatorColor = 0;
  uint8_t EAMissingColor = 0;
  uint8_t EATextColor = 0;
  uint8_t EADescColor = 0;
  uint8_t EADLCountColor = 0;
  uint8_t EAFrameColor = 0;
  uint8_t EAAreaNameColor = 0;
  uint8_t EAEntryCountTextColor = 0;
  uint8_t EAEntryCountNumbersColor = 0;
  uint8_t EATaggedIndicatorOnColor = 0;
  uint8_t EATaggedIndicatorOffColor = 0;
  uint8_t EAChangedIndicatorOnColor = 0;
  uint8_t EAChangedIndicatorOffColor = 0;
  uint8_t EDDescColor = 0;
  uint8_t EDEODColor = 0;
  uint8_t EDEODLineColor = 0;
  uint8_t EDLine1FilenameColor = 0;
  uint8_t EDLine1MissingColor = 0;
  uint8_t EDLine1NumbersColor = 0;
  uint8_t EDLine1RestColor = 0;
  uint8_t EDFrameColor = 0;
  uint8_t EDXYColor = 0;
  uint8_t SALine1Color = 0;
  uint8_t SAFrameColor = 0;
  uint8_t SANumColor = 0;
  uint8_t SAHighNumColor = 0;
  uint8_t SANameColor = 0;
  uint8_t SAHighNameColor = 0;
  uint8_t SALevelColor = 0;
  uint8_t SAPathColor = 0;

  uint8_t IgnoreFileCount = 0;
  std::array<std::string, kMaxIgnoreFiles> IgnoreFile;  // 12 each, wildcards

  uint8_t ArchiverCount = 0;
  std::array<ArchiverDef, kMaxArchivers> archivers;

  std::string DefaultViewerCmd;  // 100
  uint8_t ViewerCount = 0;
  std::array<ViewerDef, kMaxViewers> viewers;

  std::array<std::string, kMaxCtrlFKeys> CtrlFHelp;  // 40 each
  std::array<std::string, kMaxCtrlFKeys> CtrlFCmd;   // 100 each

  // Translation of character c (127..255) is HighAsciiTable[c - 127]; filled
  // from ASCII.DUV at every start, never by DUV.CFG.
  std::array<char, kHighAsciiEntries> HighAsciiTable{};

  uint8_t FREQListFormat = 0;  // 0 Binkley/Xenia, 1 FrontDoor
  uint8_t FreqListCount = 0;
  std::array<FreqListDef, kMaxFreqLists> freqlists;

  uint8_t AllFilesDateFormat = 0;
  char AllFilesDateSeparator = '-';
  bool AllFilesWriteDLCounters = false;
  char AllFilesNewMarker = '*';
  std::string AllFilesMissingString;  // 15
  uint8_t AllFilesCount = 0;
  std::array<AllFilesDef, kMaxAllFiles> allfiles;
  uint8_t NewFilesCount = 0;
  std::array<NewFilesDef, kMaxNewFiles> newfiles;

  std::string MissingList_fn;  // 100
  bool MissingListScanCD = false;
  std::string OrphanList_fn;  // 100
  bool OrphanListScanCD = false;

  uint8_t HTMLNaming = 0;  // 0 AREAnnnn.HTM, 1 AREAn.HTM, 2 <path>\FILES.HTM
  int16_t HTMLNewDays = 0;
  char HTMLNewMarker = '*';
  bool HTMLLowerCase = false;
  bool HTMLWriteDLCounters = false;
  std::string HTMLHead;  // 12, found in DUVPath
  std::string HTMLFoot;  // 12

  uint8_t HurlWizardCount = 0;
  std::array<HurlWizardDef, kMaxHurlWizards> hurlwizards;

  bool operator==(const Settings&) const = default;
};

// CTRL-F key n, 1..10; an empty definition for any other n.
CtrlFKeyDef GetCtrlFKey(const Settings& s, int n);

extern Settings g_settings;
