#pragma once

// Version written in the command-line log line and the title screens.
inline constexpr const char* kDuvVersion = "1.2";
