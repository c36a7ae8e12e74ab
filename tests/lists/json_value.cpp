/*
 * Parses a JSON text by recursive descent into a tree of JsonValue. One position moves forward
 * through the text: Value looks at the next character and hands over to the method for that kind,
 * and Array and Object call Value again for what they hold. A false from any of them passes
 * straight up, and ParseJson then gives nothing instead of a partial tree.
 */
#include "tests/lists/json_value.h"

#include <cstdlib>

namespace {

class Reader {
 public:
  explicit Reader(std::string_view t) : t_(t) {}

  // Only blanks may follow the value: in "1 2" the position stops at the 2, short of the end, and
  // the text is refused.
  bool Document(JsonValue& v) {
    if (!Value(v)) return false;
    Space();
    return i_ == t_.size();
  }

 private:
  void Space() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  // Moves on only when the whole word matches. At the end of the text substr gives an empty view,
  // so the comparison simply fails.
  bool Eat(std::string_view word) {
    if (t_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool Value(JsonValue& v) {
    Space();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '{') return Object(v);
    if (c == '[') return Array(v);
    if (c == '"') {
      v.kind = JsonValue::Kind::String;
      return String(v.text);
    }
    if (Eat("true")) return v.kind = JsonValue::Kind::Bool, v.boolean = true, true;
    if (Eat("false")) return v.kind = JsonValue::Kind::Bool, true;
    // Nothing is set, since each caller passes a fresh value whose kind is already Null; "false"
    // relies on the same for boolean.
    if (Eat("null")) return true;
    return Number(v);
  }
  bool Number(JsonValue& v) {
    const size_t start = i_;
    if (i_ < t_.size() && t_[i_] == '-') ++i_;
    const size_t digits = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    // Refuses a lone "-", any character that starts no value, and leading zeros: "0" passes, "07"
    // does not.
    if (i_ == digits || (t_[digits] == '0' && i_ - digits > 1)) return false;
    v.kind = JsonValue::Kind::Number;
    // strtod needs a terminated string, which a view into the text is not, hence the copy.
    v.number = std::strtod(std::string(t_.substr(start, i_ - start)).c_str(), nullptr);
    return true;
  }
  // Must be called with the position on the opening quote, which it skips unchecked; on success it
  // stops just after the closing one.
  bool String(std::string& out) {
    ++i_;
    while (i_ < t_.size()) {
      const auto c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        if (++i_ >= t_.size()) return false;
        const char e = t_[i_++];
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            if (i_ + 4 > t_.size()) return false;
            const unsigned cp = static_cast<unsigned>(
                std::strtoul(std::string(t_.substr(i_, 4)).c_str(), nullptr, 16));
            i_ += 4;
            if (cp >= 0x80) return false;  // enough for these tests
            out += static_cast<char>(cp);
            break;
          }
          default: return false;
        }
        continue;
      }
      // One UTF-8 sequence, checked.
      const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      // A first byte of 0xE2 asks for three bytes. This check keeps the loop below from reading
      // past the end when fewer are left.
      if (len == 0 || i_ + static_cast<size_t>(len) > t_.size()) return false;
      for (int k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(t_[i_ + static_cast<size_t>(k)]) >> 6) != 2) return false;
      out.append(t_.substr(i_, static_cast<size_t>(len)));
      i_ += static_cast<size_t>(len);
    }
    return false;
  }
  bool Array(JsonValue& v) {
    v.kind = JsonValue::Kind::Array;
    ++i_;
    Space();
    if (Eat("]")) return true;
    for (;;) {
      // After a comma a value must follow, so "[1,]" fails: Value finds no digit at the "]".
      v.items.emplace_back();
      if (!Value(v.items.back())) return false;
      Space();
      if (Eat("]")) return true;
      if (!Eat(",")) return false;
    }
  }
  bool Object(JsonValue& v) {
    v.kind = JsonValue::Kind::Object;
    ++i_;
    Space();
    if (Eat("}")) return true;
    for (;;) {
      Space();
      std::string key;
      if (i_ >= t_.size() || t_[i_] != '"' || !String(key)) return false;
      Space();
      if (!Eat(":")) return false;
      // The count must come first, because members[key] creates the entry. A repeated key makes
      // the whole text invalid.
      if (v.members.count(key) || !Value(v.members[key])) return false;
      Space();
      if (Eat("}")) return true;
      if (!Eat(",")) return false;
    }
  }

  std::string_view t_;
  // Never passes t_.size(); beyond it substr would throw.
  size_t i_ = 0;
};

}  // namespace

// An absent key gives one shared Null and adds nothing, so lookups can be chained through keys
// that are not there.
const JsonValue& JsonValue::operator[](const std::string& key) const {
  static const JsonValue kNull;
  const auto it = members.find(key);
  return it == members.end() ? kNull : it->second;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
  JsonValue v;
  if (!Reader(text).Document(v)) return std::nullopt;
  return v;
}
