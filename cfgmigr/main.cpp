/*
 * Passes the arguments after the program name, the current directory and the standard streams to
 * CfgmigrMain.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cfgmigr/cfgmigr.h"

int main(int argc, char** argv) {
  return CfgmigrMain(std::vector<std::string>(argv + 1, argv + argc), "", std::cin, std::cout, std::cerr);
}
