// DUV.BCF byte image: every field at its fixed offset, and back again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "duv/config/config.h"

namespace {

// Ties one field to its place in the image. The table of pins serves two tests: one applies each
// pin alone to a fresh record to find out which bytes move, the other applies all of them to one
// record and reads it back.
struct Pin {
  const char* field;
  // Counted from 0 at the start of the image. For an array element it is table start + index *
  // record size + place in the record. For archivers[19].Update that is 1073 + 19 * 206 + 105 =
  // 5092, and its 101-byte slot ends right where DefaultViewerCmd begins, at 5193.
  std::size_t offset;
  // Should store something other than the default. Otherwise the image equals the base image, and
  // a field written to the wrong place could go unnoticed.
  std::function<void(Settings&)> set;
  // Only the used start of the slot, not its full width. What follows is compared with the default
  // image, so the unused tail of a string slot has to stay as it is there.
  std::string bytes;  // what the field's slot holds afterwards
};

// Takes ints so that values above 127 can be written without a cast at each use. push_back also
// keeps zero bytes, which a string literal would end at. Words are listed low byte first: -2 in 16
// bits is 0xFFFE, so it is B({0xFE, 0xFF}).
std::string B(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}
// A short string slot's used part: length byte and characters.
std::string Sh(const std::string& text) { return static_cast<char>(text.size()) + text; }

// The statement is pasted into a lambda without captures, so it can reach only the record handed
// in as s. The preprocessor splits arguments at commas and doesn't treat braces as a group, which
// is why the fnRange pin wraps its assignment in parentheses. The commas in B({...}) are already
// inside the parentheses of the call.
#define PIN(name, off, stmt, bytes)             \
  {                                             \
    name, off, [](Settings& s) { stmt; }, bytes \
  }

// The table is built on the first call and then shared by reference. As a local static it can't be
// used before it is built, which a global in another source file could be during start-up.
const std::vector<Pin>& Pins() {
  // Arrays are pinned at their first and last elements, because a wrong record size shows only
  // past element 0: viewers[29].Cmd lies at 5295 + 29 * 105 + 4 = 8344, and its 101 bytes end
  // where CtrlFHelp starts, at 8445. Two-byte values mostly have unequal halves, so a swapped byte
  // order is seen. The HighAsciiTable labels use character codes, while the array in memory starts
  // at code 127: code 255 is element 128 and goes to 9738 + 255 = 9993. A new field needs a pin
  // here, or neither test that walks the table will exercise it.
  static const std::vector<Pin> pins = {
      PIN("BcfVersion", 0, s.BcfVersion = 12, B({12})),
      PIN("BcfCompiledAt", 1, s.BcfCompiledAt = 0x5A6B7C8D, B({0x8D, 0x7C, 0x6B, 0x5A})),
      PIN("DUVPath", 5, s.DUVPath = "C:\\DUV\\", Sh("C:\\DUV\\")),
      PIN("TempPath", 261, s.TempPath = "D:\\T\\", Sh("D:\\T\\")),
      PIN("LogFile", 517, s.LogFile = "L.LOG", Sh("L.LOG")),
      PIN("StartinEditAreas", 618, s.StartinEditAreas = true, B({1})),
      PIN("ExitAfterUpdate", 619, s.ExitAfterUpdate = true, B({1})),
      PIN("ShellToFilePath", 620, s.ShellToFilePath = true, B({1})),
      PIN("BackupFILESBBS", 621, s.BackupFILESBBS = true, B({1})),
      PIN("TouchAdopted", 622, s.TouchAdopted = true, B({1})),
      PIN("WriteDLCounters", 623, s.WriteDLCounters = true, B({1})),
      PIN("ExtendedDescChar", 624, s.ExtendedDescChar = '|', "|"),
      PIN("FirstSpaceChar", 625, s.FirstSpaceChar = '_', "_"),
      PIN("DateFormat", 626, s.DateFormat = 2, B({2})),
      PIN("CDROMDateSeparator", 627, s.CDROMDateSeparator = '/', "/"),
      PIN("CommaChar", 628, s.CommaChar = ',', ","),
      PIN("DefaultSort", 629, s.DefaultSort = 7, B({7})),
      PIN("AutoSort", 630, s.AutoSort = 255, B({255})),
      PIN("UploadLog", 631, s.UploadLog = "UP.LOG", Sh("UP.LOG")),
      PIN("DefaultRewardTime", 732, s.DefaultRewardTime = 0x0102, B({2, 1})),
      PIN("DefaultRewardKBytes", 734, s.DefaultRewardKBytes = 0x0304, B({4, 3})),
      PIN("DefaultPunishTime", 736, s.DefaultPunishTime = -2, B({0xFE, 0xFF})),
      PIN("DefaultPunishKBytes", 738, s.DefaultPunishKBytes = 0x0506, B({6, 5})),
      PIN("DefaultRewardCredits", 740, s.DefaultRewardCredits = 0x0708, B({8, 7})),
      PIN("DefaultPunishCredits", 742, s.DefaultPunishCredits = 0x090A, B({10, 9})),
      PIN("KillAfterPunish", 744, s.KillAfterPunish = true, B({1})),
      PIN("FilterPCB", 745, s.FilterPCB = true, B({1})),
      PIN("FilterANSI", 746, s.FilterANSI = true, B({1})),
      PIN("FilterPipe", 747, s.FilterPipe = true, B({1})),
      PIN("FilterHighASCII", 748, s.FilterHighASCII = true, B({1})),
      PIN("EmptyDescription", 749, s.EmptyDescription = "No desc", Sh("No desc")),
      PIN("BeepNormal", 829, s.BeepNormal = true, B({1})),
      PIN("BeepQuestion", 830, s.BeepQuestion = true, B({1})),
      PIN("BeepError", 831, s.BeepError = true, B({1})),
      PIN("DefaultStatusBar", 832, s.DefaultStatusBar = 8, B({8})),
      PIN("StatusNormalColor", 833, s.StatusNormalColor = 0x11, B({0x11})),
      PIN("StatusHighColor", 834, s.StatusHighColor = 0x12, B({0x12})),
      PIN("EAFilenameColor", 835, s.EAFilenameColor = 0x13, B({0x13})),
      PIN("EATaggedFilenameColor", 836, s.EATaggedFilenameColor = 0x14, B({0x14})),
      PIN("EAHighFilenameColor", 837, s.EAHighFilenameColor = 0x15, B({0x15})),
      PIN("EAHighTaggedFilenameColor", 838, s.EAHighTaggedFilenameColor = 0x16, B({0x16})),
      PIN("EATagFlag", 839, s.EATagFlag = '>', ">"),
      PIN("EATagFlagColor", 840, s.EATagFlagColor = 0x17, B({0x17})),
      PIN("EAHighTagFlagColor", 841, s.EAHighTagFlagColor = 0x18, B({0x18})),
      PIN("EAEmptyColor", 842, s.EAEmptyColor = 0x19, B({0x19})),
      PIN("EASizeColor", 843, s.EASizeColor = 0x1A, B({0x1A})),
      PIN("EADateSeparatorChar", 844, s.EADateSeparatorChar = '-', "-"),
      PIN("EADateDigitsColor", 845, s.EADateDigitsColor = 0x1B, B({0x1B})),
      PIN("EADateSeparatorColor", 846, s.EADateSeparatorColor = 0x1C, B({0x1C})),
      PIN("EAMissingColor", 847, s.EAMissingColor = 0x1D, B({0x1D})),
      PIN("EATextColor", 848, s.EATextColor = 0x1E, B({0x1E})),
      PIN("EADescColor", 849, s.EADescColor = 0x1F, B({0x1F})),
      PIN("EADLCountColor", 850, s.EADLCountColor = 0x20, B({0x20})),
      PIN("EAFrameColor", 851, s.EAFrameColor = 0x21, B({0x21})),
      PIN("EAAreaNameColor", 852, s.EAAreaNameColor = 0x22, B({0x22})),
      PIN("EAEntryCountTextColor", 853, s.EAEntryCountTextColor = 0x23, B({0x23})),
      PIN("EAEntryCountNumbersColor", 854, s.EAEntryCountNumbersColor = 0x24, B({0x24})),
      PIN("EATaggedIndicatorOnColor", 855, s.EATaggedIndicatorOnColor = 0x25, B({0x25})),
      PIN("EATaggedIndicatorOffColor", 856, s.EATaggedIndicatorOffColor = 0x26, B({0x26})),
      PIN("EAChangedIndicatorOnColor", 857, s.EAChangedIndicatorOnColor = 0x27, B({0x27})),
      PIN("EAChangedIndicatorOffColor", 858, s.EAChangedIndicatorOffColor = 0x28, B({0x28})),
      PIN("EDDescColor", 859, s.EDDescColor = 0x29, B({0x29})),
      PIN("EDEODColor", 860, s.EDEODColor = 0x2A, B({0x2A})),
      PIN("EDEODLineColor", 861, s.EDEODLineColor = 0x2B, B({0x2B})),
      PIN("EDLine1FilenameColor", 862, s.EDLine1FilenameColor = 0x2C, B({0x2C})),
      PIN("EDLine1MissingColor", 863, s.EDLine1MissingColor = 0x2D, B({0x2D})),
      PIN("EDLine1NumbersColor", 864, s.EDLine1NumbersColor = 0x2E, B({0x2E})),
      PIN("EDLine1RestColor", 865, s.EDLine1RestColor = 0x2F, B({0x2F})),
      PIN("EDFrameColor", 866, s.EDFrameColor = 0x30, B({0x30})),
      PIN("EDXYColor", 867, s.EDXYColor = 0x31, B({0x31})),
      PIN("SALine1Color", 868, s.SALine1Color = 0x32, B({0x32})),
      PIN("SAFrameColor", 869, s.SAFrameColor = 0x33, B({0x33})),
      PIN("SANumColor", 870, s.SANumColor = 0x34, B({0x34})),
      PIN("SAHighNumColor", 871, s.SAHighNumColor = 0x35, B({0x35})),
      PIN("SANameColor", 872, s.SANameColor = 0x36, B({0x36})),
      PIN("SAHighNameColor", 873, s.SAHighNameColor = 0x37, B({0x37})),
      PIN("SALevelColor", 874, s.SALevelColor = 0x38, B({0x38})),
      PIN("SAPathColor", 875, s.SAPathColor = 0x39, B({0x39})),
      PIN("IgnoreFileCount", 876, s.IgnoreFileCount = 15, B({15})),
      PIN("IgnoreFile[0]", 877, s.IgnoreFile[0] = "*.BAK", Sh("*.BAK")),
      PIN("IgnoreFile[14]", 877 + 14 * 13, s.IgnoreFile[14] = "FILES.BBS", Sh("FILES.BBS")),
      PIN("ArchiverCount", 1072, s.ArchiverCount = 20, B({20})),
      PIN("archivers[0].Type", 1073, s.archivers[0].Type = "ZIP", Sh("ZIP")),
      PIN("archivers[0].Extract", 1073 + 4, s.archivers[0].Extract = "pkunzip", Sh("pkunzip")),
      PIN("archivers[0].Update", 1073 + 105, s.archivers[0].Update = "pkzip", Sh("pkzip")),
      PIN("archivers[19].Type", 1073 + 19 * 206, s.archivers[19].Type = "ARJ", Sh("ARJ")),
      PIN("archivers[19].Update", 1073 + 19 * 206 + 105, s.archivers[19].Update = "arj u", Sh("arj u")),
      PIN("DefaultViewerCmd", 5193, s.DefaultViewerCmd = "list ~f", Sh("list ~f")),
      PIN("ViewerCount", 5294, s.ViewerCount = 30, B({30})),
      PIN("viewers[0].Type", 5295, s.viewers[0].Type = "GIF", Sh("GIF")),
      PIN("viewers[0].Cmd", 5295 + 4, s.viewers[0].Cmd = "vpic", Sh("vpic")),
      PIN("viewers[29].Cmd", 5295 + 29 * 105 + 4, s.viewers[29].Cmd = "last", Sh("last")),
      PIN("CtrlFHelp[0]", 8445, s.CtrlFHelp[0] = "Scan", Sh("Scan")),
      PIN("CtrlFHelp[9]", 8445 + 9 * 41, s.CtrlFHelp[9] = "Ten", Sh("Ten")),
      PIN("CtrlFCmd[0]", 8855, s.CtrlFCmd[0] = "scan ~p", Sh("scan ~p")),
      PIN("CtrlFCmd[9]", 8855 + 9 * 101, s.CtrlFCmd[9] = "ten", Sh("ten")),
      PIN("HighAsciiTable[127]", 9738 + 127, s.HighAsciiTable[0] = 'a', "a"),
      PIN("HighAsciiTable[255]", 9738 + 255, s.HighAsciiTable[128] = 'z', "z"),
      PIN("FREQListFormat", 9994, s.FREQListFormat = 1, B({1})),
      PIN("FreqListCount", 9995, s.FreqListCount = 10, B({10})),
      PIN("freqlists[0].Tag", 9996, s.freqlists[0].Tag = 'F', "F"),
      PIN("freqlists[0].fn", 9996 + 1, s.freqlists[0].fn = "F.LST", Sh("F.LST")),
      PIN("freqlists[0].Group", 9996 + 102, s.freqlists[0].Group = 0x0B0C, B({0x0C, 0x0B})),
      PIN("freqlists[0].MinLevel", 9996 + 104, s.freqlists[0].MinLevel = 0x0D0E, B({0x0E, 0x0D})),
      PIN("freqlists[9].MaxLevel", 9996 + 9 * 108 + 106, s.freqlists[9].MaxLevel = 0x0F10, B({0x10, 0x0F})),
      PIN("AllFilesDateFormat", 11076, s.AllFilesDateFormat = 1, B({1})),
      PIN("AllFilesDateSeparator", 11077, s.AllFilesDateSeparator = '.', "."),
      PIN("AllFilesWriteDLCounters", 11078, s.AllFilesWriteDLCounters = true, B({1})),
      PIN("AllFilesNewMarker", 11079, s.AllFilesNewMarker = '!', "!"),
      PIN("AllFilesMissingString", 11080, s.AllFilesMissingString = "MISSING", Sh("MISSING")),
      PIN("AllFilesCount", 11096, s.AllFilesCount = 15, B({15})),
      PIN("allfiles[0].Tag", 11097, s.allfiles[0].Tag = 'A', "A"),
      PIN("allfiles[0].fn", 11097 + 1, s.allfiles[0].fn = "ALL.TXT", Sh("ALL.TXT")),
      PIN("allfiles[0].LHead", 11097 + 102, s.allfiles[0].LHead = "LH", Sh("LH")),
      PIN("allfiles[0].LFoot", 11097 + 115, s.allfiles[0].LFoot = "LF", Sh("LF")),
      PIN("allfiles[0].AHead", 11097 + 128, s.allfiles[0].AHead = "AH", Sh("AH")),
      PIN("allfiles[0].AFoot", 11097 + 141, s.allfiles[0].AFoot = "AF", Sh("AF")),
      PIN("allfiles[0].Overview", 11097 + 154, s.allfiles[0].Overview = "OV.TXT", Sh("OV.TXT")),
      PIN("allfiles[0].OHead", 11097 + 255, s.allfiles[0].OHead = "OH", Sh("OH")),
      PIN("allfiles[0].OLine", 11097 + 268, s.allfiles[0].OLine = "OL", Sh("OL")),
      PIN("allfiles[0].OFoot", 11097 + 281, s.allfiles[0].OFoot = "OF", Sh("OF")),
      PIN("allfiles[0].Group", 11097 + 294, s.allfiles[0].Group = 0x1112, B({0x12, 0x11})),
      PIN("allfiles[0].MinLevel", 11097 + 296, s.allfiles[0].MinLevel = 0x1314, B({0x14, 0x13})),
      PIN("allfiles[0].MaxLevel", 11097 + 298, s.allfiles[0].MaxLevel = 0x1516, B({0x16, 0x15})),
      PIN("allfiles[0].NewDays", 11097 + 300, s.allfiles[0].NewDays = -1, B({0xFF, 0xFF})),
      PIN("allfiles[14].NewDays", 11097 + 14 * 302 + 300, s.allfiles[14].NewDays = 0x1718, B({0x18, 0x17})),
      PIN("NewFilesCount", 15627, s.NewFilesCount = 15, B({15})),
      PIN("newfiles[0].Tag", 15628, s.newfiles[0].Tag = 'N', "N"),
      PIN("newfiles[0].fn", 15628 + 1, s.newfiles[0].fn = "NEW.TXT", Sh("NEW.TXT")),
      PIN("newfiles[0].LHead", 15628 + 102, s.newfiles[0].LHead = "nlh", Sh("nlh")),
      PIN("newfiles[0].LFoot", 15628 + 115, s.newfiles[0].LFoot = "nlf", Sh("nlf")),
      PIN("newfiles[0].AHead", 15628 + 128, s.newfiles[0].AHead = "nah", Sh("nah")),
      PIN("newfiles[0].AFoot", 15628 + 141, s.newfiles[0].AFoot = "naf", Sh("naf")),
      PIN("newfiles[0].Group", 15628 + 154, s.newfiles[0].Group = 0x191A, B({0x1A, 0x19})),
      PIN("newfiles[0].MinLevel", 15628 + 156, s.newfiles[0].MinLevel = 0x1B1C, B({0x1C, 0x1B})),
      PIN("newfiles[0].MaxLevel", 15628 + 158, s.newfiles[0].MaxLevel = 0x1D1E, B({0x1E, 0x1D})),
      PIN("newfiles[14].NewDays", 15628 + 14 * 162 + 160, s.newfiles[14].NewDays = 0x1F20, B({0x20, 0x1F})),
      PIN("MissingList_fn", 18058, s.MissingList_fn = "MISS.TXT", Sh("MISS.TXT")),
      PIN("MissingListScanCD", 18159, s.MissingListScanCD = true, B({1})),
      PIN("OrphanList_fn", 18160, s.OrphanList_fn = "ORPH.TXT", Sh("ORPH.TXT")),
      PIN("OrphanListScanCD", 18261, s.OrphanListScanCD = true, B({1})),
      PIN("HTMLNaming", 18262, s.HTMLNaming = 2, B({2})),
      PIN("HTMLNewDays", 18263, s.HTMLNewDays = 0x2122, B({0x22, 0x21})),
      PIN("HTMLNewMarker", 18265, s.HTMLNewMarker = '#', "#"),
      PIN("HTMLLowerCase", 18266, s.HTMLLowerCase = true, B({1})),
      PIN("HTMLWriteDLCounters", 18267, s.HTMLWriteDLCounters = true, B({1})),
      PIN("HTMLHead", 18268, s.HTMLHead = "HEAD.HTM", Sh("HEAD.HTM")),
      PIN("HTMLFoot", 18281, s.HTMLFoot = "FOOT.HTM", Sh("FOOT.HTM")),
      PIN("HurlWizardCount", 18294, s.HurlWizardCount = 100, B({100})),
      PIN("hurlwizards[0].ToPath", 18295, s.hurlwizards[0].ToPath = "C:\\X", Sh("C:\\X")),
      PIN("hurlwizards[0].WildCard", 18295 + 80, s.hurlwizards[0].WildCard = "*.ZIP", Sh("*.ZIP")),
      PIN("hurlwizards[0].fnRange", 18295 + 93, (s.hurlwizards[0].fnRange = {'A', 'M'}), "AM"),
      PIN("hurlwizards[0].InDesc", 18295 + 95, s.hurlwizards[0].InDesc = "game", Sh("game")),
      PIN("hurlwizards[99].InDesc", 18295 + 99 * 141 + 95, s.hurlwizards[99].InDesc = "end", Sh("end")),
  };
  return pins;
}

#undef PIN

// Compares the image of a record that has one changed field with the image of a default record. It
// proves both that the field arrives at its offset and that it spills into no neighbour.
TEST(Bcf, EachFieldChangesOnlyItsOwnSlot) {
  const std::string base = WriteBcf(Settings{});
  // Must stop the test on failure: substr and compare throw when the start position lies beyond
  // the end of the string.
  ASSERT_EQ(base.size(), kBcfSize);
  for (const Pin& p : Pins()) {
    // Adds the field name to any failure in this pass, as the checks below show only bytes or true
    // and false.
    SCOPED_TRACE(p.field);
    // A new record for every pin, so that changes from earlier pins don't show up as differences
    // from the base.
    Settings s;
    p.set(s);
    const std::string image = WriteBcf(s);
    ASSERT_EQ(image.size(), kBcfSize);
    // For DefaultPunishTime this takes the two bytes at 736 and wants FE FF.
    EXPECT_EQ(image.substr(p.offset, p.bytes.size()), p.bytes);
    // Nothing outside the slot moved.
    const std::size_t end = p.offset + p.bytes.size();
    // For LogFile the slot begins at 517, so bytes 0 to 516 must equal the base.
    EXPECT_TRUE(image.compare(0, p.offset, base, 0, p.offset) == 0);
    // Here "L.LOG" uses six bytes, so the comparison starts again at 523 and runs to the end of
    // the image. It therefore covers the rest of the same slot as well as the fields behind it.
    EXPECT_TRUE(image.compare(end, std::string::npos, base, end, std::string::npos) == 0);
  }
}

// Writes the expected values out by hand, since the table of pins says nothing about what an
// untouched record contains. A changed default has to be changed here too.
TEST(Bcf, DefaultsLandAtTheirOffsets) {
  const std::string image = WriteBcf(Settings{});
  EXPECT_EQ(image[624], '+');                        // ExtendedDescChar
  // char may be signed, and byte 255 would then compare as -1, hence the cast. The same holds for
  // 175 below.
  EXPECT_EQ(static_cast<uint8_t>(image[625]), 255);  // FirstSpaceChar
  EXPECT_EQ(image[629], 1);                          // DefaultSort
  EXPECT_EQ(static_cast<uint8_t>(image[839]), 175);  // EATagFlag
  EXPECT_EQ(image[11079], '*');                      // AllFilesNewMarker
  EXPECT_EQ(image[18265], '*');                      // HTMLNewMarker
}

// Sends one filled record through the writer and the reader. An offset that both get wrong in the
// same way would pass here, and is caught only by the test of the single slots.
TEST(Bcf, EveryFieldSetReadsBackToTheSameRecord) {
  Settings s;
  // The pins also set the table counts to their highest allowed values, such as 20 archivers and
  // 100 wizards, so this also shows that the reader accepts full tables.
  for (const Pin& p : Pins()) p.set(s);
  // 100 characters and the length byte fill the slot of 101 bytes, from 4 to 104 within the
  // record. Element 7 is not touched by the pins.
  s.archivers[7].Extract = std::string(100, 'x');  // a string at its full width
  // Starts with defaults, so a field the reader leaves out keeps its default and the comparison
  // below fails.
  Settings back;
  ASSERT_TRUE(ReadBcf(WriteBcf(s), back));
  EXPECT_TRUE(back == s);
}

// The reader must check the size before it stores anything, because a caller may go on using the
// record it passed in after a refusal.
TEST(Bcf, ShortImageIsRejectedAndLeavesTheRecord) {
  Settings s;
  // A marker that a default record would overwrite, so even a partial read is noticed.
  s.DUVPath = "KEEP";
  const std::string image = WriteBcf(Settings{});
  // One byte short is enough for a refusal.
  EXPECT_FALSE(ReadBcf(std::string_view(image).substr(0, kBcfSize - 1), s));
  EXPECT_EQ(s.DUVPath, "KEEP");
  // The empty image must be turned down by its size too, as it has no first byte to look at.
  EXPECT_FALSE(ReadBcf("", s));
}

// An impossible string length doesn't make the image invalid. The reader lowers it to the width of
// the field and goes on, unlike the table counts, which lead to a refusal.
TEST(Bcf, DamagedLengthByteIsCutToTheField) {
  std::string image = WriteBcf(Settings{});
  // The DUVPath slot runs from 5 to 260, a length byte and 255 characters, so even the largest
  // length byte fits. LogFile has 101 bytes from 517, and a length of 200 would reach far into the
  // fields that follow.
  image[5] = static_cast<char>(255);     // DUVPath may hold 255: kept
  image[517] = static_cast<char>(200);   // LogFile holds at most 100
  image[11080] = static_cast<char>(40);  // AllFilesMissingString at most 15
  Settings s;
  // Reading has to succeed, otherwise the sizes below would be those of a default record.
  ASSERT_TRUE(ReadBcf(image, s));
  EXPECT_EQ(s.DUVPath.size(), 255u);
  // Only the sizes are checked: 200 becomes 100 here, and 40 becomes 15 below.
  EXPECT_EQ(s.LogFile.size(), 100u);
  EXPECT_EQ(s.AllFilesMissingString.size(), 15u);
}

// A count is not lowered to the limit as a string length is. Code that loops up to a count too
// high would run past the end of the array, so the whole image is refused.
TEST(Bcf, CountBeyondItsTableIsRejected) {
  struct Count {
    const char* field;
    std::size_t offset;
    // The number of elements in the array, and so the highest valid count.
    int max;
  };
  const Count counts[] = {
      {"IgnoreFileCount", 876, 15},    {"ArchiverCount", 1072, 20},  {"ViewerCount", 5294, 30},
      {"FreqListCount", 9995, 10},     {"AllFilesCount", 11096, 15}, {"NewFilesCount", 15627, 15},
      {"HurlWizardCount", 18294, 100},
  };
  for (const Count& c : counts) {
    SCOPED_TRACE(c.field);
    std::string image = WriteBcf(Settings{});
    Settings s;
    // Tests both sides of the limit: for ArchiverCount, 20 is read and 21 is refused.
    image[c.offset] = static_cast<char>(c.max);
    EXPECT_TRUE(ReadBcf(image, s));
    image[c.offset] = static_cast<char>(c.max + 1);
    // Set only now, because the successful read above has replaced the whole record.
    s.DUVPath = "KEEP";
    EXPECT_FALSE(ReadBcf(image, s));
    // Shows that the count is checked before any field is stored, even one that lies earlier in
    // the image, as DUVPath does.
    EXPECT_EQ(s.DUVPath, "KEEP");
  }
}

}  // namespace
