// Kills at every moment of a write path: the body runs in a forked child that
// SIGKILLs itself at the n-th step of the file layer (each write, fsync, link,
// rename and temporary), for n = 1, 2, ... until a run gets through.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/dosfs.h"

// check(n) runs in the test after the child killed at step n has died, and
// once more (n = 0) after the run that was not killed. Returns the number of
// kill points tried; -1 when a child ended any other way than expected. The
// child kills itself with signal (SIGTERM: its own cleanup runs first);
// fault, when given, answers each step that is not killed (an errno or 0).
int ForEachKillPoint(const std::function<void()>& body, const std::function<void(int)>& check,
                     int signal = 9 /* SIGKILL */, plat::FsFaultHook fault = nullptr);

// Names in dir that begin with "." (the temporaries a run left behind).
int HiddenFiles(const std::filesystem::path& dir);
