// Lines on standard error for the sysop's logs (cron mail, the journal): what
// a DOS path became on this machine, and why it failed.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Where a DOS path leads: "C:\PB\FILECFG.PRO is /srv/bbs/c/PB/FILECFG.PRO
// (DUV_DRIVE_C=/srv/bbs/c)"; "C:\PB\FILECFG.PRO: drive C: is not mapped
// (DUV_DRIVE_C is not set)"; a host path alone; a path without a drive with
// the current directory it is relative to.
std::string DescribePath(std::string_view dosPath);

// Why the file cannot be opened for reading, as the system says it ("No such
// file or directory", "Permission denied", "Is a directory"); empty when it
// can, or when its drive is not mapped (DescribePath says that).
std::string ReadProblem(std::string_view dosPath);

// DescribePath, then ": " and the reason (ReadProblem when none is given),
// unless the drive is not mapped: that is the reason then.
std::string PathTrouble(std::string_view dosPath, std::string_view reason = {});

struct IoError;
// The failure as PathTrouble tells it: "open C:\DUV\DUV.LOG is ... (...): reason".
std::string IoTrouble(const IoError& e);

// One line on standard error: program + ": " + text.
void WriteDiagnostic(std::string_view program, std::string_view text);

}  // namespace plat
