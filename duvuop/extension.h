// DUVUOP: run by the board for the user on line, applies that user's queued
// rewards and punishments from DUV.UOP, one at a time and exactly once, each
// with its text screen and log line.
#pragma once

#include <string>
#include <string_view>

#include "common/reward_queue.h"
#include "duvuop/config.h"
#include "duvuop/host.h"
#include "duvuop/journal.h"

namespace uop {

// WriteFailed: a record could not be applied, or the queue or the journal
// could not be written; what was not applied waits for the next logon.
enum class RunResult { Done, ConfigError, WriteFailed };

// The whole run: handlers for carrier loss and stop, configuration, queue,
// End().
RunResult ExtensionMain(Host& host);

// Applies and removes the user's records. First the node's journal of an
// earlier run is finished (see journal.h); then, under the lock, all of the
// user's records are taken out of the queue into a new journal in one
// rewrite, and applied one by one, each marked in the journal once its change
// is kept. Once stop is set the run ends before the next record, and the
// records not applied go back to the queue. False when a write failed.
bool ProcessQueue(Host& host, const UopConfig& cfg, const bool& stop);

// The user's state after a record, by its action's rules (a record that
// changes nothing leaves it as it is).
UserState StateAfter(const UserState& before, const RewardRecord& r);
// The state in the host's user record and its time left.
UserState CurrentState(Host& host);

enum class ApplyResult { Applied, UserRecordFailed, TimeFailed };
// Carries out one record (an action code above 9 does nothing). A change the
// host could not keep is logged and ends the record before its log line.
ApplyResult ApplyRecord(Host& host, const UopConfig& cfg, const RewardRecord& r);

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
