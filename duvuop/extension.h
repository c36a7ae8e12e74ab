// DUVUOP: run by the board for the user on line, applies that user's queued
// rewards and punishments from DUV.UOP, one at a time and exactly once, each
// with its text screen and log line.
#pragma once

#include <string>
#include <string_view>

#include "common/reward_queue.h"
#include "duvuop/config.h"
#include "duvuop/host.h"

namespace uop {

enum class RunResult { Done, ConfigError };

// The whole run: handler for carrier loss, configuration, queue, End().
RunResult ExtensionMain(Host& host);

// Applies and removes the user's records. Each one is first taken out of
// the queue under the lock (the rest written to the node's temporary file,
// which then replaces the queue) and applied only then, so no moment of
// a carrier loss or a failed write applies a record twice. Stops before the
// next record once carrierLost is set.
void ProcessQueue(Host& host, const UopConfig& cfg, const bool& carrierLost);

// Carries out one record (an action code above 9 does nothing).
void ApplyRecord(Host& host, const UopConfig& cfg, const RewardRecord& r);

// The ID text of a level from the host's table, at most 5 characters;
// "?????" when the table has no such level.
std::string LevelIdText(Host& host, int level);

// A record addressed to this user: a name cut to the record's maximum
// matches the user's name cut the same way, any other compares exactly.
bool RecordIsForUser(std::string_view recordName, std::string_view userName);

// Queue texts go to the user's terminal and the log: control characters
// become "?".
std::string PrintableText(std::string_view s);

// The user's name from the host's record.
std::string UserName(Host& host);

}  // namespace uop
