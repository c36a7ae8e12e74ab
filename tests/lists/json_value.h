// A strict JSON reader for the tests of files.json: a value tree, or nothing
// when the text is not valid JSON (or not valid UTF-8).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's UTF-8
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  const JsonValue& operator[](const std::string& key) const;  // Null when absent
};

std::optional<JsonValue> ParseJson(std::string_view text);
