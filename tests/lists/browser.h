// Headless Chromium for the tests of the HTML pages: the DOM a page builds,
// after its scripts ran.
#pragma once

#include <optional>
#include <string>

// chromium-headless-shell or chromium on PATH; nullopt when neither is there.
std::optional<std::string> FindBrowser();

// The DOM of url after loading it (and waiting for its scripts when
// waitForScripts is set, with file:// pages allowed to read their
// neighbours); nullopt when the browser failed. profileDir holds the
// browser's own files.
std::optional<std::string> DumpDom(const std::string& browser, const std::string& url,
                                   const std::string& profileDir, bool waitForScripts = false);

// How often what occurs in text.
size_t Occurrences(const std::string& text, const std::string& what);
