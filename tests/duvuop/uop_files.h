// Board files for runs of the duvuop program: a user record image, a level
// table, DUVUOP.INI, a queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/reward_queue.h"

std::string UserRecordImage(const std::string& name, uint16_t level, uint32_t credits, int32_t kbytes);
uint16_t UserLevel(const std::string& image);
uint32_t UserCredits(const std::string& image);
int32_t UserKBytes(const std::string& image);
std::string LevelEntry(uint16_t level, const std::string& id);

void WriteFile(const std::filesystem::path& p, const std::string& bytes);
std::string QueueBytes(const std::vector<RewardRecord>& records);
