/*
 * Turns the bytes of description and bad-line files into cleaned lines, and breaks lines to the
 * DIZ width. Both parsers start from DosLines, which splits and cuts; the width step works on
 * finished lines and needs neither.
 */
#include "common/desc_text.h"

#include "common/textutil.h"
#include "platform/dosfs.h"

namespace {

// Lines of DOS text with no CR left inside them, cut to max.
std::vector<std::string> DosLines(std::string_view bytes, size_t maxLines, size_t maxLine) {
  std::vector<std::string> lines = plat::SplitDosText(bytes, bytes.size());
  if (lines.size() > maxLines) lines.resize(maxLines);
  for (std::string& l : lines) {
    // Done before the cut, so stray CRs do not use up the length.
    std::erase(l, '\r');
    if (l.size() > maxLine) l.resize(maxLine);
  }
  return lines;
}

}  // namespace

std::vector<std::string> ParseBadLines(std::string_view bytes) {
  std::vector<std::string> bad;
  for (std::string& l : DosLines(bytes, SIZE_MAX, kMaxString))
    if (l.size() >= kMinBadLineLength) bad.push_back(std::move(l));
  return bad;
}

std::vector<std::string> DescriptionFromDiz(std::string_view bytes, const std::vector<std::string>& badLines,
                                            bool translateHigh, const Settings& settings) {
  // The line limit applies first, so lines removed below are not replaced by later ones.
  std::vector<std::string> lines = DosLines(bytes, kMaxDizLines, kMaxDizLineLength);
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  // Matching precedes FilterDescription, so bad texts are compared with the unfiltered line.
  for (const std::string& bad : badLines)
    std::erase_if(lines, [&](const std::string& l) { return l.find(bad) != std::string::npos; });
  for (std::string& l : lines) l = FilterDescription(l, translateHigh, settings);
  return lines;
}

std::vector<std::string> FormatToDizWidth(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (out.size() < kMaxFormattedLines) {
      if (rest.size() <= kDizLineWidth) {
        out.emplace_back(rest);
        break;
      }
      // The last space among characters 2 to 45.
      size_t space = rest.substr(1, kDizLineWidth - 1).rfind(' ');
      // The search began at index 1: a space at index 20 is found as 19, and the cut of 21 keeps
      // it.
      size_t cut = space == std::string_view::npos ? kDizLineWidth : space + 2;
      out.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut);
    }
    if (out.size() >= kMaxFormattedLines) break;
  }
  return out;
}
