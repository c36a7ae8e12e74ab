// Outside programs started on an entry: viewers chosen by the extension, the
// sysop's CTRL-F1..CTRL-F10 commands, and the macro expansion that archiver
// commands share. Lines run through the command interpreter (RunCommand);
// what the macros stand for reaches the child as environment variables
// (common/command_macros.h).
#pragma once

#include <string>
#include <string_view>

#include "common/command_macros.h"
#include "duv/editarea/edit_state.h"

struct FileEntry;

// ~p: the host path of the area's directory; ~f and ~e: the entry's name and
// extension as spelled on the disk when the file is there in another case.
CommandMacroValues EntryMacroValues(const EditAreaState& s, const FileEntry& e);

// Expands the line for the entry; each ~i asks for a parameter on row 25.
ExpandedCommand ExpandCommandMacros(std::string_view raw, const EditAreaState& s, const FileEntry& e);

// The row-25 error for a line that was refused.
std::string RefusalMessage(const ExpandedCommand& cmd);

// Expands and runs the line on a cleared screen (start directory, cursor
// shown), then pauses and marks the area's files for re-reading as ~* and ~!
// ask. A refused line does not run: its error waits in s.pendingError.
void RunFileCommand(EditAreaState& s, std::string_view raw, const FileEntry& e);

// The Cmd of the first Viewer whose Type is the extension (upper case), else
// DefaultViewerCmd.
const std::string& ViewerCommand(std::string_view extension);
void ViewFile(EditAreaState& s, const FileEntry& e);
