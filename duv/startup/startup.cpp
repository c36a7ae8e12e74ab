/*
 * Takes one run of the program from the environment to an exit code: it locates the board, loads
 * the configuration, builds the area table, then writes the HTML site, runs one action or enters
 * the menu. The steps fill g_state and g_settings in an order that later steps lean on:
 * directories before the load, the load before the area table, the table before the dispatch. A
 * refused start prints its reason and returns 1, so a batch caller sees the failure.
 * RunAndRestoreTerminal can wrap such a run and turns an escaping exception into the same exit
 * code.
 */
#include "duv/startup/startup.h"

#include <cstdio>
#include <optional>

#include "common/settings.h"
#include "common/textutil.h"
#include "common/version.h"
#include "duv/areas/area_table.h"
#include "duv/config/config.h"
#include "duv/lists/html_site.h"
#include "duv/lists/lists.h"
#include "duv/startup/main_menu.h"
#include "duv/startup/update_filebase.h"
#include "duv/state.h"
#include "duv/ui/line_input.h"
#include "duv/ui/log.h"
#include "duv/ui/output.h"
#include "duv/ui/pictures.h"
#include "duv/ui/spawn.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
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

constexpr const char* kProgram = "duv";

// Writes the console text of a start-up error (and its log text, when it has
// one), says on standard error what to fix, and gives the exit code.
int Fail(std::initializer_list<std::string_view> consoleLines, std::string_view whatToFix,
         std::string_view logText = {}) {
  // An empty string in the list prints a blank line. Log text is optional: the two checks that run
  // before the configuration is loaded pass none.
  for (std::string_view line : consoleLines) WritePlainLn(line);
  plat::WriteDiagnostic(kProgram, whatToFix);
  if (!logText.empty()) WriteLog(logText);
  return 1;
}

// Where DUV.CFG was looked for, and what to set to find it.
std::string NoCfgText() {
  // Asks the same two places in the same order as ProgramDirectory, so the message names the
  // directory that was really searched.
  const std::string home = plat::GetEnv("DUV_HOME");
  if (!home.empty())
    return "DUV.CFG not found in DUV_HOME=" + home + ": " + plat::PathTrouble(g_state.programDir + "DUV.CFG");
  return "DUV.CFG not found beside the program (" + plat::ExecutableDirectory() +
         ") and DUV_HOME is not set: set it to the directory that holds DUV.CFG";
}

// The loader's reason on standard error, after its console lines.
void TellLoadFailure(LoadFailure why, const std::vector<std::string>& lines) {
  const std::string cfg = g_state.programDir + "DUV.CFG";
  switch (why) {
    case LoadFailure::NoCfg: plat::WriteDiagnostic(kProgram, NoCfgText()); break;
    case LoadFailure::CfgErrors:
      // The loader's lines also hold blank lines and its progress text; those are dropped, and
      // each line left becomes one diagnostic with the path of DUV.CFG in front.
      for (const std::string& line : lines)
        if (!line.empty() && line != "Compiling DUV.CFG...")
          plat::WriteDiagnostic(kProgram, plat::DescribePath(cfg) + ": " + line);
      break;
    case LoadFailure::NoConfigPro: {
      const std::string path = g_state.systemDir + "CONFIG.PRO";
      // An empty reason means no read problem was found, which leaves the file's length as the
      // thing to report.
      const std::string reason = plat::ReadProblem(path);
      plat::WriteDiagnostic(
          kProgram, plat::PathTrouble(path, reason.empty() ? "too short for the list colours" : reason));
      break;
    }
    // RunDuv's load passes through here on success too, so this case has to stay silent.
    case LoadFailure::None: break;
  }
}

// The loader's lines go out in attribute 7 as plain text (they may echo the
// sysop's DUV.CFG), also when an I/O fault ends the load half-way.
bool LoadConfiguration() {
  // Lives outside the try so that the handler can still print what the loader had gathered when
  // the exception came.
  std::vector<std::string> lines;
  const auto writeLines = [&lines] {
    SetTextAttr(0x07);
    for (const std::string& line : lines) WritePlainLn(line);
  };
  try {
    LoadFailure why = LoadFailure::None;
    const bool r = LoadConfig(g_settings, g_state.programDir, g_state.systemDir, lines, &why);
    writeLines();
    TellLoadFailure(why, lines);
    return r;
  } catch (const plat::IoError&) {
    writeLines();
    // No LoadFailure describes this case, so TellLoadFailure is skipped and the exception itself
    // carries the reason to the caller.
    throw;
  }
}

// The list kind a run mode compiles by its tag; nullopt for the other modes.
std::optional<ListKind> ListKindOfMode(RunMode mode) {
  // The answer serves twice: RunDuv uses it to tell whether a mode needs a tag, and Dispatch to
  // get the kind to compile.
  switch (mode) {
    case RunMode::AllFiles: return ListKind::AllFiles;
    case RunMode::NewFiles: return ListKind::NewFiles;
    case RunMode::FreqList: return ListKind::FreqList;
    default: return std::nullopt;
  }
}

int RunListAction(ListKind kind, char tag) {
  const std::string name(ListKindName(kind));
  const int index = FindListDefinition(kind, tag, g_settings);
  // A negative index means that no definition of this kind has the tag. The same text goes to the
  // console and the log.
  if (index < 0) {
    std::string text = "Error : Unknown " + name + " tag \"" + tag + "\" !";
    return Fail({text, ""}, "no " + name + " definition in DUV.CFG has the tag " + tag, text);
  }
  WriteLog("Compiling " + name + " " + tag);
  return CompileListDefinition(kind, index, g_settings);
}

// Cron and the command line see a failing batch file: exit code 1 and a
// line naming its exit status.
int RunUpdateAction() {
  WriteLog("Running DUVUPDAT.BAT");
  const int status = UpdateFilebase();
  if (status == 0) return 0;
  const std::string bat = g_settings.DUVPath + "DUVUPDAT.BAT";
  // The status appears only in the text and is not passed on: a batch file ending with 3 is
  // reported as "exit status 3", yet DUV's own exit code is 1. A negative status means the file
  // did not start.
  const std::string text = status < 0 ? std::string("Error : DUVUPDAT.BAT could not be run !")
                                      : "Error : DUVUPDAT.BAT ended with exit status " +
                                            std::to_string(status) + " !";
  return Fail({text},
              status < 0 ? plat::PathTrouble(bat, "could not be run")
                         : plat::DescribePath(bat) + ": ended with exit status " + std::to_string(status),
              text);
}

int Dispatch(RunMode mode, char tag) {
  switch (mode) {
    case RunMode::EditAreas: MainMenu(MenuItem::EditAreas, true); return 0;
    case RunMode::AllFiles:
    case RunMode::NewFiles:
    // Taking the value without a test is valid because ListKindOfMode maps exactly these three
    // modes. A mode added to this case needs a row there as well.
    case RunMode::FreqList: return RunListAction(*ListKindOfMode(mode), tag);
    case RunMode::Missing: WriteLog("Compiling missing list"); return CompileMissingList(g_settings);
    case RunMode::Orphans: WriteLog("Compiling orphans list"); return CompileOrphanList(g_settings);
    case RunMode::Update: return RunUpdateAction();
    case RunMode::Usage: WriteUsage(); return 0;
    case RunMode::Menu: break;
  }
  // Only RunMode::Menu gets here, as the other cases have returned. EditAreas is merely the item
  // selected first; the same call with true opens it directly.
  MainMenu(MenuItem::EditAreas, false);
  return 0;
}

}  // namespace

RunMode RunModeOfAction(char action) {
  switch (action) {
    case 'E':
    case 'e': return RunMode::EditAreas;
    case 'A':
    case 'a': return RunMode::AllFiles;
    case 'N':
    case 'n': return RunMode::NewFiles;
    case 'F':
    case 'f': return RunMode::FreqList;
    case 'M':
    case 'm': return RunMode::Missing;
    case 'O':
    case 'o': return RunMode::Orphans;
    case 'U':
    case 'u': return RunMode::Update;
    // RunDuv passes '\0' for an empty first argument, which ends up here as well.
    default: return RunMode::Usage;
  }
}

std::string ProgramDirectory() {
  std::string home = plat::GetEnv("DUV_HOME");
  // DUV_HOME is kept as given apart from the separator. The executable's directory is a host path
  // and must become a DOS path first, because DOS file names are appended to it.
  if (!home.empty()) return WithSeparator(home);
  return WithSeparator(plat::HostToDos(plat::ExecutableDirectory()));
}

int RunDuv(const std::vector<std::string>& args, const HtmlSiteOptions* site) {
  SetTextAttr(0x07);
  WriteStartupLogo();

  std::string proboard = plat::GetEnv("PROBOARD");
  if (proboard.empty())
    return Fail({"Error : PROBOARD environment variable not found!", ""},
                "PROBOARD is not set: it names ProBoard's system directory as a DOS path, "
                "e.g. PROBOARD='C:\\PB' with DUV_DRIVE_C=/srv/bbs/c");
  // Must be set before the first call of FileCfgPath, which builds its result from it.
  g_state.systemDir = WithSeparator(proboard);

  {
    plat::File fileCfg;
    // Only a test that the file opens, so that an unreadable file gets its own message here and
    // not the later one about missing areas.
    if (!fileCfg.Open(FileCfgPath(), plat::File::Mode::Read))
      return Fail({"", "Error : Can't read FILECFG.PRO !", ""}, plat::PathTrouble(FileCfgPath()));
  }

  // Taken before anything changes the directory: UpdateFilebase comes back here after the batch
  // file and throws when it can't.
  g_state.startDir = plat::GetCurrentDir();
  g_state.programDir = ProgramDirectory();
  g_state.comspec = plat::GetEnv("COMSPEC");
  if (g_state.comspec.empty()) g_state.comspec = "C:\\COMMAND.COM";

  const bool loaded = LoadConfiguration();
  // LoadConfiguration has already printed the reason, so nothing more is said.
  if (!loaded) return 1;

  // Missing arguments become empty strings for the log line; args.size() still tells a missing
  // argument from an empty one below.
  std::string first = args.size() > 0 ? args[0] : std::string();
  std::string second = args.size() > 1 ? args[1] : std::string();
  WriteLog(std::string("DUV ") + kDuvVersion + "  -  command line : DUV " + first + " " + second);

  // The list compilers' read-ahead workers: a fixed count instead of the
  // automatic one (a file server that takes only so many requests at once).
  const std::string workers = plat::GetEnv("DUV_WORKERS");
  // Unset and empty both keep the automatic count. Any other text must parse, or the run ends: a
  // bad value does not fall back to automatic.
  if (!workers.empty()) {
    const std::optional<int> n = ListReadWorkersFromText(workers);
    if (!n)
      return Fail({"Error : DUV_WORKERS must be a number from 1 to 64 !", ""},
                  "DUV_WORKERS is no count of threads from 1 to 64: set one, or unset it for "
                  "the automatic count",
                  "Error : DUV_WORKERS must be a number from 1 to 64 !");
    SetListReadWorkers(*n);
  }

  // AreaCount is asked only after a successful build; a table that was built but is empty is
  // refused too.
  if (!BuildAreaTable(g_state.systemDir + "FILECFG.PRO", g_settings) || AreaCount() == 0)
    return Fail({"Error : No file areas defined !", ""},
                "no file areas in " + plat::DescribePath(FileCfgPath()), "Error : no file areas defined !");

  // The site is written before the arguments are interpreted, so an action in args has no effect
  // here and no terminal is needed. This branch returns early and therefore repeats the clean-up
  // at the end of the function.
  if (site) {
    WriteLog("Writing HTML site " + site->dir);
    const int code = WriteHtmlSite(*site, g_settings, TodayFromClock());
    ReleaseAreaTable();
    SetCursorShape(kCursorUnderline);
    return code;
  }

  RunMode mode = g_settings.StartinEditAreas ? RunMode::EditAreas : RunMode::Menu;
  // Any argument overrides StartinEditAreas. Only the first character counts: "edit" and "E" both
  // select EditAreas.
  if (!args.empty()) mode = RunModeOfAction(first.empty() ? '\0' : first[0]);
  // A list mode can only come from the first argument, so first holds at least one character when
  // the message takes its letter. "duv A" stops here, while "duv M" goes on without a tag.
  if (ListKindOfMode(mode) && args.size() < 2)
    return Fail(
        {"List tag missing on command line !", ""},
        "action " + first.substr(0, 1) + " needs the tag of a list (e.g. duv " + first.substr(0, 1) + " X)",
        "Error : list tag missing on command line !");
  // Only the first character of the tag is used, in upper case: "duv a xyz" looks for X. It stays
  // 0 when there is no tag.
  char tag = 0;
  if (!args.empty() && !second.empty()) tag = plat::AsciiUpper(second[0]);
  // A terminal that cannot place the cursor cannot show the menu; the batch
  // actions write console lines and work on it.
  std::string term;
  // EditAreas is tested together with Menu because "duv E" also runs through MainMenu.
  if ((mode == RunMode::EditAreas || mode == RunMode::Menu) && plat::TerminalPlacesNoCursor(term)) {
    std::fprintf(stderr, "duv: this terminal (TERM=%s) cannot place the cursor; the batch actions work\n",
                 term.c_str());
    return 1;
  }
  // Without a terminal the menu would read the end of its input as ESC and
  // end at once with success: a nightly job that forgot its action must fail.
  if ((mode == RunMode::EditAreas || mode == RunMode::Menu) && !plat::ActiveBackend().IsInteractive())
    return Fail({"Error : The main menu needs a terminal !", ""},
                "the main menu needs a terminal; a batch run needs an action (duv --help)",
                "Error : the main menu needs a terminal !");

  // These live in statics and globals, so they would carry over into a second run within the same
  // process.
  PasteBuffer().clear();
  g_state.searchText.clear();
  g_state.clipboard.clear();

  int code = Dispatch(mode, tag);

  // Failures that Dispatch returns as a code pass through here as well; an exception skips both
  // calls.
  ReleaseAreaTable();
  SetCursorShape(kCursorUnderline);
  return code;
}

int RunAndRestoreTerminal(const std::function<int()>& body) {
  // error is the text for the console, trouble the one for standard error. Only an I/O error sets
  // trouble; otherwise error is used in both places.
  std::string error, trouble;
  try {
    const int code = body();
    // Still inside the try, so an I/O error raised while leaving the screen or flushing is
    // reported like one from the body.
    plat::LeaveFullScreen(true);
    plat::Flush();
    return code;
  } catch (const plat::IoError& e) {
    error = e.what();
    trouble = plat::IoTrouble(e);
  } catch (const std::exception& e) {
    error = std::string("unexpected failure (") + e.what() + ")";
  } catch (...) {
    error = "unexpected failure";
  }
  plat::RestoreTerminal();  // normal screen and cooked mode before the message
  SetTextAttr(0x07);
  WriteColorLn("Error : " + error);
  plat::Flush();
  plat::WriteDiagnostic(kProgram, trouble.empty() ? error : trouble);
  return 1;
}
