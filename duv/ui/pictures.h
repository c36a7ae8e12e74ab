// The pictures of the title screens: the start-up logo written as console
// lines, the backgrounds of the main menu and of the list chooser, and the
// banner left on the screen when the program ends.
#pragma once

#include "platform/console.h"

// Empty line, six logo lines indented by 24 columns (the fifth ends in
// "Loading..."), empty line; written as console lines before anything loads.
void WriteStartupLogo();

// 80 x 25 cell images, copied straight to the screen.
const plat::ScreenImage& MenuBackground();
const plat::ScreenImage& ChooserBackground();

// Menu background plus the version digits and the year on row 5.
void DrawMenuBackground();
// Chooser background plus the kind of list ("AllFiles", ...) at column 31 of row 5.
void DrawChooserBackground(const char* kindName);
// Clears the screen, draws the six-line banner, cursor to column 1 of row 8.
void DrawExitBanner();
