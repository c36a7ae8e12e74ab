// Child programs started from the screen: the shell, viewers, CTRL-F keys.
#include "duv/editarea/external_commands.h"

#include "common/settings.h"
#include "common/textutil.h"
#include "duv/editarea/commands.h"
#include "duv/filesbbs/entries.h"
#include "duv/state.h"
#include "duv/ui/line_input.h"
#include "duv/ui/output.h"
#include "duv/ui/spawn.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/keys.h"

namespace {

std::optional<std::string> PromptForParameter() { return AskLine("@X0FP@X07arameter @X0F: ", 13, "", 67); }

// Makes an absolute path without trailing slashes. When ResolvePath gives nothing, the text as
// typed is kept as the base, so the result can name a directory that does not exist.
std::string HostDir(std::string_view dosDir) {
  std::string host = plat::ResolvePath(dosDir);
  if (host.empty()) host = std::string(dosDir);
  // A relative result is put under the resolved current directory: "files/up" in "/srv/duv"
  // becomes "/srv/duv/files/up". The slash test avoids "//" when the current directory is the
  // root.
  if (!host.empty() && host[0] != '/') {
    std::string cwd = plat::ResolvePath(plat::GetCurrentDir());
    host = cwd + (cwd.ends_with('/') ? "" : "/") + host;
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

void WaitForEnterToReturn() {
  WriteColorLn("");
  WriteColor("@X4F Hit @X4BENTER @X4Fto return to DUV ");
  // Other keys are read and dropped, so a stray keypress cannot wipe the program's output before
  // it is read.
  for (;;) {
    if (plat::ReadKey() == plat::CharKey(plat::kKeyEnter)) break;
  }
  WriteColorLn("");
}

}  // namespace

CommandMacroValues EntryMacroValues(const EditAreaState& s, const FileEntry& e) {
  CommandMacroValues v{HostDir(s.areaPath), e.name, e.extension};
  // The spelling on the disk, when the file is there in another case: one
  // status call in the directory (resolved once above).
  const std::optional<std::string> file = plat::EntryFileName(e.name, e.extension);
  plat::DirHandle dir;
  std::string disk;
  if (file && dir.OpenResolved(v.path)) {
    const std::optional<plat::FileStatus> st = dir.Stat(*file, disk);
    // Length of base, dot and extension: README and TXT give 6 + 1 + 3 = 10, README alone gives 6.
    // Only a disk name of exactly this length is split, which keeps both substr calls in range and
    // puts the dot at index 6. Otherwise the entry's own spelling stays.
    const size_t expected = e.name.size() + (e.extension.empty() ? 0 : 1 + e.extension.size());
    if (st && st->regular && disk.size() == expected) {
      v.name = disk.substr(0, e.name.size());
      if (!e.extension.empty()) v.ext = disk.substr(e.name.size() + 1);
    }
  }
  return v;
}

ExpandedCommand ExpandCommandMacros(std::string_view raw, const EditAreaState& s, const FileEntry& e) {
  return ExpandCommandLine(raw, EntryMacroValues(s, e), PromptForParameter);
}

// Empty for a command that may run. TooLong names the limit; the other refusals share one text
// showing at most 30 characters of the refused value.
std::string RefusalMessage(const ExpandedCommand& cmd) {
  switch (cmd.refusal) {
    case MacroRefusal::None: return "";
    case MacroRefusal::TooLong:
      return "@X0FC@X07ommand not run: longer than " + IntToStr(kMaxCommandLine) + " characters@X0F!";
    case MacroRefusal::DashFirst:
    case MacroRefusal::Unplaceable:
    case MacroRefusal::NulInValue: break;
  }
  return "@X0FC@X07ommand not run, unsafe: @X0B" + CutString(cmd.refusedValue, 30) + "@X0F!";
}

// Macros are expanded before the screen is touched, because expansion may ask for a parameter on
// it and a refused command must leave the picture as it was.
void RunFileCommand(EditAreaState& s, std::string_view raw, const FileEntry& e) {
  const ExpandedCommand cmd = ExpandCommandMacros(raw, s, e);
  if (cmd.refusal != MacroRefusal::None) {
    s.pendingError = RefusalMessage(cmd);
    return;
  }
  SetTextAttr(0x07);
  plat::Con().screen.ClearScreen();
  SetCursorShape(kCursorUnderline);
  // With a pause the sysop reads what the program wrote: it and the prompt
  // go to the terminal's normal screen, not onto the cleared picture.
  if (cmd.pause) plat::LeaveFullScreen(true);
  RunCommand(g_state.comspec, cmd.line, cmd.env);
  SetCursorShape(kCursorOff);
  if (cmd.pause) {
    WaitForEnterToReturn();
    plat::EnterFullScreen();
  }
  if (cmd.rescan) ForgetFileStatus(s);
}

// The first viewer whose type matches wins, ignoring case. The result refers into g_settings, so
// it holds only while the settings stay unchanged.
const std::string& ViewerCommand(std::string_view extension) {
  const std::string ext = UpperCase(extension);
  for (size_t i = 0; i < g_settings.ViewerCount && i < kMaxViewers; ++i)
    if (UpperCase(g_settings.viewers[i].Type) == ext) return g_settings.viewers[i].Cmd;
  return g_settings.DefaultViewerCmd;
}

void ViewFile(EditAreaState& s, const FileEntry& e) { RunFileCommand(s, ViewerCommand(e.extension), e); }

void ViewCurrentFile(EditAreaState& s) { ViewFile(s, s.Current()); }

void ViewAndEditDescription(EditAreaState& s) {
  FileEntry& e = s.Current();
  // IsFile depends on the status flags, so an unchecked entry is looked up first. The description
  // is edited even when there was no file to view.
  if (e.NeedsStatusCheck()) CheckFileStatus(e, s.area, s.layout);
  if (e.IsFile()) ViewFile(s, e);
  EditDescription(s);
}

void RunCtrlFKey(EditAreaState& s, FileEntry& e, int n) {
  // A local copy, which keeps the command text alive while RunFileCommand holds a view of it.
  const CtrlFKeyDef key = GetCtrlFKey(g_settings, n);
  if (!key.Cmd.empty()) RunFileCommand(s, key.Cmd, e);
}

void ForgetFileStatus(EditAreaState& s) {
  if (s.layout == FilesBbsLayout::FDSE || s.layout == FilesBbsLayout::FSDE) return;
  for (auto& e : s.list.entries) e->flags &= ~(kEntryPresent | kEntryMissing);
}

// A shell that cannot reach the area path reports it; the area and its
// changes stay.
void OpenShell(EditAreaState& s) {
  try {
    DosShell(g_state.comspec, g_state.startDir, s.areaPath);
  } catch (const plat::IoError& e) {
    s.pendingError = IoErrorText("Cannot open a shell in", e, s.areaPath);
  }
}
