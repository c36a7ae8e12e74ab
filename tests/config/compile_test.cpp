// The DUV.CFG language: conversions, blocks, limits and the messages.
#include <filesystem>
#include <functional>
#include <random>

#include "common/textutil.h"
#include "platform/dosfs.h"
#include "tests/config/config_fixture.h"

namespace {

class CompileTest : public ConfigDirTest {
 protected:
  // Compiles a DUV.CFG text made of the TempPath line and body.
  bool Compile(const std::string& body) { return Take(CompileConfigText(TempLine() + body)); }
  bool CompileRaw(const std::string& text) { return Take(CompileConfigText(text)); }
  // The same text as the file DUV.CFG, read and checked by the loader.
  bool CompileFile(const std::string& text) {
    // Has to come first, since the loader finds the text by directory and not through an argument.
    WriteFile("DUV.CFG", text);
    return Take(CompileConfigFile(dir));
  }
  // Copies the settings even when the compile failed, because some tests check what a faulty text
  // still stored. Each call replaces the outcome of the one before.
  bool Take(const ConfigCompile& c) {
    s = c.settings;
    messages = c.messages;
    return c.ok();
  }
  std::vector<std::string> Lines() const { return messages; }
  Settings s;
  std::vector<std::string> messages;
};

// One piece of configuration text with the value it should produce. get turns the fields of
// interest into text, so flags, numbers, characters and whole blocks fit in one table.
struct ValueCase {
  const char* body;
  std::function<std::string(const Settings&)> get;
  std::string want;
};

// Shows small types as numbers. Added to a string directly, a char or uint8_t would become a
// character: N('.') is "46".
std::string N(int v) { return std::to_string(v); }

// A flag is on when its keyword stands alone, has an empty value or says TRUE in any case; any
// other word, even "yes", turns it off. The last of several lines wins. Only the first '='
// separates keyword and value, so "view a=b ~f" survives whole. Quotes are removed as a pair, and
// an opening quote with text but no partner stays. Strings are cut to their field, as
// "head_of_list.htm" is to 12 characters.
TEST_F(CompileTest, KeywordValues) {
  // After '$' a colour takes exactly two hex digits: "$F" gives 0, "$1G" counts the G as 0 and
  // gives 16, and "$4e99" stops after 4E, which is 78. Numbers for one-byte fields keep their low
  // byte, so 300 becomes 300 - 256 = 44, 258 becomes 2 and -1 becomes 255. A text that isn't
  // wholly a number gives 0.
  const std::vector<ValueCase> cases = {
      // Booleans
      {"BackupFILESBBS=TRUE", [](auto& s) { return N(s.BackupFILESBBS); }, "1"},
      {"BackupFILESBBS=trUe", [](auto& s) { return N(s.BackupFILESBBS); }, "1"},
      {"BackupFILESBBS=", [](auto& s) { return N(s.BackupFILESBBS); }, "1"},
      {"BackupFILESBBS", [](auto& s) { return N(s.BackupFILESBBS); }, "1"},
      {"BackupFILESBBS=\"TRUE\"", [](auto& s) { return N(s.BackupFILESBBS); }, "1"},
      {"  backupfilesbbs   =   true  ", [](auto& s) { return N(s.BackupFILESBBS); }, "1"},
      {"BackupFILESBBS=FALSE", [](auto& s) { return N(s.BackupFILESBBS); }, "0"},
      {"BackupFILESBBS=yes", [](auto& s) { return N(s.BackupFILESBBS); }, "0"},
      {";BackupFILESBBS=TRUE", [](auto& s) { return N(s.BackupFILESBBS); }, "0"},
      {"BackupFILESBBS=TRUE\r\nBackupFILESBBS=off", [](auto& s) { return N(s.BackupFILESBBS); }, "0"},
      {"BeepError=TRUE", [](auto& s) { return N(s.BeepError); }, "1"},
      {"MissingListScanCD", [](auto& s) { return N(s.MissingListScanCD); }, "1"},
      // Strings: quotes keep spaces, cut to the field, case kept
      {"AllFilesMissingString=\"  MISSING  \"", [](auto& s) { return s.AllFilesMissingString; },
       "  MISSING  "},
      {"AllFilesMissingString=\"\"", [](auto& s) { return s.AllFilesMissingString; }, ""},
      {"AllFilesMissingString=\"", [](auto& s) { return s.AllFilesMissingString; }, ""},
      {"AllFilesMissingString=  1234567890abcdefgh  ", [](auto& s) { return s.AllFilesMissingString; },
       "1234567890abcde"},
      {"AllFilesMissingString=\"x", [](auto& s) { return s.AllFilesMissingString; }, "\"x"},
      {"DefaultViewerCmd=view a=b ~f", [](auto& s) { return s.DefaultViewerCmd; }, "view a=b ~f"},
      {"HTMLHead=head_of_list.htm", [](auto& s) { return s.HTMLHead; }, "head_of_list"},
      {"EmptyDescription=\tTab", [](auto& s) { return s.EmptyDescription; }, "\tTab"},
      {"DUVPath=c:\\duv\\\r\nDUVPath=d:\\x\\", [](auto& s) { return s.DUVPath; }, "d:\\x\\"},
      // Colours
      {"EAFrameColor=$0F", [](auto& s) { return N(s.EAFrameColor); }, "15"},
      {"EAFrameColor=15", [](auto& s) { return N(s.EAFrameColor); }, "15"},
      {"EAFrameColor=$0f", [](auto& s) { return N(s.EAFrameColor); }, "15"},
      {"EAFrameColor=$F", [](auto& s) { return N(s.EAFrameColor); }, "0"},
      {"EAFrameColor=$1G", [](auto& s) { return N(s.EAFrameColor); }, "16"},
      {"EAFrameColor=$4e99", [](auto& s) { return N(s.EAFrameColor); }, "78"},
      {"EAFrameColor=300", [](auto& s) { return N(s.EAFrameColor); }, "44"},
      {"EAFrameColor=red", [](auto& s) { return N(s.EAFrameColor); }, "0"},
      {"SAPathColor=$70", [](auto& s) { return N(s.SAPathColor); }, "112"},
      {"EDXYColor=$1F", [](auto& s) { return N(s.EDXYColor); }, "31"},
      {"StatusHighColor=$2A", [](auto& s) { return N(s.StatusHighColor); }, "42"},
      // Numbers
      {"DefaultSort=abc", [](auto& s) { return N(s.DefaultSort); }, "0"},
      {"AutoSort=-1", [](auto& s) { return N(s.AutoSort); }, "255"},
      {"DateFormat=258", [](auto& s) { return N(s.DateFormat); }, "2"},
      {"DefaultPunishTime=-30", [](auto& s) { return N(s.DefaultPunishTime); }, "-30"},
      {"HTMLNewDays=+7", [](auto& s) { return N(s.HTMLNewDays); }, "7"},
      {"DefaultRewardKBytes=12x", [](auto& s) { return N(s.DefaultRewardKBytes); }, "0"},
      // Chars: empty keeps the default, except CommaChar
      {"ExtendedDescChar=|", [](auto& s) { return std::string(1, s.ExtendedDescChar); }, "|"},
      {"ExtendedDescChar=", [](auto& s) { return std::string(1, s.ExtendedDescChar); }, "+"},
      {"EATagFlag=>>", [](auto& s) { return std::string(1, s.EATagFlag); }, ">"},
      {"FirstSpaceChar=\" \"", [](auto& s) { return std::string(1, s.FirstSpaceChar); }, " "},
      {"CommaChar=.", [](auto& s) { return N(s.CommaChar); }, N('.')},
      {"CommaChar=", [](auto& s) { return N(s.CommaChar); }, "0"},
      // IgnoreFile appends, 12 characters, case kept
      {"IgnoreFile=*.bak\r\nIgnoreFile=descript.ion.x",
       [](auto& s) { return N(s.IgnoreFileCount) + s.IgnoreFile[0] + "|" + s.IgnoreFile[1]; },
       "2*.bak|descript.ion"},
      // Blocks
      {"Archiver=ignored\r\nType=zipx\r\nExtract=pkunzip ~p\r\nEnd",
       [](auto& s) { return N(s.ArchiverCount) + s.archivers[0].Type + "|" + s.archivers[0].Extract; },
       "1ZIP|pkunzip ~p"},
      {"Viewer\r\nType=gif\r\nCmd=vpic ~p~f\r\nEnd\r\nViewer\r\nType=txt\r\nEnd",
       [](auto& s) { return N(s.ViewerCount) + s.viewers[0].Cmd + "|" + s.viewers[1].Type; },
       "2vpic ~p~f|TXT"},
      {"CTRL-F\r\nKey=3\r\nHelp=Scan\r\nCmd=scan ~p~f\r\nKey=4\r\nCmd=x=y\r\nEnd",
       [](auto& s) {
         // Key chooses where the Help and Cmd lines after it go, until the next Key. Key 3 gets
         // both texts, key 4 only its command, and key 1 stays empty, which is why the wanted text
         // ends in a bar. Without a Key line, as in the next case, key 1 is filled.
         return GetCtrlFKey(s, 3).Help + "|" + GetCtrlFKey(s, 3).Cmd + "|" + GetCtrlFKey(s, 4).Cmd + "|" +
                GetCtrlFKey(s, 1).Help;
       },
       "Scan|scan ~p~f|x=y|"},
      {"ctrl-f\r\nHelp=first\r\nEnd", [](auto& s) { return s.CtrlFHelp[0]; }, "first"},
      {"HurlWizard\r\nToPath=c:\\files\\new\\\r\nWildCard=*.Zip\r\nfnRange=AM\r\nInDesc=Game\r\nEnd",
       [](auto& s) {
         // ToPath is stored in upper case without its last backslash, while WildCard and InDesc
         // keep the case they were typed in.
         const auto& h = s.hurlwizards[0];
         return N(s.HurlWizardCount) + h.ToPath + "|" + h.WildCard + "|" + h.fnRange[0] + h.fnRange[1] + "|" +
                h.InDesc;
       },
       "1C:\\FILES\\NEW|*.Zip|AM|Game"},
      {"HurlWizard\r\nfnRange=A\r\nEnd", [](auto& s) { return N(s.hurlwizards[0].fnRange[0]); }, "0"},
      {"AllFiles\r\nTag=a\r\nfn=ALL.TXT\r\nGroup=3\r\nMinLevel=10\r\nMaxLevel=-1\r\nNewDays=-1\r\n"
       "LHead=lh\r\nLFoot=lf\r\nAHead=ah\r\nAFoot=af\r\nOverview=ov\r\nOHead=oh\r\nOLine=ol\r\nOFoot=of\r\nEnd",
       [](auto& s) {
         // The wanted text reads as tag A, ALL.TXT, group 3, levels 10 and -1, NewDays -1, then
         // the eight names in order. The tag was typed in lower case.
         const auto& a = s.allfiles[0];
         return std::string(1, a.Tag) + a.fn + N(a.Group) + N(a.MinLevel) + N(a.MaxLevel) + N(a.NewDays) +
                a.LHead + a.LFoot + a.AHead + a.AFoot + a.Overview + a.OHead + a.OLine + a.OFoot;
       },
       "AALL.TXT310-1-1lhlfahafovoholof"},
      {"NewFiles\r\nTag=n\r\nfn=NEW.TXT\r\nNewDays=14\r\nAHead=a\r\nEnd",
       [](auto& s) {
         // The count comes first as a string, so the tag after it is appended as a character and
         // not added as a number.
         return N(s.NewFilesCount) + s.newfiles[0].Tag + s.newfiles[0].fn + N(s.newfiles[0].NewDays) +
                s.newfiles[0].AHead;
       },
       "1NNEW.TXT14a"},
      {"FREQList\r\nTag=f\r\nfn=FREQ.LST\r\nGroup=2\r\nMaxLevel=100\r\nEnd",
       [](auto& s) {
         return N(s.FreqListCount) + s.freqlists[0].Tag + s.freqlists[0].fn + N(s.freqlists[0].Group) +
                N(s.freqlists[0].MaxLevel);
       },
       "1FFREQ.LST2100"},
      // A file that ends inside a block just ends it
      {"Archiver\r\nType=arj", [](auto& s) { return N(s.ArchiverCount) + s.archivers[0].Type; }, "1ARJ"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.body);
    // The line end closes the last body line, so the Archiver case without an End really stops
    // inside its block. The first message is printed only if there is one, as element 0 of an
    // empty vector must not be read. A case that fails to compile ends the whole test.
    ASSERT_TRUE(Compile(std::string(c.body) + "\r\n")) << (Lines().empty() ? "" : Lines()[0]);
    EXPECT_EQ(c.get(s), c.want);
  }
}

// Compiles nothing but the TempPath line and compares the whole record, so any field the compiler
// sets on its own is noticed.
TEST_F(CompileTest, AbsentKeywordsKeepTheirDefaults) {
  Settings dirty;
  dirty.BackupFILESBBS = true;
  dirty.ArchiverCount = 3;
  // Values from before must not shine through: the compile has to deliver a complete record, not
  // changes to this one.
  s = dirty;
  ASSERT_TRUE(Compile(""));
  Settings want;
  // The path from the line that Compile adds, and the only permitted difference from the defaults.
  want.TempPath = dir + "TMP/";
  EXPECT_TRUE(s == want);
}

// A whole faulty text with every message it must give, in order.
struct ErrorCase {
  const char* name;
  std::string text;  // whole DUV.CFG, without TempPath
  std::vector<std::string> messages;
};

TEST_F(CompileTest, EveryFaultyLineIsReportedWithItsNumber) {
  // A semicolon starts a comment only in the first column. An empty line is skipped, but one of
  // blanks counts as an empty keyword, and a tab is not trimmed away. Messages show keywords in
  // upper case. A block keyword inside another block opens nothing: after the stray Archiver, Type
  // still belongs to the Viewer. End closes a block in any case, so the second Type there is
  // unknown.
  const std::vector<ErrorCase> cases = {
      {"unknown globals",
       "; comment\r\n  ;indented\r\n   \r\nEnd\r\nType=ZIP\r\nBeepNormal\r\nNoSuchKey = 1\r\n"
       "\tBeepError\r\n\r\n=TRUE\r\n",
       {"Unknown keyword ;INDENTED in DUV.CFG (line 2).", "Unknown keyword  in DUV.CFG (line 3).",
        "Unknown keyword END in DUV.CFG (line 4).", "Unknown keyword TYPE in DUV.CFG (line 5).",
        "Unknown keyword NOSUCHKEY in DUV.CFG (line 7).", "Unknown keyword \tBEEPERROR in DUV.CFG (line 8).",
        "Unknown keyword  in DUV.CFG (line 10)."}},
      {"each block",
       "Archiver\r\nCmd=x\r\nEnd\r\n"
       "Viewer\r\nExtract=x\r\nEnd\r\n"
       "HurlWizard\r\nTag=x\r\nEnd\r\n"
       "AllFiles\r\nToPath=x\r\nEnd\r\n"
       "NewFiles\r\nOverview=x\r\nEnd\r\n"
       "FREQList\r\nNewDays=1\r\nEnd\r\n"
       "CTRL-F\r\nType=x\r\nEnd\r\n",
       {"Error : unknown keyword CMD found in an Archiver block (line 2).",
        "Error : unknown keyword EXTRACT found in a Viewer block (line 5).",
        "Error : unknown keyword TAG found in a HurlWizard block (line 8).",
        "Error : unknown keyword TOPATH found in an AllFiles block (line 11).",
        "Error : unknown keyword OVERVIEW found in a NewFiles block (line 14).",
        "Error : unknown keyword NEWDAYS found in a FREQList block (line 17).",
        "Error : unknown keyword TYPE found in a CTRL-F block (line 20)."}},
      {"globals and block names are unknown inside a block",
       "Viewer\r\nBeepNormal=TRUE\r\nArchiver\r\nType=GIF\r\nend\r\nType=GIF\r\n",
       {"Error : unknown keyword BEEPNORMAL found in a Viewer block (line 2).",
        "Error : unknown keyword ARCHIVER found in a Viewer block (line 3).",
        "Unknown keyword TYPE in DUV.CFG (line 6)."}},
      {"keys outside 1-10",
       "CTRL-F\r\nKey=0\r\nKey=11\r\nKey=abc\r\nKey=10\r\nEnd\r\n",
       {"Error : unknown keyword KEY found in a CTRL-F block (line 2).",
        "Error : unknown keyword KEY found in a CTRL-F block (line 3).",
        "Error : unknown keyword KEY found in a CTRL-F block (line 4)."}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // TempPath goes last so the line numbers are those of the text above.
    EXPECT_FALSE(CompileRaw(c.text + TempLine()));
    // Compares the complete list, so an extra message fails as surely as a lost one.
    EXPECT_EQ(Lines(), c.messages);
  }
}

// After a Key out of range, the Help and Cmd lines must be dropped and not land on the key chosen
// before.
TEST_F(CompileTest, BadKeyStoresNothing) {
  EXPECT_FALSE(Compile("CTRL-F\r\nKey=3\r\nHelp=three\r\nKey=11\r\nHelp=eleven\r\nCmd=c\r\nEnd\r\n"));
  // Key numbers start at 1 and the arrays at 0, so key 3 is element 2. What came before the bad
  // line is kept although the compile failed.
  EXPECT_EQ(s.CtrlFHelp[2], "three");
  // Numbers outside 1 to 10 get an empty definition, not a read outside the arrays.
  EXPECT_EQ(GetCtrlFKey(s, 11), CtrlFKeyDef{});
  EXPECT_EQ(GetCtrlFKey(s, 0), CtrlFKeyDef{});
  EXPECT_EQ(s.CtrlFCmd[2], "");
  // No other help text may have picked up "eleven".
  for (int k = 0; k < 10; ++k)
    if (k != 2) {
      EXPECT_EQ(s.CtrlFHelp[k], "") << k;
    }
}

// Describes how to overfill one table: the keyword, its limit, the word used in the message, and
// how to read the count and the last entry.
struct LimitCase {
  const char* open;  // block keyword, or IgnoreFile
  int max;
  const char* plural;
  std::function<int(const Settings&)> count;
  std::function<std::string(const Settings&)> last;  // what the last entry holds
  const char* fill;  // the line inside each block; %d is replaced by the block number
};

TEST_F(CompileTest, TablesStopAtTheirLimit) {
  const std::vector<LimitCase> cases = {
      {"Archiver", 20, "archivers", [](auto& s) { return s.ArchiverCount; },
       [](auto& s) { return s.archivers[19].Extract; }, "Extract=x%d"},
      {"Viewer", 30, "viewers", [](auto& s) { return s.ViewerCount; },
       [](auto& s) { return s.viewers[29].Cmd; }, "Cmd=x%d"},
      {"HurlWizard", 100, "HurlWizards", [](auto& s) { return s.HurlWizardCount; },
       [](auto& s) { return s.hurlwizards[99].InDesc; }, "InDesc=x%d"},
      {"AllFiles", 15, "AllFiles", [](auto& s) { return s.AllFilesCount; },
       [](auto& s) { return s.allfiles[14].fn; }, "fn=x%d"},
      {"NewFiles", 15, "NewFiles", [](auto& s) { return s.NewFilesCount; },
       [](auto& s) { return s.newfiles[14].fn; }, "fn=x%d"},
      {"FREQList", 10, "FREQLists", [](auto& s) { return s.FreqListCount; },
       [](auto& s) { return s.freqlists[9].fn; }, "fn=x%d"},
      {"IgnoreFile", 15, "IgnoreFiles", [](auto& s) { return s.IgnoreFileCount; },
       [](auto& s) { return s.IgnoreFile[14]; }, nullptr},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.open);
    std::string text;
    int line = 0;
    std::vector<std::string> want;
    // Two entries too many, to show that each surplus one is reported and not just the first.
    for (int i = 1; i <= c.max + 2; ++i) {
      if (!c.fill) {
        text += std::string(c.open) + "=F" + std::to_string(i) + "\r\n";
        ++line;
      } else {
        std::string fill = c.fill;
        // Numbering the entries makes it possible to tell which one ended up in the last place.
        fill.replace(fill.find("%d"), 2, std::to_string(i));
        text += std::string(c.open) + "\r\n" + fill + "\r\nEnd\r\n";
        line += 3;
      }
      if (i > c.max) {
        const int at = c.fill ? line - 2 : line;
        want.push_back("Error : you can only have " + std::to_string(c.max) + " " + c.plural + " ! (line " +
                       std::to_string(at) + ").");
      }
    }
    text += "Bogus\r\n";  // the parse goes on after the limit
    want.push_back("Unknown keyword BOGUS in DUV.CFG (line " + std::to_string(line + 1) + ").");
    EXPECT_FALSE(CompileRaw(text + TempLine()));
    EXPECT_EQ(Lines(), want);
    // The count stays at the limit, although the surplus blocks were still parsed up to their End.
    EXPECT_EQ(c.count(s), c.max);
    // Blocks past the limit refill the last entry; extra names are dropped.
    EXPECT_EQ(c.last(s), c.fill ? "x" + std::to_string(c.max + 2) : "F" + std::to_string(c.max));
  }
}

TEST_F(CompileTest, MissingTempPathFailsEvenWhenAllElseIsRight) {
  // A TempPath without a value counts as absent.
  EXPECT_FALSE(CompileRaw("BeepNormal=TRUE\r\nTempPath=\r\n"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Error : TempPath keyword not found in DUV.CFG !"});
}

TEST_F(CompileTest, TempPathIsCreatedWithParentsAndTheCurrentDirectoryKept) {
  // Creating directories must not leave the process in a different one, so the place is noted
  // before.
  const std::string before = plat::GetCurrentDir();
  const std::string temp = dir + "a/b/c/";
  ASSERT_TRUE(CompileFile("TempPath=" + temp + "\r\n"));
  // One compile creates all three missing levels.
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/a/b/c"));
  // Stored as written, with its final slash.
  EXPECT_EQ(s.TempPath, temp);
  EXPECT_EQ(plat::GetCurrentDir(), before);
  // An existing one is fine too.
  EXPECT_TRUE(CompileFile("TempPath=" + temp + "\r\n"));
  // Without the trailing backslash the named directory is made, not its
  // name less one letter.
  EXPECT_TRUE(CompileFile("TempPath=" + dir + "work\r\n"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/work"));
  // A backslash at the end is taken as a separator too, and does not become part of the directory
  // name.
  EXPECT_TRUE(CompileFile("TempPath=" + dir + "dos\\\r\n"));
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/dos"));
}

TEST_F(CompileTest, TempPathThatCannotBeMadeIsReported) {
  // An ordinary file takes the name, so no directory can be created at or below it.
  WriteFile("blocker", "a file where a directory should go");
  EXPECT_FALSE(CompileFile("TempPath=" + dir + "blocker/sub/\r\nBogus\r\n"));
  // The message about the directory comes after those about single lines, although TempPath stands
  // first in the text.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Unknown keyword BOGUS in DUV.CFG (line 2).",
                                               "Error : can't create TempPath !"}));
}

TEST_F(CompileTest, DosTextQuirks) {
  // LF-only line ends count lines the same way.
  EXPECT_FALSE(CompileRaw(TempLine() + "x1\nDUVPath=c:\\d\\\nx3\n"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Unknown keyword X1 in DUV.CFG (line 2).",
                                               "Unknown keyword X3 in DUV.CFG (line 4)."}));
  EXPECT_EQ(s.DUVPath, "c:\\d\\");

  // Ctrl-Z ends the file.
  EXPECT_TRUE(CompileRaw(TempLine() + "BeepNormal\r\n\x1a"
                                      "Bogus\r\nBogus\r\n"));
  // Anything read after the Ctrl-Z would have made the compile fail. The literal above is split
  // after \x1a because the B of Bogus is a hex digit and would become part of the escape.
  EXPECT_TRUE(s.BeepNormal);

  // A line longer than 255 characters is cut to 255.
  const std::string longLine = "UploadLog=" + std::string(300, 'u');
  EXPECT_TRUE(CompileRaw(TempLine() + "DUVPath=" + std::string(300, 'p') + "\r\n" + longLine + "\r\n"));
  // The keyword and its '=' use 8 of the 255 characters, which leaves 247 for the value.
  EXPECT_EQ(s.DUVPath, std::string(255 - 8, 'p'));
  // 245 characters are left of this line, and the field then cuts them to 100.
  EXPECT_EQ(s.UploadLog, std::string(100, 'u'));

  // A NUL byte is part of the text: it makes an unknown keyword, not an end.
  EXPECT_FALSE(CompileRaw(TempLine() + std::string("Beep\0Normal\r\nBeepError\r\n", 24)));
  // The text is built with its length, 24 bytes including the NUL, as a plain literal would end at
  // "Beep". The wanted message has its length of 48 for the same reason.
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], std::string("Unknown keyword BEEP\0NORMAL in DUV.CFG (line 2).", 48));
  // The line after the one with the NUL is still read.
  EXPECT_TRUE(s.BeepError);
}

TEST_F(CompileTest, LinesAreTakenAsGivenAndCutTo255) {
  // The line interface does no splitting of its own: a CR stays in the line,
  // and every line is numbered, the empty ones too.
  const ConfigCompile c = CompileConfig({"TempPath=x\\", "", "UploadLog=" + std::string(300, 'u'), "Bogus\r",
                                         "DUVPath=" + std::string(300, 'p')});
  // "Bogus\r" is the fourth element, and the empty second one has been counted. The CR shows up in
  // the message because nobody removed it.
  EXPECT_EQ(c.messages, std::vector<std::string>{"Unknown keyword BOGUS\r in DUV.CFG (line 4)."});
  EXPECT_EQ(c.settings.UploadLog, std::string(100, 'u'));
  EXPECT_EQ(c.settings.DUVPath, std::string(255 - 8, 'p'));
  // A single message is enough to make ok() false, although the other settings were taken over.
  EXPECT_FALSE(c.ok());
}

TEST_F(CompileTest, BinaryGarbageGivesMessagesNotACrash) {
  // A fixed seed gives the same bytes on every run and platform, so a failure can be repeated.
  std::mt19937 rng(1234);
  std::string junk(20000, '\0');
  for (char& c : junk) c = static_cast<char>(rng() & 0xFF);
  EXPECT_FALSE(CompileRaw(junk));
  // back() on an empty vector is undefined, so the test must stop here if there are no messages.
  ASSERT_FALSE(Lines().empty());
  // What the junk lines report varies with the bytes, so only the closing message is compared.
  EXPECT_EQ(Lines().back(), "Error : TempPath keyword not found in DUV.CFG !");
}

}  // namespace
