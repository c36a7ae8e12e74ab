// Taking entries out of the list and putting them back: order, ownership of
// the description lines, and the tagged count.
#include <gtest/gtest.h>

#include <memory>

#include "duv/filesbbs/entries.h"

namespace {

EntryList Names(std::initializer_list<const char*> names, std::string_view tagged = "") {
  EntryList list;
  for (const char* n : names) {
    auto e = std::make_unique<FileEntry>();
    e->name = n;
    e->lines = {std::string("about ") + n};
    if (tagged.find(n[0]) != std::string_view::npos) {
      e->flags |= kEntryTagged;
      ++list.taggedCount;
    }
    list.entries.push_back(std::move(e));
  }
  return list;
}

std::string Order(const EntryList& list) {
  std::string out;
  for (const auto& e : list.entries) out += e->name;
  return out;
}

TEST(ListPrimitives, RemoveDetachInsertKeepOrderLinesAndTags) {
  EntryList list = Names({"A", "B", "C", "D"}, "BD");
  RemoveEntry(list, 1);
  EXPECT_EQ(Order(list), "ACD");
  EXPECT_EQ(list.taggedCount, 1);

  std::unique_ptr<FileEntry> d = DetachEntry(list, 2);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->lines, std::vector<std::string>{"about D"});  // the lines went with it
  EXPECT_EQ(list.taggedCount, 0);
  InsertEntry(list, std::move(d), 0);
  EXPECT_EQ(Order(list), "DAC");
  EXPECT_EQ(list.taggedCount, 1);

  InsertEntry(list, list[1], 99);  // a copy, at the end
  EXPECT_EQ(Order(list), "DACA");
  list[3].lines[0] = "changed";
  EXPECT_EQ(list[1].lines[0], "about A");  // the copy owns its own lines

  for (int outside : {-1, 4}) {
    RemoveEntry(list, outside);
    EXPECT_EQ(DetachEntry(list, outside), nullptr);
  }
  EXPECT_EQ(Order(list), "DACA");
}

}  // namespace
