#include "duv/startup/startup.h"

#include <optional>

#include "common/settings.h"
#include "common/textutil.h"
#include "common/version.h"
#include "duv/areas/area_table.h"
#include "duv/config/config.h"
#include "duv/lists/lists.h"
#include "duv/startup/main_menu.h"
#include "duv/startup/update_filebase.h"
#include "duv/state.h"
#include "duv/ui/line_input.h"
#include "duv/ui/log.h"
#include "duv/ui/output.h"
#include "duv/ui/pictures.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/env.h"
#include "platform/self.h"

namespace {

void WriteUsage() {
  static const char* const kUsage[] = {
      "",
      "Usage : DUV [Action] [Tag]",
      "",
      "Action can be :  E  Edit areas",
      "                 A  Compile AllFiles",
      "                 N  Compile NewFiles",
      "                 F  Compile FREQList",
      "                 M  Compile Missing list",
      "                 O  Compile Orphan list",
      "                 U  Update filebase",
      "",
      "Tag is the tag of the list to be created, and is required for",
      "actions A, N and F.",
      "",
  };
  for (const char* line : kUsage) WriteColorLn(line);
}

// Writes the console text of a start-up error (and its log text, when it has
// one) and gives the exit code.
int Fail(std::initializer_list<std::string_view> consoleLines, std::string_view logText = {}) {
  for (std::string_view line : consoleLines) WritePlainLn(line);
  if (!logText.empty()) WriteLog(logText);
  return 1;
}

// The loader's lines go out in attribute 7 as plain text (they may echo the
// sysop's DUV.CFG), also when an I/O fault ends the load half-way.
bool LoadConfiguration() {
  std::vector<std::string> lines;
  const auto writeLines = [&lines] {
    SetTextAttr(0x07);
    for (const std::string& line : lines) WritePlainLn(line);
  };
  try {
    const bool r = LoadConfig(g_settings, g_state.programDir, g_state.systemDir, lines);
    writeLines();
    return r;
  } catch (const plat::IoError&) {
    writeLines();
    throw;
  }
}

// The list kind a run mode compiles by its tag; nullopt for the other modes.
std::optional<ListKind> ListKindOfMode(int mode) {
  switch (mode) {
    case kModeAllFiles: return ListKind::AllFiles;
    case kModeNewFiles: return ListKind::NewFiles;
    case kModeFreqList: return ListKind::FreqList;
    default: return std::nullopt;
  }
}

int RunListAction(ListKind kind, char tag) {
  const std::string name(ListKindName(kind));
  const int index = FindListDefinition(kind, tag, g_settings);
  if (index < 0) {
    std::string text = "Error : Unknown " + name + " tag \"" + tag + "\" !";
    return Fail({text, ""}, text);
  }
  WriteLog("Compiling " + name + " " + tag);
  return CompileListDefinition(kind, index, g_settings);
}

int Dispatch(int mode, char tag) {
  switch (mode) {
    case kModeEditAreas: MainMenu(MenuItem::EditAreas, true); return 0;
    case kModeAllFiles:
    case kModeNewFiles:
    case kModeFreqList: return RunListAction(*ListKindOfMode(mode), tag);
    case kModeMissing: WriteLog("Compiling missing list"); return CompileMissingList(g_settings);
    case kModeOrphans: WriteLog("Compiling orphans list"); return CompileOrphanList(g_settings);
    case kModeUpdate: WriteLog("Running DUVUPDAT.BAT"); UpdateFilebase(); return 0;
    case kModeUsage: WriteUsage(); return 0;
    default: MainMenu(MenuItem::EditAreas, false); return 0;
  }
}

}  // namespace

int RunModeOfAction(char action) {
  switch (action) {
    case 'E': case 'e': return kModeEditAreas;
    case 'A': case 'a': return kModeAllFiles;
    case 'N': case 'n': return kModeNewFiles;
    case 'F': case 'f': return kModeFreqList;
    case 'M': case 'm': return kModeMissing;
    case 'O': case 'o': return kModeOrphans;
    case 'U': case 'u': return kModeUpdate;
    default: return kModeUsage;
  }
}

std::string ProgramDirectory() {
  std::string home = plat::GetEnv("DUV_HOME");
  if (!home.empty()) return WithSeparator(home);
  return WithSeparator(plat::HostToDos(plat::ExecutableDirectory()));
}

int RunDuv(const std::vector<std::string>& args) {
  SetTextAttr(0x07);
  WriteStartupLogo();

  std::string proboard = plat::GetEnv("PROBOARD");
  if (proboard.empty()) return Fail({"Error : PROBOARD environment variable not found!", ""});
  g_state.systemDir = WithSeparator(proboard);

  {
    plat::File fileCfg;
    if (!fileCfg.Open(FileCfgPath(), plat::File::Mode::Read))
      return Fail({"", "Error : Can't read FILECFG.PRO !", ""});
  }

  g_state.startDir = plat::GetCurrentDir();
  g_state.programDir = ProgramDirectory();
  g_state.comspec = plat::GetEnv("COMSPEC");
  if (g_state.comspec.empty()) g_state.comspec = "C:\\COMMAND.COM";

  const bool loaded = LoadConfiguration();
  if (!loaded) return 1;

  std::string first = args.size() > 0 ? args[0] : std::string();
  std::string second = args.size() > 1 ? args[1] : std::string();
  WriteLog(std::string("DUV ") + kDuvVersion + "  -  command line : DUV " + first + " " + second);

  // The list compilers' read-ahead workers: a fixed count instead of the
  // automatic one (a file server that takes only so many requests at once).
  const std::string workers = plat::GetEnv("DUV_WORKERS");
  if (!workers.empty()) {
    const std::optional<int> n = ListReadWorkersFromText(workers);
    if (!n)
      return Fail({"Error : DUV_WORKERS must be a number from 1 to 64 !", ""},
                  "Error : DUV_WORKERS must be a number from 1 to 64 !");
    SetListReadWorkers(*n);
  }

  if (!BuildAreaTable(g_state.systemDir + "FILECFG.PRO") || AreaCount() == 0)
    return Fail({"Error : No file areas defined !", ""}, "Error : no file areas defined !");

  int mode = g_settings.StartinEditAreas ? kModeEditAreas : kModeMenu;
  if (!args.empty()) mode = RunModeOfAction(first.empty() ? '\0' : first[0]);
  if (ListKindOfMode(mode) && args.size() < 2)
    return Fail({"List tag missing on command line !", ""},
                "Error : list tag missing on command line !");
  char tag = 0;
  if (!args.empty() && !second.empty()) tag = UpperCase(second.substr(0, 1))[0];
  // Without a terminal the menu would read the end of its input as ESC and
  // end at once with success: a nightly job that forgot its action must fail.
  if ((mode == kModeEditAreas || mode == kModeMenu) && !plat::ActiveBackend().IsInteractive())
    return Fail({"Error : The main menu needs a terminal !", ""},
                "Error : the main menu needs a terminal !");

  PasteBuffer().clear();
  g_state.searchText.clear();
  g_state.clipboard.clear();

  int code = Dispatch(mode, tag);

  ReleaseAreaTable();
  SetCursorShape(kCursorUnderline);
  return code;
}

int RunAndRestoreTerminal(const std::function<int()>& body) {
  std::string error;
  try {
    const int code = body();
    plat::LeaveFullScreen(true);
    plat::Flush();
    return code;
  } catch (const plat::IoError& e) {
    error = e.what();
  } catch (const std::exception& e) {
    error = std::string("unexpected failure (") + e.what() + ")";
  } catch (...) {
    error = "unexpected failure";
  }
  plat::RestoreTerminal();  // normal screen and cooked mode before the message
  SetTextAttr(0x07);
  WriteColorLn("Error : " + error);
  plat::Flush();
  return 1;
}
