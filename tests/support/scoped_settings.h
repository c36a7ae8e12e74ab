// The program's settings for one test: fresh defaults while the object lives,
// and the settings from before put back when it goes. A fixture holds one, so
// no test starts from what an earlier one left in g_settings and none has to
// reset it by hand.
#pragma once

#include "common/settings.h"

class ScopedSettings {
 public:
  ScopedSettings() : saved_(g_settings) { g_settings = Settings{}; }
  ~ScopedSettings() { g_settings = saved_; }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;

  Settings& operator*() const { return g_settings; }
  Settings* operator->() const { return &g_settings; }

 private:
  Settings saved_;
};
