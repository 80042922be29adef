/*
 * Runs the built program as a child process and collects its exit status and printed text. The
 * child writes to files in the working folder, so it cannot block on a full pipe while the parent
 * waits for it to end. Both public starters share Run and differ only in whether standard error
 * gets its own file.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

std::filesystem::path ProgramRun::ProgramPath() {
  return std::filesystem::path(BIKERACE_BINARY_DIR) / "app" / "bikerace";
}

namespace {

std::string ReadAndRemove(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  in.close();
  std::filesystem::remove(file);
  return text;
}

ProgramRun Run(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder, bool apart) {
  const std::filesystem::path program = ProgramRun::ProgramPath();
  const std::filesystem::path outputFile = workingFolder / ".program-output";
  const std::filesystem::path errorFile = workingFolder / ".program-errors";
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must stay unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // When not apart, both streams share one descriptor and its file offset, so their text
    // interleaves instead of overwriting.
    const int err = apart ? ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : out;
    // _exit skips the exit handlers and stream buffers copied from the test process.
    if (out < 0 || err < 0 || ::chdir(workingFolder.c_str()) != 0) ::_exit(127);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  // A failed fork or wait returns the defaults: status -1 and empty texts.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = ReadAndRemove(outputFile);
  if (apart) run.errors = ReadAndRemove(errorFile);
  return run;
}

}  // namespace

ProgramRun ProgramRun::Start(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
  return Run(arguments, workingFolder, false);
}

ProgramRun ProgramRun::StartApart(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
  return Run(arguments, workingFolder, true);
}
