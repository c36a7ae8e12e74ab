// The converter's DUV.CFG compiled by DUV's own compiler gives the old
// settings back, apart from what the template fixes on purpose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/old_ini.h"
#include "tests/support/file_bytes.h"
#include "duv/config/config.h"

namespace fs = std::filesystem;

namespace {

// What DUV should end up with for these old settings: the old values, with
// the template's fixed values, DUV.CFG's defaults for characters the old file
// did not give, and tags by position.
Settings Expected(const OldSettings& old) {
  // Start from a copy of the old values, so a setting not touched below must come through the
  // conversion unchanged.
  Settings want = old.s;
  const Settings defaults;
  // A NUL here means the old file gave no character, and the default takes its place. CommaChar is
  // not in this list because NUL is a real value for it: it means no separator, as the last test
  // checks.
  for (char Settings::*c :
       {&Settings::ExtendedDescChar, &Settings::FirstSpaceChar, &Settings::CDROMDateSeparator,
        &Settings::EATagFlag, &Settings::EADateSeparatorChar, &Settings::AllFilesDateSeparator,
        &Settings::AllFilesNewMarker})
    if (want.*c == '\0') want.*c = defaults.*c;
  // From here on the template's constants replace whatever the old file held, so a change to the
  // template must be repeated here.
  want.StatusNormalColor = 0x03;
  want.StatusHighColor = 0x0B;
  // This colour is not a constant: it is carried over from the old setting EDEODColor.
  want.EDEODLineColor = old.s.EDEODColor;
  want.EDLine1FilenameColor = 0x70;
  want.EDLine1MissingColor = 0x74;
  want.EDLine1NumbersColor = 0x79;
  want.EDLine1RestColor = 0x71;
  want.EDFrameColor = 0x08;
  want.EDXYColor = 0x0F;
  want.SALine1Color = 0x70;
  want.SAFrameColor = 0x08;
  want.SANumColor = 0x0B;
  want.SAHighNumColor = 0x5B;
  want.SANameColor = 0x0F;
  want.SAHighNameColor = 0x5E;
  want.SALevelColor = 0x09;
  want.SAPathColor = 0x07;
  want.HTMLNaming = 0;
  want.HTMLLowerCase = true;
  want.HTMLNewDays = 30;
  want.HTMLNewMarker = '*';
  want.HTMLWriteDLCounters = false;
  want.HTMLHead = "HTMLHEAD.INC";
  want.HTMLFoot = "HTMLFOOT.INC";
  want.DefaultViewerCmd = "list ~p\\~f.~e";
  // The count is fixed too, so wizards from the old settings never add to these two.
  want.HurlWizardCount = 2;
  want.hurlwizards[0] = {"F:\\FILES\\X-F_JPGA", "*.JPG", {'0', 'G'}, "X-F :"};
  want.hurlwizards[1] = {"D:\\FILES\\ST_FFB", "*.*", {'M', 'Z'}, "ST:TNG fan fiction"};
  // Types come back upper-cased. The cast to unsigned char is needed because toupper is undefined
  // for negative char values, which characters above 127 can be.
  for (int i = 0; i < want.ArchiverCount; ++i)
    for (char& ch : want.archivers[i].Type)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (int i = 0; i < want.ViewerCount; ++i)
    for (char& ch : want.viewers[i].Type)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The first character of the one-based position: index 0 gives '1', index 1 gives '2'. Tags from
  // the old file are overwritten.
  const auto tag = [](int i) { return std::to_string(i + 1)[0]; };
  for (int i = 0; i < want.AllFilesCount; ++i) want.allfiles[i].Tag = tag(i);
  for (int i = 0; i < want.NewFilesCount; ++i) want.newfiles[i].Tag = tag(i);
  for (int i = 0; i < want.FreqListCount; ++i) want.freqlists[i].Tag = tag(i);
  // A key without a command is not written, so its help text is gone.
  for (std::size_t k = 0; k < kMaxCtrlFKeys; ++k)
    if (want.CtrlFCmd[k].empty()) want.CtrlFHelp[k].clear();
  return want;
}

TEST(CfgmigrRoundTrip, DuvCompilesTheConvertedFileIntoTheOldSettings) {
  const fs::path golden = fs::path(DUV_SOURCE_DIR) / "tests/cfgmigr/golden";
  for (const char* name : {"full.ini", "minimal.ini"}) {
    SCOPED_TRACE(name);
    // The assertion must come before the first dereference, as an unreadable file yields an empty
    // optional.
    const std::optional<OldSettings> old = ParseOldIni(FileBytes(golden / name));
    ASSERT_TRUE(old);
    const ConfigCompile compiled = CompileConfigText(NewCfgText(*old));
    // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
    // compiler's messages.
    EXPECT_EQ(compiled.messages, std::vector<std::string>{});
    // A mismatch here reports only false. The next test checks single fields of full.ini and helps
    // to find which one differs.
    EXPECT_TRUE(compiled.settings == Expected(*old));
  }
}

TEST(CfgmigrRoundTrip, ValuesOfTheFullIniArriveInDuv) {
  const std::optional<OldSettings> old = ParseOldIni(
      FileBytes(fs::path(DUV_SOURCE_DIR) / "tests/cfgmigr/golden/full.ini"));
  ASSERT_TRUE(old);
  const Settings s = CompileConfigText(NewCfgText(*old)).settings;
  EXPECT_EQ(s.DUVPath, "C:\\DUV\\");
  EXPECT_TRUE(s.ShellToFilePath);  // present in DUV.INI, whatever its value
  EXPECT_EQ(s.DefaultPunishTime, -15);
  EXPECT_EQ(s.EAFilenameColor, 14);
  EXPECT_EQ(s.CommaChar, ',');
  EXPECT_EQ(s.FirstSpaceChar, '_');
  EXPECT_EQ(s.EmptyDescription, "  Uploaded by the sysop  ");
  EXPECT_EQ(s.AllFilesMissingString, " MISSING ");
  // The count is asserted first, so the test stops before it looks at an entry that was never
  // filled.
  ASSERT_EQ(s.IgnoreFileCount, 3);
  EXPECT_EQ(s.IgnoreFile[2], "DESCRIPT.ION");
  ASSERT_EQ(s.ArchiverCount, 2);
  EXPECT_EQ(s.archivers[1].Type, "ARJ");
  EXPECT_EQ(s.archivers[1].Update, "arj a ~p\\~f.~e FILE_ID.DIZ");
  EXPECT_EQ(GetCtrlFKey(s, 1).Help, "Virus scan");
  EXPECT_EQ(GetCtrlFKey(s, 10).Cmd, "test ~p\\~f.~e ~i");
  // A key that was not configured equals a default-constructed definition, with neither command
  // nor help text.
  EXPECT_EQ(GetCtrlFKey(s, 2), CtrlFKeyDef{});
  ASSERT_EQ(s.AllFilesCount, 2);
  EXPECT_EQ(s.allfiles[0].OLine, "OVLINE.INC");
  EXPECT_EQ(s.allfiles[1].NewDays, -1);
  EXPECT_EQ(s.allfiles[1].OHead, "");
  ASSERT_EQ(s.NewFilesCount, 1);
  EXPECT_EQ(s.newfiles[0].Tag, '1');
  EXPECT_EQ(s.newfiles[0].MaxLevel, 50);
  EXPECT_EQ(s.freqlists[0].MaxLevel, 32000);
}

TEST(CfgmigrRoundTrip, MissingCommaCharMeansNoSeparator) {
  // Only the two paths are given, so both characters checked below are absent from the old file.
  const std::optional<OldSettings> old = ParseOldIni("DUVPath=C:\\\r\nTempPath=C:\\T\\\r\n");
  ASSERT_TRUE(old);
  const ConfigCompile compiled = CompileConfigText(NewCfgText(*old));
  ASSERT_TRUE(compiled.ok());
  // The two absent characters end differently: CommaChar stays NUL, while ExtendedDescChar falls
  // back to its default '+'.
  EXPECT_EQ(compiled.settings.CommaChar, '\0');
  EXPECT_EQ(compiled.settings.ExtendedDescChar, '+');
}

}  // namespace
