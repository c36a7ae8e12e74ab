// The node's journal reader: any bytes either are no journal or give at most
// as many applied marks as records, and a journal written again from what
// was read reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "duvuop/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  uop::Journal j;
  if (!uop::DecodeJournal(bytes, j)) return 0;
  if (j.records.empty() || j.applied > j.records.size() || j.user.size() >= uop::kJournalUserField)
    std::abort();
  std::string again = uop::EncodeJournal(j.user, j.records, j.start);
  for (size_t i = 0; i < j.applied; ++i)
    again += uop::EncodeJournalEntry(uop::JournalEntry::Applied, static_cast<uint32_t>(i),
                                     i + 1 == j.applied ? j.last : j.start);
  uop::Journal k;
  if (!uop::DecodeJournal(again, k) || k.user != j.user || k.records != j.records || k.applied != j.applied ||
      k.last != j.last)
    std::abort();
  return 0;
}
