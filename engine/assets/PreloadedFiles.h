#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class JsonDocument;

// Resource files read, and parsed when they are JSON, once by a process that then forks
// workers: every fork inherits them copy-on-write, so its loads skip the disk and the parser.
// Filled while the process has a single thread, before it forks, and only read afterwards, so
// loads on any thread may consult it without a lock. A preloaded file stands for the file as it
// was when it was preloaded.
class PreloadedFiles {
 public:
  struct File {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::shared_ptr<const JsonDocument> document;  // a .json file that parsed; else loaders parse the bytes
  };

  // Reads `file` (a path as ResourceRoots::Resolve gives it) and parses it when it is .json;
  // false, nothing stored and the reason in `error` when it cannot be read.
  static bool Add(const std::string& file, std::string& error);
  // nullptr when `file` was never preloaded.
  static const File* Find(const std::string& file);
  // The file's bytes: the preloaded ones, else read from the disk now; nullptr when it cannot be read.
  static std::shared_ptr<const std::vector<std::uint8_t>> Bytes(const std::string& file);
  // The preloaded, parsed document of a .json file; nullptr when there is none.
  static std::shared_ptr<const JsonDocument> Document(const std::string& file);
  static std::size_t Count();
  static void Clear();

  // From now on, note every file a loader resolves: a process that runs the work once can tell
  // its parent what to preload for the next ones.
  static void StartRecording();
  // Called by the loaders with each file they are about to read; cheap when nobody records.
  static void Note(const std::string& file);
  // The files noted since StartRecording, each once, in the order they were first noted.
  static std::vector<std::string> Recorded();
};

}  // namespace engine
