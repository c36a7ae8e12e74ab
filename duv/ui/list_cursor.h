// The highlight and page of a list on the screen: the current item, the item
// on the first list row (the page top) and the rows of a page. Every list of
// the program moves with it: the edit area, the area selection, the menus and
// the help pages. The page size is a value of the cursor, so a screen with
// more rows shows longer pages.
#pragma once

// The page of the 80 x 25 screen: list rows 3 to 23.
inline constexpr int kPageRows = 21;

// The list rows of the screen as tall as it is now: rows 3 to Rows() - 2.
int ListRows();

struct ListCursor {
  int current = 0;  // highlighted item
  int top = 0;      // item on the first list row
  int pageSize = kPageRows;

  // The first item of the page that holds index, pages counted from item 0.
  int PageStartOf(int index) const;
  // True when index is on the rows of the page shown.
  bool OnPage(int index) const { return index >= top && index < top + pageSize; }
  // The last item on the page shown, within a list of count items (0 when empty).
  int PageBottom(int count) const;

  // Current on index, clamped to the list; the page top on its page start.
  void JumpTo(int index, int count);
  // A current item beyond the end goes onto the last one (0 for an empty list).
  void Clamp(int count);
  // The page top onto the page start of the current item.
  void PageToCurrent() { top = PageStartOf(current); }

  // One item up or down, scrolling by one row at the page edge; true when the
  // page scrolled. Nothing happens at the ends.
  bool Up();
  bool Down(int count);
  // A page up or down: the page and the current item move by the page size;
  // near an end both go to that end.
  void PageUp();
  void PageDown(int count);
  // Current on the first or last item of the page shown.
  void ToPageTop() { current = top; }
  void ToPageBottom(int count) { current = PageBottom(count); }
  // Current on the first item (page 0), or on the last with its page start on top.
  void ToFirst() { current = top = 0; }
  void ToLast(int count);
  // Round the list, for menus and page turners: from the first item up goes
  // to the last, from the last down to the first.
  void UpWrapping(int count);
  void DownWrapping(int count);

  // The mouse on a list whose page starts on screen row firstRow: a click on
  // a row that holds an item makes that item current (false elsewhere); the
  // wheel moves three items, scrolling as the arrow keys do.
  bool ClickRow(int row, int firstRow, int count);
  // A new page size (the terminal was resized); the current item stays on
  // the page.
  void SetPageSize(int rows);
  void Wheel(bool down, int count);
};

// Items the wheel moves per notch.
inline constexpr int kWheelStep = 3;
