// The written DUV.CFG: the whole template against golden files, and the value
// rules that matter when an old file leaves something out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cfgmigr/cfg_writer.h"
#include "cfgmigr/old_ini.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Splits at CR LF only, so a lone LF stays inside its line. Text after the last CR LF still counts
// as a line, while a closing CR LF adds no empty one: "a\r\nb" and "a\r\nb\r\n" both give "a" and
// "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    // Without a further CR LF, end is npos and end - pos is still larger than what remains, so
    // substr takes the rest of the text.
    lines.push_back(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Compares whole lines. A substring search would find "FilterPCB = TRUE" inside ";FilterPCB =
// TRUE" and could not tell an active setting from a commented one.
bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

// An INI that can't be parsed is recorded as a failure and gives an empty text, so the optional is
// not dereferenced without a value. EXPECT is needed here because ASSERT can't be used in a
// function that returns a value.
std::string Converted(const std::string& ini) {
  const std::optional<OldSettings> old = ParseOldIni(ini);
  EXPECT_TRUE(old);
  return old ? NewCfgText(*old) : std::string();
}

TEST(CfgWriter, WholeFileMatchesGolden) {
  const fs::path golden = fs::path(DUV_SOURCE_DIR) / "tests/cfgmigr/golden";
  for (const char* name : {"full", "minimal"}) {
    SCOPED_TRACE(name);
    const std::string ini = FileBytes(golden / (std::string(name) + ".ini"));
    // An empty input has no DUVPath and could not be converted. ASSERT ends the whole test, so a
    // later name is not tried.
    ASSERT_FALSE(ini.empty());
    const std::string out = Converted(ini);
    // Compared as one block of bytes, so line ends and character codes count too. On a difference
    // the real output is kept in the build tree, where it can be compared with the golden file.
    if (out != FileBytes(golden / (std::string(name) + ".cfg"))) {
      const fs::path keep = fs::path(DUV_BINARY_DIR) / "cfgmigr-actual" / (std::string(name) + ".cfg");
      fs::create_directories(keep.parent_path());
      // Binary mode keeps the CR LF pairs as they are. The temporary stream closes at the end of
      // the statement, so the file is complete before the failure names it.
      std::ofstream(keep, std::ios::binary) << out;
      ADD_FAILURE() << name << ".cfg differs; the output is in " << keep;
    }
  }
}

TEST(CfgWriter, EveryLineIsADosLine) {
  const std::string out = Converted("DUVPath=C:\\\r\nArc1Type=ZIP\r\n");
  // With fewer than two characters, size() - 2 would wrap around and substr would throw.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\n') {
      // For an LF at index 0, i - 1 would wrap around, so the test must stop before reading it.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(out[i - 1], '\r') << i;
    }
  EXPECT_EQ(out.find('\0'), std::string::npos);
}

// Entries in present and absent are complete output lines, leading and trailing spaces included,
// because HasLine matches nothing less.
struct LineCase {
  const char* ini;  // after the DUVPath line
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

TEST(CfgWriter, ValueLines) {
  const std::vector<LineCase> cases = {
      {"FilterPCB = FALSE\r\n", {"FilterPCB = TRUE", ";FilterANSI = TRUE"}, {";FilterPCB = TRUE"}},
      {"EAFilenameColor = 14\r\nDefaultPunishTime = -30\r\n",
       {"EAFilenameColor = 14", "DefaultPunishTime = -30"},
       {}},
      // Missing characters: DUV.CFG's defaults, never character 0; CommaChar
      // stays "no separator".
      {"",
       {"CommaChar = \"\"", "ExtendedDescChar = \"+\"", "CDROMDateSeparator = \"-\"",
        "FirstSpaceChar = \"\xFF\"", "EATagFlag = \"\xAF\"", "EADateSeparatorChar = \".\"",
        "AllFilesDateSeparator = \"-\"", "AllFilesNewMarker = \"*\""},
       {}},
      {"ExtendedDescChar =\r\nCommaChar = .\r\n", {"ExtendedDescChar = \"+\"", "CommaChar = \".\""}, {}},
      // Strings that would lose spaces or quotes are quoted; the others are not.
      {"UploadLog = C:\\PB\\UPLOAD.LOG  \r\nMissingList_fn = \"\"M.TXT\"\"\r\nOrphanList_fn = O.TXT\r\n",
       {"UploadLog = \"C:\\PB\\UPLOAD.LOG  \"", "MissingList_fn = \"\"M.TXT\"\"", "OrphanList_fn = O.TXT"},
       {}},
      // An AllFiles list without an overview has no overview lines.
      {"AllFiles1_fn = ALL.TXT\r\nAllFiles1_OHead = OH.INC\r\n",
       {"AllFiles", " Tag      = 1", " fn       = ALL.TXT", " NewDays  = -1"},
       {" Overview = ", " OHead    = OH.INC"}},
      // A function key without a command is not written, its help goes with it.
      {"CTRL-F2_Help = Lost\r\nCTRL-F7_Cmd = run\r\n",
       {" Key  = 7", " Help = \"\"", " Cmd  = run"},
       {" Key  = 2", " Help = \"Lost\""}},
      // Tags by position.
      {"NewFiles4_fn = A\r\nNewFiles9_fn = B\r\n", {" Tag      = 1", " Tag      = 2"}, {" Tag      = 4"}},
      // The old viewer is kept as a comment above the fixed one.
      {"DefaultViewerCmd = C:\\UTIL\\LIST.COM ~p\\~f.~e\r\n",
       {";DefaultViewerCmd = C:\\UTIL\\LIST.COM ~p\\~f.~e", "DefaultViewerCmd = list ~p\\~f.~e"},
       {"DefaultViewerCmd = C:\\UTIL\\LIST.COM ~p\\~f.~e"}},
      {"", {"DefaultViewerCmd = list ~p\\~f.~e"}, {";DefaultViewerCmd = "}},
      {"EDEODColor = 12\r\n", {"EDEODColor = 12", "EDEODLineColor = 12"}, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.ini);
    // ParseOldIni returns nothing without a DUVPath line, so one goes in front of each case. Even
    // the case with empty text is therefore a valid INI.
    const std::string out = Converted(std::string("DUVPath = C:\\DUV\\\r\n") + c.ini);
    for (const std::string& l : c.present) EXPECT_TRUE(HasLine(out, l)) << "missing: " << l;
    for (const std::string& l : c.absent) EXPECT_FALSE(HasLine(out, l)) << "unexpected: " << l;
  }
}

TEST(CfgWriter, ExampleHurlWizardsAreActive) {
  const std::vector<std::string> lines = Lines(Converted("DUVPath = C:\\DUV\\\r\n"));
  int rules = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == "HurlWizard") {
      ++rules;
      // Stops the test before lines[i + 5] could read past the end. A rule runs from its
      // "HurlWizard" line to "End" five lines below, so a line added to or dropped from the block
      // fails here.
      ASSERT_LT(i + 5, lines.size());
      EXPECT_EQ(lines[i + 5], "End");
    }
  EXPECT_EQ(rules, 2);
}

TEST(CfgWriter, SectionHeadersLineUp) {
  const std::vector<std::string> lines = Lines(Converted("DUVPath = C:\\DUV\\\r\n"));
  int sections = 0;
  // The bound i + 2 keeps both lines below a top border in range. A border is ";" plus 75 "=" plus
  // a corner, 77 characters, so the title line must also be 77 long for its "|" to sit under the
  // corner.
  for (std::size_t i = 0; i + 2 < lines.size(); ++i)
    if (lines[i] == ";" + std::string(75, '=') + ",") {
      ++sections;
      EXPECT_EQ(lines[i + 1].size(), 77u) << lines[i + 1];
      EXPECT_EQ(lines[i + 1].back(), '|');
      EXPECT_EQ(lines[i + 2], ";" + std::string(75, '=') + "'");
    }
  EXPECT_EQ(sections, 6);  // global, appearance, ignore files, lists, HurlWizard, programs
}

TEST(CfgWriter, Warnings) {
  // The optional is dereferenced unchecked, which relies on the DUVPath line being there. With
  // TempPath set as well, nothing is left to warn about.
  OldSettings old = *ParseOldIni("DUVPath = C:\\DUV\\\r\nTempPath = C:\\T\\\r\n");
  EXPECT_TRUE(ConversionWarnings(old).empty());

  old.s.TempPath.clear();
  ASSERT_EQ(ConversionWarnings(old).size(), 1u);
  EXPECT_NE(ConversionWarnings(old)[0].find("TempPath"), std::string::npos);

  old.s.TempPath = "C:\\T\\";
  // Only the counts are raised and no list entries are filled in, so the warnings have to come
  // from the counts. AllFiles 10 and 11 and FREQList 10 each get one, while nine NewFiles get
  // none: three in all, AllFiles first.
  old.s.AllFilesCount = 11;
  old.s.FreqListCount = 10;
  old.s.NewFilesCount = 9;
  const std::vector<std::string> w = ConversionWarnings(old);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NE(w[0].find("AllFiles 10 gets the tag 1"), std::string::npos);
  EXPECT_NE(w[1].find("AllFiles 11 gets the tag 1"), std::string::npos);
  EXPECT_NE(w[2].find("FREQList 10 gets the tag 1"), std::string::npos);
}

}  // namespace
