// Update filebase: runs the sysop's DUVUPDAT.BAT (a shell script on Linux)
// from DUVPath, then goes back to the start directory.
#pragma once

void UpdateFilebase();
