#include "duv/ui/list_cursor.h"

#include <algorithm>

#include "platform/console.h"

namespace {

int LastIndex(int count) { return std::max(count - 1, 0); }

}  // namespace

int ListCursor::PageStartOf(int index) const {
  const int size = std::max(pageSize, 1);
  return std::max(index, 0) / size * size;
}

int ListCursor::PageBottom(int count) const { return std::min(top + pageSize - 1, LastIndex(count)); }

void ListCursor::JumpTo(int index, int count) {
  current = std::clamp(index, 0, LastIndex(count));
  PageToCurrent();
}

void ListCursor::Clamp(int count) {
  if (current > count - 1) current = LastIndex(count);
}

bool ListCursor::Up() {
  if (current <= 0) return false;
  --current;
  if (current >= top) return false;
  top = current;
  return true;
}

bool ListCursor::Down(int count) {
  if (current >= count - 1) return false;
  ++current;
  if (current - top < pageSize) return false;
  ++top;
  return true;
}

void ListCursor::PageUp() {
  if (current > pageSize - 1) {
    top = std::max(top - pageSize, 0);
    current -= pageSize;
  } else {
    top = current = 0;
  }
}

void ListCursor::PageDown(int count) {
  const int last = LastIndex(count);
  if (current + pageSize < count) {
    top += pageSize;
    current = std::min(current + pageSize, last);
  } else {
    current = last;
    top = std::max(current - (pageSize - 1), 0);
  }
}

void ListCursor::ToLast(int count) {
  current = LastIndex(count);
  PageToCurrent();
}

void ListCursor::UpWrapping(int count) { current = current <= 0 ? LastIndex(count) : current - 1; }

void ListCursor::DownWrapping(int count) { current = current >= count - 1 ? 0 : current + 1; }

bool ListCursor::ClickRow(int row, int firstRow, int count) {
  const int index = top + row - firstRow;
  if (row < firstRow || row >= firstRow + pageSize || index >= count) return false;
  current = index;
  return true;
}

void ListCursor::Wheel(bool down, int count) {
  for (int i = 0; i < kWheelStep; ++i) down ? static_cast<void>(Down(count)) : static_cast<void>(Up());
}

void ListCursor::SetPageSize(int rows) {
  pageSize = std::max(rows, 1);
  if (current >= top + pageSize) top = current - pageSize + 1;
  if (current < top) top = current;
}

int ListRows() { return plat::Rows() - 4; }
