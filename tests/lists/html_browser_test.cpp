// The HTML page opened in a real browser (headless Chromium): the DOM it
// builds holds the links, shows the markup of descriptions as text, and has
// no script or image element an uploader could have smuggled in.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lists/html_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::optional<std::string> FindOnPath(const std::vector<std::string>& names) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  for (const std::string& name : names) {
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
      if (dir.empty()) continue;
      const fs::path candidate = fs::path(dir) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return std::nullopt;
}

// Runs the program with its output into outFile (errors dropped); its exit code.
int RunToFile(const std::vector<std::string>& argv, const std::string& outFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(HtmlPageTest, BrowserBuildsTheLinksAndNoScript) {
  const std::optional<std::string> browser = FindOnPath({"chromium-headless-shell", "chromium"});
  if (!browser)
    GTEST_SKIP() << "no headless Chromium on PATH (chromium-headless-shell or chromium; "
                    "scripts/deps.sh installs it)";

  MakeArea({"NEWFILE.ZIP  [05] New file <script>document.title='owned'</script>",
            "R&D.ZIP      [01] Tools</pre><img src=x onerror=alert(1)><pre>",
            "OLDFILE.TXT  [00] A & B <b>not bold</b>",
            "GONE.ZIP     [07] Missing file"});
  File("FILES/UTILS/NEWFILE.ZIP", "n", Stamp(2024, 6, 10));
  File("FILES/UTILS/R&D.ZIP", "r", Stamp(2024, 6, 10));
  File("FILES/UTILS/OLDFILE.TXT", "o", Stamp(2020, 1, 1));
  ASSERT_TRUE(Write());

  const fs::path profile = root() / "profile";
  fs::create_directories(profile);
  std::vector<std::string> argv = {"timeout", "120", *browser};
  if (geteuid() == 0) argv.push_back("--no-sandbox");  // the sandbox refuses to run as root
  for (const char* flag : {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update",
                           "--disable-sync"})
    argv.push_back(flag);
  argv.push_back("--user-data-dir=" + profile.string());
  argv.push_back("--dump-dom");
  argv.push_back("file://" + (root() / "OUT/PAGE.HTM").string());
  const std::string dumpFile = (root() / "dom.html").string();
  ASSERT_EQ(RunToFile(argv, dumpFile), 0) << *browser << " failed";
  const std::string dom = ReadFileBytes(dumpFile);
  ASSERT_NE(dom.find("<pre>"), std::string::npos) << dom;

  // Three links, one per present file, with the name encoded in the target.
  EXPECT_EQ(Occurrences(dom, "<a "), 3u) << dom;
  EXPECT_NE(dom.find("<a href=\"http://bbs/f/NEWFILE.ZIP\">NEWFILE.ZIP</a>"), std::string::npos);
  EXPECT_NE(dom.find("<a href=\"http://bbs/f/R%26D.ZIP\">R&amp;D.ZIP</a>"), std::string::npos);
  // The uploaders' markup is text of the page; nothing of it became an element.
  EXPECT_NE(dom.find("&lt;script&gt;document.title='owned'&lt;/script&gt;"),
            std::string::npos) << dom;
  EXPECT_NE(dom.find("Tools&lt;/pre&gt;&lt;img src=x onerror=alert(1)&gt;&lt;pre&gt;"),
            std::string::npos);
  EXPECT_NE(dom.find("A &amp; B &lt;b&gt;not bold&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(dom.find("<script"), std::string::npos);
  EXPECT_EQ(dom.find("<img"), std::string::npos);
  EXPECT_EQ(Occurrences(dom, "<pre>"), 1u);
  EXPECT_EQ(dom.find("owned</title>"), std::string::npos);
}

}  // namespace
