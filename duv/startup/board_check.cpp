/*
 * Prints a report on the board in four steps: drive variables, system files, configuration, then
 * the file areas. Check::Run fixes that order, because SystemFiles sets g_state.systemDir and
 * decides whether the areas can be checked, and Configuration sets g_state.programDir and yields
 * the settings the area step needs. Each step prints its findings as it goes and collects what is
 * wrong in problems_. That list is printed again at the end and decides the exit code.
 */
#include "duv/startup/board_check.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "common/settings.h"
#include "common/textutil.h"
#include "common/version.h"
#include "duv/areas/area_table.h"
#include "duv/config/config.h"
#include "duv/filesbbs/area_directory.h"
#include "duv/filesbbs/reader.h"
#include "duv/filesbbs/rules.h"
#include "duv/startup/startup.h"
#include "duv/state.h"
#include "duv/ui/output.h"
#include "platform/diagnostics.h"
#include "platform/dosfs.h"
#include "platform/env.h"

namespace {

// Indexed by the numeric value of FilesBbsLayout, so the order must follow that enum. A layout
// added there needs its name here too, or the index runs past the array.
constexpr const char* kLayoutNames[] = {"FE", "FDSE", "FSDE", "FSE", "FDE"};

class Check {
 public:
  int Run();

 private:
  void Line(const std::string& label, const std::string& text) {
    WritePlainLn(PadRight(label, ' ', 13) + " " + text);
  }
  // Shows the problem right below the line it belongs to and keeps it for the closing list.
  // Printing comes first because the text is moved away afterwards.
  void Problem(std::string text) {
    WritePlainLn("  ! " + text);
    problems_.push_back(std::move(text));
  }
  // "C:\PB\ is /srv/bbs/c/PB (DUV_DRIVE_C=/srv/bbs/c), " + what is there.
  std::string Where(std::string_view dosPath) { return plat::DescribePath(dosPath); }

  void Drives();
  bool SystemFiles();
  Settings Configuration();
  void Areas(const Settings& s);

  std::vector<std::string> problems_;
};

void Check::Drives() {
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string var = std::string("DUV_DRIVE_") + d;
    const std::string root = plat::GetEnv(var.c_str());
    // A letter without a variable, or with an empty one, is passed over and is no problem.
    if (root.empty()) continue;
    // Asks for the DOS root, such as C:\, and not for the host path, so the test goes through the
    // same drive mapping as the other DOS paths.
    const bool there = plat::IsDirectory(std::string(1, d) + ":\\");
    Line(std::string("Drive ") + d + ":", var + "=" + root + (there ? " (exists)" : " (missing)"));
    if (!there) Problem(var + "=" + root + ": no such directory");
  }
}

// PROBOARD, FILECFG.PRO and CONFIG.PRO; false when the areas cannot be read.
bool Check::SystemFiles() {
  // Without PROBOARD, systemDir is left as it was and the areas are skipped, but Run still goes on
  // to the configuration.
  const std::string proboard = plat::GetEnv("PROBOARD");
  if (proboard.empty()) {
    Line("PROBOARD", "not set");
    Problem("PROBOARD is not set: it names ProBoard's system directory, e.g. PROBOARD='C:\\PB'");
    return false;
  }
  // The separator is needed because the file names are appended to it directly.
  g_state.systemDir = WithSeparator(proboard);
  Line("PROBOARD", Where(g_state.systemDir));
  bool areasReadable = true;
  for (const char* name : {"FILECFG.PRO", "CONFIG.PRO"}) {
    const std::string path = g_state.systemDir + name;
    const std::string trouble = plat::ReadProblem(path);
    // Both tests have to pass: a directory named FILECFG.PRO may give no read trouble and still
    // counts as not found.
    const bool found = trouble.empty() && plat::IsRegularFile(path);
    Line(name, Where(path) + (found ? " (found)" : ""));
    if (!found) {
      Problem(plat::PathTrouble(path, trouble.empty() ? "not found" : trouble));
      // Only FILECFG.PRO decides about the areas. A missing CONFIG.PRO is reported as a problem,
      // and the area check still runs.
      if (std::string_view(name) == "FILECFG.PRO") areasReadable = false;
    }
  }
  return areasReadable;
}

// DUV_HOME, DUV.CFG compiled in memory and the state of its cache. The
// settings as far as DUV.CFG gives them: the areas are checked in any case.
Settings Check::Configuration() {
  const std::string home = plat::GetEnv("DUV_HOME");
  g_state.programDir = ProgramDirectory();
  Line("DUV_HOME", home.empty() ? "not set: DUV.CFG is looked for beside the program, " + g_state.programDir
                                : Where(WithSeparator(home)));
  const std::string cfgPath = g_state.programDir + "DUV.CFG";
  const std::optional<std::string> text = plat::ReadWholeFile(cfgPath);
  if (!text) {
    Line("DUV.CFG", Where(cfgPath));
    Problem(plat::PathTrouble(cfgPath));
    // Default settings let Run carry on with the areas although there is no configuration.
    return Settings{};
  }
  // The result is used even when it has errors. Each message becomes a problem of its own, so any
  // message makes the exit code 1.
  ConfigCompile compiled = CompileConfigText(*text);
  Line("DUV.CFG", Where(cfgPath) + (compiled.ok() ? " (found, no errors)" : " (found, with errors)"));
  for (const std::string& m : compiled.messages) Problem("DUV.CFG: " + m);

  const std::string bcfPath = g_state.programDir + "DUV.BCF";
  Settings cached{};
  const std::optional<std::string> image = plat::ReadWholeFile(bcfPath);
  // ReadBcf runs only when the cache file could be read; otherwise cached keeps its default
  // values.
  const bool readOk = image && ReadBcf(*image, cached);
  const std::optional<uint32_t> cfgTime = plat::GetFileDosTime(cfgPath);
  // A missing or stale cache is shown but is no problem, since the next start compiles DUV.CFG
  // again. If the file time of DUV.CFG cannot be had, 0 is compared instead.
  std::string state = !image ? "missing: the next start compiles DUV.CFG"
                      : CacheStale(cached, readOk, cfgTime.value_or(0))
                          ? "stale: the next start compiles DUV.CFG"
                          : "current";
  Line("DUV.BCF", Where(bcfPath) + " (" + state + ")");

  const Settings& s = compiled.settings;
  // Returning here also leaves out the lines for TempPath and LogFile.
  if (s.DUVPath.empty()) return compiled.settings;  // DUV.CFG without it: its errors said so
  Line("DUVPath", Where(s.DUVPath) + (plat::IsDirectory(s.DUVPath) ? " (exists)" : " (missing)"));
  if (!plat::IsDirectory(s.DUVPath)) Problem("DUVPath " + plat::PathTrouble(s.DUVPath, "no such directory"));
  if (!s.TempPath.empty())
    Line("TempPath",
         Where(s.TempPath) +
             (plat::IsDirectory(s.TempPath) ? " (exists)" : " (missing: the next start creates it)"));
  if (!s.LogFile.empty()) {
    // Cuts the file name off the end and keeps the separator: C:\DUV\DUV.LOG has 14 characters, 7
    // of them the name, which leaves C:\DUV\.
    const std::string logDir = s.LogFile.substr(0, s.LogFile.size() - FileNamePart(s.LogFile).size());
    // An existing log has to be writable itself; for one that does not exist yet its directory
    // must be there. A bare file name leaves no directory part, so "." is tested.
    const bool writable = plat::PathExists(s.LogFile) ? plat::CanWriteFile(s.LogFile)
                                                      : plat::IsDirectory(logDir.empty() ? "." : logDir);
    Line("LogFile", Where(s.LogFile) + (writable ? "" : " (cannot be written)"));
    if (!writable) Problem("LogFile " + plat::PathTrouble(s.LogFile, "cannot be written"));
  }
  return compiled.settings;
}

void Check::Areas(const Settings& s) {
  const std::string fileCfg = FileCfgPath();
  const std::vector<FileCfgRecord> records = ReadAllFileCfgRecords(fileCfg);
  if (!BuildAreaTable(fileCfg, s) || AreaCount() == 0) {
    Problem("no file areas in " + Where(fileCfg));
    return;
  }
  const FilesBbsRules rules = FilesBbsRulesOf(s);
  for (int i = 0; i < AreaCount(); ++i) {
    const AreaRecord& a = AreaAt(i);
    // Record numbers count from 1, so area 1 is records[0]; i is only the place in the area table.
    // at() throws if the number lies outside the records read.
    const FileCfgRecord& area = records.at(static_cast<size_t>(a.recordNumber - 1));
    WritePlainLn("");
    Line("Area " + std::to_string(a.recordNumber), a.name);
    const bool dirThere = plat::IsDirectory(area.filePath);
    Line("  files", Where(area.filePath) + (dirThere ? " (exists)" : " (missing)"));
    if (!dirThere)
      Problem("area " + std::to_string(a.recordNumber) + ": " +
              plat::PathTrouble(area.filePath, "no such directory"));

    EntryList list;
    FilesBbsLayout layout = FilesBbsLayout::FE;
    const bool exists = plat::PathExists(area.listPath);
    // Loading is tried only for an existing file, which keeps "not there yet", no problem, apart
    // from "unreadable", which is one.
    const bool read = exists && LoadFilesBbs(list, area, layout, rules);
    int entries = 0, present = 0;
    std::unordered_set<std::string> listed;
    if (read) {
      // Comes before the loop, which asks each entry whether it is missing.
      CheckAreaEntries(list, area, layout);
      for (int e = 0; e < list.Count(); ++e) {
        if (list[e].IsText()) continue;
        ++entries;
        if (!list[e].IsMissing()) ++present;
        // A name listed twice adds two to entries but stands once in the set.
        listed.insert(list[e].FileName());
      }
    }
    std::string what = !exists ? " (not there yet: saving the area creates it)"
                       : read  ? " (found, layout " + std::string(kLayoutNames[static_cast<int>(layout)]) +
                                    ", " + std::to_string(entries) + " entries)"
                              : " (unreadable)";
    Line("  FILES.BBS", Where(area.listPath) + what);
    if (exists && !read)
      Problem("area " + std::to_string(a.recordNumber) + ": " + plat::PathTrouble(area.listPath));
    // Without the directory there are no files to compare; the missing directory has already been
    // reported.
    if (!dirThere) continue;
    int notListed = 0;
    // Disk names are upper-cased to meet the listed names. When the listing is absent or
    // unreadable the set is empty, and each file that is not ignored counts as not listed.
    for (const plat::DirEntry& f : plat::FindFiles(area.filePath))
      if (!IsIgnoredFile(rules, f.name) && !listed.count(UpperCase(f.name))) ++notListed;
    Line("  files", std::to_string(present) + " present, " + std::to_string(entries - present) +
                        " missing, " + std::to_string(notListed) + " not listed");
  }
  ReleaseAreaTable();
}

int Check::Run() {
  WritePlainLn(std::string("DUV ") + kDuvVersion + " board check: nothing is changed");
  WritePlainLn("");
  Drives();
  const bool areas = SystemFiles();
  const Settings settings = Configuration();
  // Areas comes last because it needs the settings, and is left out when FILECFG.PRO cannot be
  // read.
  if (areas) Areas(settings);
  WritePlainLn("");
  if (problems_.empty()) {
    WritePlainLn("The board is usable.");
    return 0;
  }
  WritePlainLn(std::to_string(problems_.size()) + (problems_.size() == 1 ? " problem:" : " problems:"));
  for (const std::string& p : problems_) WritePlainLn("  " + p);
  return 1;
}

}  // namespace

int RunBoardCheck() { return Check().Run(); }
