/*
 * Turns entries into one-line text so that a test can compare a whole list with a single string.
 * The list form calls the entry form and joins the results without a trailing newline.
 */
#include "tests/filesbbs/fb_util.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

std::string Show(const FileEntry& e) {
  std::string s;
  if (e.IsText()) {
    s = "TEXT ";
  } else {
    s = e.name + "." + e.extension + " c=" + std::to_string(e.downloadCounter) +
        " s=" + std::to_string(e.size) + " d=" + std::to_string(e.day) + "/" + std::to_string(e.month) + "/" +
        std::to_string(e.year) + " f=" + std::to_string(e.flags) + " ";
  }
  for (const std::string& l : e.lines) s += "<" + l + ">";
  return s;
}

std::string Show(const EntryList& list) {
  std::string s;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) s += "\n";
    s += Show(list[i]);
  }
  return s;
}
