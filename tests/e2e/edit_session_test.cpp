// The real duv binary in a pseudo-terminal: open an area of the sample board,
// tag, cut and paste a description, save, leave, and check the FILES.BBS on
// disk and the terminal after the program ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/e2e/pty_session.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The description words of a file entry: its line and the continuation lines
// after it (which begin with a blank, "+" or "|"), without the name and the
// download counter, letters and digits only (the writer may wrap and mark
// continuations differently from the original file).
std::string DescriptionWords(const std::vector<std::string>& lines, const std::string& name) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(name, 0) != 0) continue;
    std::string first = lines[i].substr(name.size());
    size_t counter = first.find('[');
    if (counter != std::string::npos && counter < 3) first.erase(0, counter + 4);
    text = first;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      const std::string& l = lines[j];
      if (l.empty() || (l[0] != ' ' && l[0] != '+' && l[0] != '|')) break;
      text += " " + l;
    }
    break;
  }
  std::string words;
  for (char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) words += c;
  return words;
}

// Row 1 of the area screen ends with the entry counter, the tagged mark and
// the changed mark (a sun glyph): "Entry    3 of 10   T" plus one of them.
PtySession::Condition Header(int entry, bool tagged, bool changed, int count) {
  std::string tail = "Entry" + std::string(entry < 10 ? 4 : 3, ' ') + std::to_string(entry) + " of " +
                     std::to_string(count) + (count < 10 ? "    " : "   ");
  tail += tagged ? "T" : " ";
  tail += changed ? "\u263C" : " ";
  return [tail](const TerminalScreen& s) { return s.Row(1).find(tail) != std::string::npos; };
}

std::string Describe(int entry, bool tagged, bool changed) {
  return "entry " + std::to_string(entry) + (tagged ? ", tagged" : "") + (changed ? ", changed" : "");
}

// Presses a key of the area screen and waits for the header it leads to.
testing::AssertionResult PressOnArea(PtySession& s, const std::string& key, int entry, bool tagged,
                                     bool changed, int count = 10) {
  return s.Press(key, Describe(entry, tagged, changed), Header(entry, tagged, changed, count));
}

// ESC out of the area (nothing unsaved), out of the area selection, then X.
void LeaveAndExit(PtySession& s) {
  ASSERT_TRUE(s.Press("\x1b", "Select an area to edit"));
  ASSERT_TRUE(s.Press("\x1b", "Main menu"));
  s.SendLast("x");
}

// A copy of the sample board for each test, with its Utilities & Tools area.
class EditSession : public SampleBoardTest {
 protected:
  const fs::path filesBbs = board / "FILES" / "UTILS" / "FILES.BBS";
};

TEST_F(EditSession, TagCutPasteSaveAndLeave) {
  std::vector<std::string> before = Lines(FileBytes(filesBbs));
  std::string cut = DescriptionWords(before, "DUVDOS10.ZIP");
  ASSERT_NE(cut.find("EditorforFILESBBS"), std::string::npos) << cut;

  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    EXPECT_NE(s.Output().find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
    ASSERT_TRUE(s.Press("e", "Select an area to edit"));     // Edit areas
    ASSERT_TRUE(PressOnArea(s, "\r", 1, false, false));      // Utilities & Tools
    ASSERT_TRUE(PressOnArea(s, "\x1b[B", 2, false, false));  // comment block -> DUVDOS10.ZIP
    ASSERT_TRUE(PressOnArea(s, " ", 3, true, false));        // tag it (moves down)
    ASSERT_TRUE(PressOnArea(s, "\x1b[A", 2, true, false));   // back
    ASSERT_TRUE(PressOnArea(s, "\x18", 2, true, true));      // CTRL-X: cut its description
    ASSERT_TRUE(PressOnArea(s, "\x1b[B", 3, true, true));    // UNIVBE51.ZIP
    ASSERT_TRUE(s.Press("\x16", "Editor for FILES.BBS"));    // CTRL-V: paste
    ASSERT_TRUE(PressOnArea(s, "\x1bOQ", 3, true, false));   // F2: save
    LeaveAndExit(s);
    EXPECT_EQ(s.Wait(), 0);
    const std::string& out = s.Output();
    size_t enter = out.rfind("\x1b[?1049h");
    size_t leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << "alternate screen not left";
    EXPECT_GT(leave, enter);
    size_t shown = out.rfind("\x1b[?25h");
    size_t hidden = out.rfind("\x1b[?25l");
    ASSERT_NE(shown, std::string::npos);
    EXPECT_TRUE(hidden == std::string::npos || shown > hidden) << "cursor left hidden";
    EXPECT_TRUE(s.TerminalRestored());
  }

  std::vector<std::string> after = Lines(FileBytes(filesBbs));
  EXPECT_EQ(DescriptionWords(after, "DUVDOS10.ZIP"), "");
  EXPECT_EQ(DescriptionWords(after, "UNIVBE51.ZIP"), cut);
  EXPECT_EQ(FileBytes(filesBbs).find("UniVBE 5.1"), std::string::npos);
  EXPECT_TRUE(fs::exists(board / "FILES" / "UTILS" / "FILES.BAK"));
}

}  // namespace

namespace {

// CTRL-G on a tagged ZIP runs the real unzip from the sample board's DUV.CFG
// and fills the entry's description from its FILE_ID.DIZ; F2 saves it.
TEST_F(EditSession, GetDescriptionFromATaggedZipAndSave) {
  if (access("/usr/bin/unzip", X_OK) != 0) GTEST_SKIP() << "unzip is not installed";
  ASSERT_NE(DescriptionWords(Lines(FileBytes(filesBbs)), "PB220D.ZIP").find("ProBoard220BBSsoftware"),
            std::string::npos);
  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    ASSERT_TRUE(s.Press("e", "Select an area to edit"));                 // Edit areas
    ASSERT_TRUE(PressOnArea(s, "\r", 1, false, false));                  // Utilities & Tools
    ASSERT_TRUE(PressOnArea(s, "\x1b[B\x1b[B\x1b[B", 4, false, false));  // comment block -> PB220D.ZIP
    ASSERT_TRUE(PressOnArea(s, " ", 5, true, false));                    // tag it
    // CTRL-G: unzip runs, the full screen returns with the entry changed.
    ASSERT_TRUE(PressOnArea(s, "\x07", 5, true, true));
    ASSERT_TRUE(PressOnArea(s, "\x1bOQ", 5, true, false));  // F2
    LeaveAndExit(s);
    const int rc = s.Wait();
    EXPECT_EQ(rc, 0) << s.Output().substr(s.Output().size() > 3000 ? s.Output().size() - 3000 : 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  const std::string words = DescriptionWords(Lines(FileBytes(filesBbs)), "PB220D.ZIP");
  EXPECT_NE(words.find("ProBoardv22ProfessionalBBSSystemDemo2lineversion"), std::string::npos) << words;
  EXPECT_EQ(words.find("ProBoard220BBSsoftware"), std::string::npos) << words;
  EXPECT_TRUE(fs::is_empty(board / "DUV" / "TEMP")) << "FILE_ID.DIZ is removed after reading";
}

}  // namespace

namespace {

// E opens the description editor on LIST95.EXE; typing past column 45 wraps
// the last word onto a second line, which F2 writes as a continuation line.
TEST_F(EditSession, EditorWrapsATypedDescriptionAndSaves) {
  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    ASSERT_TRUE(s.Press("e", "Select an area to edit"));                       // Edit areas
    ASSERT_TRUE(PressOnArea(s, "\r", 1, false, false));                        // Utilities & Tools
    ASSERT_TRUE(PressOnArea(s, "\x1b[B\x1b[B\x1b[B\x1b[B", 5, false, false));  // comment block -> LIST95.EXE
    ASSERT_TRUE(s.Press("e", "ESC Done"));                                     // the description editor
    ASSERT_TRUE(s.Press("\x1b[F", "22, 1"));                                   // End of the line
    ASSERT_TRUE(s.Press(" and pager for DOS, with search and hex view", "search and hex view"));
    ASSERT_TRUE(PressOnArea(s, "\x1b", 5, false, true));     // ESC: done, the area screen again
    ASSERT_TRUE(PressOnArea(s, "\x1bOQ", 5, false, false));  // F2: save
    LeaveAndExit(s);
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  const std::vector<std::string> lines = Lines(FileBytes(filesBbs));
  size_t at = 0;
  while (at < lines.size() && lines[at].rfind("LIST95.EXE", 0) != 0) ++at;
  ASSERT_LT(at + 1, lines.size());
  EXPECT_EQ(lines[at], "LIST95.EXE   [07] LIST text file viewer and pager for DOS, with");
  const std::string& next = lines[at + 1];
  // A continuation: blanks, the ExtendedDescChar, the carried words.
  ASSERT_NE(next.find('+'), std::string::npos) << next;
  const std::string carried = next.substr(next.find('+') + 1);
  EXPECT_EQ(carried.substr(carried.find_first_not_of(' ')), "search and hex view") << next;
  EXPECT_EQ(next.find_first_not_of(' '), next.find('+')) << next;
  EXPECT_EQ(lines[at + 2].rfind("PKZ204G.EXE", 0), 0u);
}

}  // namespace

namespace {

// H on a tagged file of the Utilities area, to the Pictures area picked in
// the area selection: the file moves, its entry is appended to the Pictures
// FILES.BBS and is gone from the Utilities one after F2.
TEST_F(EditSession, HurlATaggedFileToAnotherArea) {
  const fs::path utils = board / "FILES" / "UTILS", pics = board / "FILES" / "PICS";
  const std::string moved = FileBytes(utils / "DUVDOS10.ZIP");
  const std::string picsBefore = FileBytes(pics / "FILES.BBS");
  {
    PtySession s;
    ASSERT_TRUE(s.Start(board));
    ASSERT_TRUE(s.Press("e", "Select an area to edit"));        // Edit areas
    ASSERT_TRUE(PressOnArea(s, "\r", 1, false, false));         // Utilities & Tools
    ASSERT_TRUE(PressOnArea(s, "\x1b[B", 2, false, false));     // DUVDOS10.ZIP
    ASSERT_TRUE(PressOnArea(s, " ", 3, true, false));           // tag it
    ASSERT_TRUE(s.Press("h", "Hurl to an"));                    // Hurl
    ASSERT_TRUE(s.Press("a", "Select an area to hurl to"));     // to an area
    ASSERT_TRUE(s.Press("\x1b[B", "C:\\FILES\\PICS"));          // Pictures
    ASSERT_TRUE(PressOnArea(s, "\r", 3, false, true, 9));       // the edit screen is back after the hurl
    ASSERT_TRUE(PressOnArea(s, "\x1bOQ", 3, false, false, 9));  // F2
    LeaveAndExit(s);
    EXPECT_EQ(s.Wait(), 0);
    EXPECT_TRUE(s.TerminalRestored());
  }
  EXPECT_FALSE(fs::exists(utils / "DUVDOS10.ZIP"));
  EXPECT_EQ(FileBytes(pics / "DUVDOS10.ZIP"), moved);
  const std::string picsAfter = FileBytes(pics / "FILES.BBS");
  ASSERT_EQ(picsAfter.substr(0, picsBefore.size()), picsBefore);
  // In the Pictures area's own layout: the size after the name.
  const std::vector<std::string> added = Lines(picsAfter.substr(picsBefore.size()));
  ASSERT_GE(added.size(), 3u) << picsAfter;
  std::string size = std::to_string(moved.size());
  size.insert(0, 8 - size.size(), ' ');
  EXPECT_EQ(added[0], "DUVDOS10.ZIP " + size + " [12] Editor for FILES.BBS, the DOS version");
  // The sample's FirstSpaceChar (255) stands for the blank that began the line.
  EXPECT_EQ(added.back(),
            "+\xFF"
            "between ProBoard file areas.")
      << picsAfter;
  EXPECT_EQ(FileBytes(utils / "FILES.BBS").find("DUVDOS10.ZIP"), std::string::npos);
}

}  // namespace

namespace {

// V runs the ZIP viewer with a pause: the child starts on a cleared screen
// (not below the start-up lines), and the pause line follows its output.
TEST_F(EditSession, AViewerStartsOnAClearedScreen) {
  const fs::path cfg = board / "DUV" / "DUV.CFG";
  std::string text = FileBytes(cfg);
  const size_t at = text.find("Cmd  = unzip -l ~p\\~f.~e ~*");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string("Cmd  = unzip -l ~p\\~f.~e ~*").size(), "Cmd  = echo CHILD-OUTPUT ~*");
  { std::ofstream(cfg, std::ios::binary) << text; }
  fs::remove(board / "DUV" / "DUV.BCF");  // compiled again: "Compiling DUV.CFG..." on the normal screen
  PtySession s;
  ASSERT_TRUE(s.Start(board));
  ASSERT_TRUE(s.Press("e", "Select an area to edit"));
  ASSERT_TRUE(PressOnArea(s, "\r", 1, false, false));
  ASSERT_TRUE(PressOnArea(s, "\x1b[B", 2, false, false));  // DUVDOS10.ZIP
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(s.Press("v", "Hit ENTER to return to DUV"));
    const TerminalScreen& screen = s.Screen();
    EXPECT_EQ(screen.Row(1).substr(0, 12), "CHILD-OUTPUT") << screen.Text();
    EXPECT_NE(screen.Row(3).find("Hit ENTER to return to DUV"), std::string::npos) << screen.Text();
    EXPECT_FALSE(screen.Shows("Compiling DUV.CFG")) << screen.Text();
    EXPECT_FALSE(screen.Shows("Loading")) << screen.Text();
    ASSERT_TRUE(PressOnArea(s, "\r", 2, false, false));  // the area screen again
  }
  LeaveAndExit(s);
  EXPECT_EQ(s.Wait(), 0);
}

}  // namespace
