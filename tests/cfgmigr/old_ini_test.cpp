// DUV.INI reader: how each kind of key is found and taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cfgmigr/old_ini.h"

namespace {

std::string N(int v) { return std::to_string(v); }

struct IniCase {
  std::string lines;  // after a DUVPath line; "\n" ends each line
  std::function<std::string(const OldSettings&)> get;
  std::string want;
};

// Lines joined with CR LF, as DOS wrote them.
std::string Dos(std::string_view lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(OldIni, KeysOfEveryKind) {
  const std::vector<IniCase> cases = {
      // Strings: spaces after "=" go, trailing ones stay, quotes go, cut to the field.
      {"TempPath =   C:\\TMP\\  \n", [](auto& o) { return o.s.TempPath; }, "C:\\TMP\\  "},
      {"  temppath=\"  D:\\T\\ \"\n", [](auto& o) { return o.s.TempPath; }, "  D:\\T\\ "},
      {"TempPath\n", [](auto& o) { return o.s.TempPath; }, "TempPath"},
      {"TempPath = a=b\n", [](auto& o) { return o.s.TempPath; }, "a=b"},
      {"TempPath = \"\n", [](auto& o) { return o.s.TempPath; }, ""},
      {"AllFilesMissingString = 1234567890abcdefgh\n", [](auto& o) { return o.s.AllFilesMissingString; },
       "1234567890abcde"},
      {"EmptyDescription = \" none \"\n", [](auto& o) { return o.s.EmptyDescription; }, " none "},
      // The last line of a key wins; a key followed by another letter is another key.
      {"TempPath = first\nTempPath = second\n", [](auto& o) { return o.s.TempPath; }, "second"},
      {"TempPathX = wrong\n", [](auto& o) { return o.s.TempPath; }, ""},
      {"TempPath2 = wrong\nTempPath\t= wrong\n", [](auto& o) { return o.s.TempPath; }, ""},
      {";TempPath = commented\n", [](auto& o) { return o.s.TempPath; }, ""},
      // Booleans by presence.
      {"FilterPCB = FALSE\n", [](auto& o) { return N(o.s.FilterPCB); }, "1"},
      {"FilterPCB\n", [](auto& o) { return N(o.s.FilterPCB); }, "1"},
      {"FilterPCBX = TRUE\n", [](auto& o) { return N(o.s.FilterPCB); }, "0"},
      {"", [](auto& o) { return N(o.s.OrphanListScanCD) + N(o.s.BeepError); }, "00"},
      // Numbers: decimal, 0 when not a number.
      {"DefaultPunishTime = -30\n", [](auto& o) { return N(o.s.DefaultPunishTime); }, "-30"},
      {"DefaultRewardKBytes = 12x\n", [](auto& o) { return N(o.s.DefaultRewardKBytes); }, "0"},
      {"DefaultRewardKBytes = 99999\n", [](auto& o) { return N(o.s.DefaultRewardKBytes); }, "0"},
      {"DefaultSort = 4\n", [](auto& o) { return N(o.s.DefaultSort); }, "4"},
      {"", [](auto& o) { return N(o.s.DefaultSort); }, "0"},
      {"AutoSort = -1\n", [](auto& o) { return N(o.s.AutoSort); }, "255"},
      {"DateFormat = 2 (YY.MM.DD)\n", [](auto& o) { return N(o.s.DateFormat); }, "2"},
      {"DateFormat =\n", [](auto& o) { return N(o.s.DateFormat); }, "0"},
      // Colours: decimal of at most 10 characters, low 8 bits.
      {"EAFilenameColor = 14\n", [](auto& o) { return N(o.s.EAFilenameColor); }, "14"},
      {"EAFilenameColor = 300\n", [](auto& o) { return N(o.s.EAFilenameColor); }, "44"},
      {"EAFilenameColor = $0F\n", [](auto& o) { return N(o.s.EAFilenameColor); }, "0"},
      {"EAFilenameColor =         15\n", [](auto& o) { return N(o.s.EAFilenameColor); }, "15"},
      {"EAFilenameColor = 0000000015\n", [](auto& o) { return N(o.s.EAFilenameColor); }, "15"},
      {"EAFilenameColor = 00000000015\n", [](auto& o) { return N(o.s.EAFilenameColor); }, "1"},
      {"EDHighEODColor = 76\nEDEditEmptyColor = 8\n",
       [](auto& o) { return N(o.EDHighEODColor) + "," + N(o.EDEditEmptyColor); }, "76,8"},
      // Characters: the first one; 0 when missing or empty.
      {"ExtendedDescChar = |+\n", [](auto& o) { return std::string(1, o.s.ExtendedDescChar); }, "|"},
      {"FirstSpaceChar = \" \"\n", [](auto& o) { return std::string(1, o.s.FirstSpaceChar); }, " "},
      {"", [](auto& o) { return N(o.s.ExtendedDescChar) + N(o.s.CommaChar) + N(o.s.EATagFlag); }, "000"},
      {"CommaChar =\n", [](auto& o) { return N(o.s.CommaChar); }, "0"},
      {"CommaChar = .\n", [](auto& o) { return std::string(1, o.s.CommaChar); }, "."},
      // IgnoreFile0 to 14: upper-cased, 12 characters, compacted.
      {"IgnoreFile0 = files.bbs\nIgnoreFile5 = *.bak\nIgnoreFile14 = descript.ion.x\nIgnoreFile15 = no\n",
       [](auto& o) {
         return N(o.s.IgnoreFileCount) + o.s.IgnoreFile[0] + "|" + o.s.IgnoreFile[1] + "|" +
                o.s.IgnoreFile[2];
       },
       "3FILES.BBS|*.BAK|DESCRIPT.ION"},
      // Archivers exist by their Type key and keep the order of their numbers.
      {"Arc3Type = ARJ\nArc3Extract = arj e\nArc1Type = ZIP\nArc2Extract = orphan\nArc21Type = no\n",
       [](auto& o) {
         return N(o.s.ArchiverCount) + o.s.archivers[0].Type + o.s.archivers[0].Extract + "|" +
                o.s.archivers[1].Type + o.s.archivers[1].Extract;
       },
       "2ZIP|ARJarj e"},
      {"Arc01Type = ZIP\nArc1TypeX = ZIP\n", [](auto& o) { return N(o.s.ArchiverCount); }, "0"},
      {"Arc1Type = zipx\nArc1Update = " + std::string(120, 'u') + "\n",
       [](auto& o) { return o.s.archivers[0].Type + N(static_cast<int>(o.s.archivers[0].Update.size())); },
       "zip100"},
      {"Viewer30Type = GIF\nViewer30Cmd = vpic\nViewer2Cmd = lost\n",
       [](auto& o) { return N(o.s.ViewerCount) + o.s.viewers[0].Type + o.s.viewers[0].Cmd; }, "1GIFvpic"},
      // CTRL-F keys keep their numbers; without _Cmd the help is dropped too.
      {"CTRL-F3_Cmd = scan\nCTRL-F3_Help = Scan it\nCTRL-F5_Help = no command\nctrl-f10_cmd = last\n",
       [](auto& o) {
         return o.s.CtrlFCmd[2] + "|" + o.s.CtrlFHelp[2] + "|" + o.s.CtrlFHelp[4] + "|" + o.s.CtrlFCmd[9] +
                "|" + o.s.CtrlFCmd[0];
       },
       "scan|Scan it||last|"},
      // FREQLists by their _fn key.
      {"FREQList2_fn = OK.LST\nFREQList2_Group = 3\nFREQList2_MaxLevel = -1\nFREQList1_Group = 9\n",
       [](auto& o) {
         const auto& f = o.s.freqlists[0];
         return N(o.s.FreqListCount) + f.fn + N(f.Group) + N(f.MinLevel) + N(f.MaxLevel);
       },
       "1OK.LST30-1"},
      // AllFiles: NewDays -1 when missing; overview files only with _Overview.
      {"AllFiles1_fn = ALL\nAllFiles1_OHead = OH\nAllFiles4_fn = FOUR\nAllFiles4_NewDays = 0\n"
       "AllFiles4_Overview = OV\nAllFiles4_OLine = OL\nAllFiles4_LHead = head_of_list.inc\n",
       [](auto& o) {
         const auto& a = o.s.allfiles[0];
         const auto& b = o.s.allfiles[1];
         return N(o.s.AllFilesCount) + a.fn + N(a.NewDays) + N(a.Group) + a.OHead + "|" + b.fn +
                N(b.NewDays) + b.Overview + b.OLine + b.LHead;
       },
       "2ALL-10|FOUR0OVOLhead_of_list"},
      {"NewFiles15_fn = NEW\nNewFiles15_AFoot = AF\nNewFiles16_fn = no\n",
       [](auto& o) {
         const auto& n = o.s.newfiles[0];
         return N(o.s.NewFilesCount) + n.fn + n.AFoot + N(n.NewDays);
       },
       "1NEWAF-1"},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::optional<OldSettings> old = ParseOldIni(Dos("DUVPath = C:\\DUV\\\n" + c.lines));
    ASSERT_TRUE(old);
    EXPECT_EQ(c.get(*old), c.want);
  }
}

TEST(OldIni, DosText) {
  // CR LF line ends leave no CR in the values; Ctrl-Z ends the file; LF alone works.
  std::optional<OldSettings> old = ParseOldIni(
      "DUVPath = C:\\DUV\\\r\nTempPath = C:\\T\\\r\n\x1a"
      "BeepError\r\n");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->s.DUVPath, "C:\\DUV\\");
  EXPECT_EQ(old->s.TempPath, "C:\\T\\");
  EXPECT_FALSE(old->s.BeepError);
  old = ParseOldIni("BeepError\nDUVPath=x\n");
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->s.BeepError);
}

TEST(OldIni, WithoutDuvPathNothingIsRead) {
  EXPECT_FALSE(ParseOldIni(""));
  EXPECT_FALSE(ParseOldIni("TempPath = C:\\T\\\r\n;DUVPath = C:\\DUV\\\r\nDUVPathX = C:\\\r\n"));
  EXPECT_FALSE(
      ParseOldIni("\x1a"
                  "DUVPath = C:\\DUV\\\r\n"));
  // Present with an empty value is present.
  EXPECT_TRUE(ParseOldIni("DUVPath =\r\n"));
}

}  // namespace
