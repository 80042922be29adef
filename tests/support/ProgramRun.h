#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One run of the built bikerace program: its exit status (-1 when a signal ended it) and what it
// printed on standard output and error together, or apart.
struct ProgramRun {
  int exitStatus = -1;
  std::string output;
  std::string errors;  // standard error (the log) when run with StartApart; empty otherwise

  // Runs build/app/bikerace with `arguments`, in `workingFolder`, and waits for it.
  static ProgramRun Start(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder);
  // The same with standard output in `output` and standard error in `errors`.
  static ProgramRun StartApart(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder);
  static std::filesystem::path ProgramPath();
};
