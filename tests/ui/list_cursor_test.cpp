/*
 * Checks the index arithmetic of a list cursor, which holds the current item, the item in the top
 * row and the page size, and is told the item count by the moves that need it. A table runs one
 * move per case from a given position and compares the new position and the scroll result. A
 * second test covers page starts, jumps and which items count as visible. Indices start at 0, and
 * no screen is involved.
 */
#include "duv/ui/list_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Move { Up, Down, PageUp, PageDown, PageTop, PageBottom, First, Last, UpRound, DownRound, Clamp };

struct MoveCase {
  const char* what;
  int pageSize, count;
  int current, top;  // before
  Move move;
  int wantCurrent, wantTop;
  bool wantScrolled = false;  // Up and Down only
};

// Up and Down alone report whether the page scrolled. The other moves return false here, which
// matches the default of wantScrolled, so one table can serve them all.
bool Apply(ListCursor& c, Move m, int count) {
  switch (m) {
    case Move::Up: return c.Up();
    case Move::Down: return c.Down(count);
    case Move::PageUp: c.PageUp(); break;
    case Move::PageDown: c.PageDown(count); break;
    case Move::PageTop: c.ToPageTop(); break;
    case Move::PageBottom: c.ToPageBottom(count); break;
    case Move::First: c.ToFirst(); break;
    case Move::Last: c.ToLast(count); break;
    case Move::UpRound: c.UpWrapping(count); break;
    case Move::DownRound: c.DownWrapping(count); break;
    case Move::Clamp: c.Clamp(count); break;
  }
  return false;
}

TEST(ListCursor, MovesOnPagesOfItsOwnSize) {
  // Page down near the end and Last both reach the last item but differ in the top row. From 26
  // with 30 items, 26 + 21 = 47 is too far, so the cursor goes to 29 and the top to 30 - 21 = 9, a
  // full page. Last puts the top on a page start instead: 29 / 21 * 21 = 21.
  const MoveCase cases[] = {
      {"down inside the page", 21, 30, 5, 0, Move::Down, 6, 0},
      {"down off the bottom scrolls one row", 21, 30, 20, 0, Move::Down, 21, 1, true},
      {"down on the last item stays", 21, 30, 29, 21, Move::Down, 29, 21},
      {"up off the top scrolls one row", 21, 30, 21, 21, Move::Up, 20, 20, true},
      {"up on the first item stays", 21, 30, 0, 0, Move::Up, 0, 0},
      {"page down moves both by a page", 21, 30, 5, 0, Move::PageDown, 26, 21},
      {"page down near the end goes to the end", 21, 30, 26, 21, Move::PageDown, 29, 9},
      {"page down in a short list", 21, 10, 2, 0, Move::PageDown, 9, 0},
      {"page up moves both by a page", 21, 30, 25, 21, Move::PageUp, 4, 0},
      {"page up near the start goes to the start", 21, 30, 10, 0, Move::PageUp, 0, 0},
      {"page top", 21, 30, 23, 21, Move::PageTop, 21, 21},
      {"page bottom of a full page", 21, 30, 2, 0, Move::PageBottom, 20, 0},
      {"page bottom of the last page", 21, 30, 21, 21, Move::PageBottom, 29, 21},
      {"first", 21, 30, 29, 21, Move::First, 0, 0},
      {"last goes onto its page start", 21, 30, 3, 0, Move::Last, 29, 21},
      {"last of an empty list", 21, 0, 0, 0, Move::Last, 0, 0},
      {"round up from the first", 21, 8, 0, 0, Move::UpRound, 7, 0},
      {"round down from the last", 21, 8, 7, 0, Move::DownRound, 0, 0},
      {"round down in the middle", 21, 8, 3, 0, Move::DownRound, 4, 0},
      {"clamp beyond the end", 21, 5, 7, 0, Move::Clamp, 4, 0},
      {"clamp in an empty list", 21, 0, 3, 0, Move::Clamp, 0, 0},
      {"clamp inside the list stays", 21, 5, 2, 0, Move::Clamp, 2, 0},
      // A taller screen: the same moves by its own page.
      {"page size 40: down off the bottom", 40, 100, 39, 0, Move::Down, 40, 1, true},
      {"page size 40: page down", 40, 100, 5, 0, Move::PageDown, 45, 40},
      {"page size 40: page down near the end", 40, 100, 70, 40, Move::PageDown, 99, 60},
      {"page size 40: last", 40, 100, 0, 0, Move::Last, 99, 80},
      {"page size 5: page up", 5, 20, 12, 10, Move::PageUp, 7, 5},
      {"page size 5: page bottom", 5, 20, 10, 10, Move::PageBottom, 14, 10},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cursor takes current, top, pageSize in this order, while a case lists its page size
    // first.
    ListCursor cursor{c.current, c.top, c.pageSize};
    const bool scrolled = Apply(cursor, c.move, c.count);
    EXPECT_EQ(cursor.current, c.wantCurrent);
    EXPECT_EQ(cursor.top, c.wantTop);
    EXPECT_EQ(scrolled, c.wantScrolled);
    EXPECT_EQ(cursor.pageSize, c.pageSize);
  }
}

TEST(ListCursor, PageStartJumpsAndVisibility) {
  struct Case {
    int pageSize, index, count;
    int pageStart, jumpCurrent, jumpTop;
  };
  // PageStartOf knows no item count, so index 99 gives 99 / 21 * 21 = 84 even in a list of 30.
  // JumpTo limits the index to 29 first and then takes that item's page, 21. A negative index
  // counts as 0 for both.
  const Case cases[] = {
      {21, 0, 30, 0, 0, 0},     {21, 20, 30, 0, 20, 0},   {21, 21, 30, 21, 21, 21},
      {21, 42, 50, 42, 42, 42}, {21, 99, 30, 84, 29, 21},  // a jump beyond the end is clamped
      {21, -3, 30, 0, 0, 0},    {10, 25, 30, 20, 25, 20}, {1, 3, 5, 3, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pageSize) + " " + std::to_string(c.index));
    ListCursor cursor{0, 0, c.pageSize};
    EXPECT_EQ(cursor.PageStartOf(c.index), c.pageStart);
    cursor.JumpTo(c.index, c.count);
    EXPECT_EQ(cursor.current, c.jumpCurrent);
    EXPECT_EQ(cursor.top, c.jumpTop);
    EXPECT_TRUE(cursor.OnPage(cursor.current));
    // The page ends before top + pageSize, which is already the first row of the next one.
    EXPECT_FALSE(cursor.OnPage(cursor.top + c.pageSize));
    EXPECT_FALSE(cursor.OnPage(cursor.top - 1));
  }
  // Top 5 is not a multiple of the page size; item 7 lies on the page of items 0 to 20, so the top
  // moves to 0.
  ListCursor c{7, 5, 21};
  c.PageToCurrent();
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(ListCursor{}.pageSize, kPageRows);
}

}  // namespace
