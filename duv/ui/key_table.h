// The key table of a screen: each row binds one key to an action on the
// screen's state. Letters match in either case.
#pragma once

#include <cstddef>

#include "platform/ascii.h"
#include "platform/console.h"

template <typename State>
struct KeyBinding {
  plat::Key key;  // a letter in upper case
  void (*action)(State&);
};

// Runs the action bound to key; false when the table has none for it.
template <typename State, size_t N>
bool DispatchKey(const KeyBinding<State> (&table)[N], State& state, plat::Key key) {
  key.ch = plat::AsciiUpper(key.ch);
  for (const KeyBinding<State>& row : table) {
    if (row.key != key) continue;
    row.action(state);
    return true;
  }
  return false;
}
