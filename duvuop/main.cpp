#include <iostream>
#include <string>
#include <vector>

#include "duvuop/cli.h"

// Drops the program name and returns RunDuvuop's result as exit code.
int main(int argc, char** argv) {
  return uop::RunDuvuop(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
