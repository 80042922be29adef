// soundc: synthesizes the game's music and effects into WAV files, one per sound
// ("soundc OUT_DIR" writes OUT_DIR/<Name>.wav for every sound; "soundc --list" names them).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "SoundBank.h"

int main(int argc, char** argv) {
  CLI::App app{"Synthesizes the game's sounds into WAV files"};
  std::string outDir;
  bool list = false;
  app.add_flag("--list", list, "print the sound names and stop");
  app.add_option("out-dir", outDir, "folder that receives <Name>.wav for every sound");
  CLI11_PARSE(app, argc, argv);

  if (list) {
    for (const auto& name : SoundBank::Names()) std::cout << name << '\n';
    return 0;
  }
  if (outDir.empty()) {
    std::cerr << "soundc: an output folder is needed\n";
    return 2;
  }
  try {
    std::filesystem::create_directories(outDir);
    for (const auto& name : SoundBank::Names()) {
      const auto bytes = SoundBank::Make(name).ToWav();
      // Written aside and renamed, so an interrupted build never leaves a torn file behind.
      const std::filesystem::path target = std::filesystem::path(outDir) / (name + ".wav");
      const std::filesystem::path temporary = target.string() + ".tmp";
      {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
          std::cerr << "soundc: cannot write " << temporary << '\n';
          return 1;
        }
      }
      std::filesystem::rename(temporary, target);
    }
  } catch (const std::exception& e) {
    std::cerr << "soundc: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
