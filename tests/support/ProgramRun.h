#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One run of the built bikerace program: its exit status (-1 when a signal ended it) and what it
// printed on standard output and error together.
struct ProgramRun {
  int exitStatus = -1;
  std::string output;

  // Runs build/app/bikerace with `arguments`, in `workingFolder`, and waits for it.
  static ProgramRun Start(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder);
  static std::filesystem::path ProgramPath();
};
