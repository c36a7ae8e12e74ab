/*
 * Converts in the current directory; RunCfgmigr's result becomes the exit code.
 */
#include <iostream>

#include "cfgmigr/cfgmigr.h"

int main() { return RunCfgmigr("", std::cin, std::cout); }
