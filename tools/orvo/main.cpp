/*
 * Hands the arguments after the program name to RunHost, whose result becomes the exit code.
 */
#include <iostream>

#include "orvo/Host.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return orvo::host::RunHost(args, std::cout, std::cerr);
}
