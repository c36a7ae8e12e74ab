// Update filebase: runs the sysop's DUVUPDAT.BAT (a shell script on Linux)
// from DUVPath, then goes back to the start directory.
#pragma once

// The batch file's exit status: 0 when it succeeded, 128 + the signal when a
// signal ended it, -1 when it could not be started.
int UpdateFilebase();
