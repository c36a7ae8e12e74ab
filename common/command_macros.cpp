/*
 * Turns a configured command line with "~" macros into a line for the shell and the variables it
 * refers to. ExpandCommandLine walks the raw text once and passes each piece to a LineBuilder,
 * whose Literal tracks the shell's quoting so that Reference can choose a form that fits. Both
 * share that state, so pieces must arrive in output order. The line is stored last, so a refusal
 * leaves it empty.
 */
#include "common/command_macros.h"

namespace {

// ~i is not among these, because its text goes through Literal and not through a variable.
bool IsValueMacro(char c) { return c == 'p' || c == 'f' || c == 'e'; }

// Builds the shell line, following the quoting of what has been written so
// far as the shell will read it.
class LineBuilder {
 public:
  // A character of the sysop's text (the raw line or ~i's input).
  void Literal(char c) {
    out_.push_back(c);
    plainLength_ += 1;
    lastWasDot_ = false;
    // A character after a backslash has no quoting effect, so it must not reach the switch below.
    if (escaped_) {
      escaped_ = false;
      wordStart_ = false;
      return;
    }
    switch (quote_) {
      case Quote::None:
        if (c == '\\') escaped_ = true;
        else if (c == '\'') quote_ = Quote::Single;
        else if (c == '"') quote_ = Quote::Double;
        if (c == '\'' || c == '"') return;  // a quoted word still starts here
        wordStart_ = c == ' ' || c == '\t' || c == '\n' || c == ';' || c == '&' || c == '|' || c == '(' ||
                     c == ')' || c == '<' || c == '>';
        lastWasDot_ = c == '.';
        return;
      case Quote::Single:
        if (c == '\'') quote_ = Quote::None;
        else wordStart_ = false;
        lastWasDot_ = c == '.';
        return;
      case Quote::Double:
        if (c == '\\') escaped_ = true;
        else if (c == '"') quote_ = Quote::None;
        else wordStart_ = false;
        lastWasDot_ = c == '.';
        return;
    }
  }

  // The reference to a variable in place of a value; false when it cannot be
  // placed safely (refusal set).
  bool Reference(const char* var, const std::string& value, ExpandedCommand& result) {
    // All refusals come before anything is appended. An environment string ends at its first NUL,
    // so the value would arrive cut short.
    if (value.find('\0') != std::string::npos) return Refuse(MacroRefusal::NulInValue, value, result);
    // The backslash would escape the quote or "$" that opens the reference.
    if (escaped_) return Refuse(MacroRefusal::Unplaceable, value, result);
    // Quotes do not hide an option: in list "~f" the opening quote leaves wordStart_ set, so the
    // name "-x" is refused there too.
    if (wordStart_ && !value.empty() && value[0] == '-')
      return Refuse(MacroRefusal::DashFirst, value, result);
    // Nothing stands where DOS would have written nothing.
    if (value.empty()) return true;
    const std::string ref = std::string("${") + var + "}";
    switch (quote_) {
      case Quote::None: out_ += "\"" + ref + "\""; break;
      case Quote::Double: out_ += ref; break;
      // Closes the single quotes, adds a double-quoted reference and opens them again, so quote_
      // remains Single.
      case Quote::Single: out_ += "'\"" + ref + "\"'"; break;
    }
    // Counts the value, not the reference: README adds 6, though "${DUV_NAME}" with its quotes
    // takes 13.
    plainLength_ += value.size();
    wordStart_ = false;
    lastWasDot_ = false;
    return true;
  }

  // Drops a "." just written (before an empty extension).
  void DropDot() {
    if (!lastWasDot_) return;
    out_.pop_back();
    --plainLength_;
    lastWasDot_ = false;
  }

  bool Escaped() const { return escaped_; }
  size_t PlainLength() const { return plainLength_; }
  std::string Take() { return std::move(out_); }

 private:
  enum class Quote { None, Single, Double };
  static bool Refuse(MacroRefusal why, const std::string& value, ExpandedCommand& result) {
    result.refusal = why;
    result.refusedValue = value;
    return false;
  }

  std::string out_;
  size_t plainLength_ = 0;
  Quote quote_ = Quote::None;
  bool escaped_ = false;
  bool wordStart_ = true;
  bool lastWasDot_ = false;
};

}  // namespace

ExpandedCommand ExpandCommandLine(std::string_view raw, const CommandMacroValues& values,
                                  const AskParameter& askParameter) {
  ExpandedCommand result;
  result.pause = raw.find("~*") != std::string_view::npos;
  result.rescan = raw.find("~!") != std::string_view::npos;
  result.env = {{kMacroPathVar, values.path}, {kMacroNameVar, values.name}, {kMacroExtVar, values.ext}};

  LineBuilder b;
  char lastMacro = 0;  // the macro just expanded, 0 after anything else
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\') {
      const bool beforeValue = i + 2 < raw.size() && raw[i + 1] == '~' && IsValueMacro(raw[i + 2]);
      // lastMacro is set only directly after a value macro, so a backslash further on stays as it
      // is.
      if (lastMacro == 'p' || beforeValue) {
        b.Literal('/');
        lastMacro = 0;
        continue;
      }
    }
    if (c != '~' || i + 1 == raw.size()) {
      b.Literal(c);
      lastMacro = 0;
      continue;
    }
    const char m = raw[++i];
    lastMacro = 0;
    switch (m) {
      case '~': b.Literal('~'); break;
      case '*':
      case '!': break;
      case 'i': {
        std::optional<std::string> typed = askParameter ? askParameter() : std::nullopt;
        // Typed quotes and backslashes change the state like raw text, but a typed "~" is not
        // expanded.
        if (typed)
          for (char t : *typed) b.Literal(t);
        break;
      }
      case 'p':
      case 'f':
      case 'e': {
        const char* var = m == 'p' ? kMacroPathVar : m == 'f' ? kMacroNameVar : kMacroExtVar;
        const std::string& value = m == 'p' ? values.path : m == 'f' ? values.name : values.ext;
        if (m == 'e' && value.empty()) b.DropDot();
        if (!b.Reference(var, value, result)) return result;
        lastMacro = m;
        break;
      }
      default:
        b.Literal('~');
        b.Literal(m);
        break;
    }
  }
  // Exactly 255 characters still pass.
  if (b.PlainLength() > kMaxCommandLine) {
    result.refusal = MacroRefusal::TooLong;
    return result;
  }
  result.line = b.Take();
  return result;
}
