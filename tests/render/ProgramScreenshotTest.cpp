#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/image/Texture.h"

namespace {

namespace fs = std::filesystem;

// The bikerace program itself, run headless with screenshots: it draws through SDL's offscreen
// driver and writes the PNGs it was asked for.
class ProgramScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program = fs::path(BIKERACE_BINARY_DIR) / "app" / "bikerace";
    ASSERT_TRUE(fs::exists(m_program)) << "build the bikerace program before the tests: " << m_program;
    m_dir = fs::temp_directory_path() /
            ("bikerace-program-shots-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  int Run(const std::string& arguments) {
    // In sanitizer builds the program checks its own leaks at exit, past the GL driver's.
    const std::string command = m_program.string() + " --headless --log-level error --prefs-dir " +
                                (m_dir / "prefs").string() + " " + arguments + " > " + (m_dir / "out.txt").string() +
                                " 2>&1";
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A failure says why: the program's own lines, or the sanitizer's report.
    if (code != 0) {
      std::ifstream out(m_dir / "out.txt");
      std::cout << "bikerace " << arguments << " exited " << code << ":\n" << out.rdbuf() << std::flush;
    }
    return code;
  }
  engine::Texture Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = engine::Texture::Decode(bytes, 64u << 20, &error);
    EXPECT_TRUE(image) << file << ": " << error;
    return image ? *image : engine::Texture();
  }

  fs::path m_program;
  fs::path m_dir;
};

TEST_F(ProgramScreenshotTest, HeadlessRunWritesTheLastFrameAtTheWindowSize) {
  ASSERT_EQ(Run("--scene EngineDemo --frames 5 --window 360x640 --screenshot " + (m_dir / "shot.png").string()), 0);
  const engine::Texture shot = Load(m_dir / "shot.png");
  ASSERT_EQ(shot.Width(), 360);
  ASSERT_EQ(shot.Height(), 640);
  // The demo's sky at the top, its floor below: drawn, not an empty buffer.
  const std::uint32_t sky = shot.PixelRgba(5, 5);
  const std::uint32_t floor = shot.PixelRgba(180, 600);
  EXPECT_NE(sky, floor);
  EXPECT_GT((sky >> 8) & 255, 200u);  // blue
}

TEST_F(ProgramScreenshotTest, SequenceWritesEveryNthFrame) {
  ASSERT_EQ(Run("--scene EngineDemo --frames 7 --screenshot-every 3 " + (m_dir / "seq").string()), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_dir / "seq")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame-000003.png", "frame-000006.png"}));
}

// A damaged font in the resource folder is one error line; the program draws its texts with the
// system's DejaVu Sans instead, so the picture is the one it makes without the damaged file.
TEST_F(ProgramScreenshotTest, ADamagedFontIsReportedAndTheTextsAreDrawnWithTheSystemFont) {
  fs::create_directories(m_dir / "res" / "Fonts");
  {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(font.size(), 100000u);
    std::ofstream(m_dir / "res" / "Fonts" / "DejaVuSans.ttf", std::ios::binary) << font.substr(0, font.size() / 2);
  }
  // By frame 120 the login screen shows its title, label, name and button texts.
  const std::string shot = " --seed 7 --frames 120 --window 360x640 --screenshot ";
  ASSERT_EQ(Run(shot + (m_dir / "plain.png").string()), 0);
  ASSERT_EQ(Run("--resources " + (m_dir / "res").string() + shot + (m_dir / "damaged.png").string()), 0);
  std::ifstream out(m_dir / "out.txt");
  const std::string printed((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
  EXPECT_NE(printed.find("Fonts/DejaVuSans.ttf is not a usable font"), std::string::npos) << printed;
  const engine::Texture plain = Load(m_dir / "plain.png");
  const engine::Texture damaged = Load(m_dir / "damaged.png");
  ASSERT_EQ(damaged.Width(), 360);
  EXPECT_EQ(damaged.Pixels(), plain.Pixels());
  int titleInk = 0;  // the title across the upper part, in the orange accent
  for (int y = 100; y < 180; ++y)
    for (int x = 0; x < 360; ++x) {
      const std::uint32_t p = damaged.PixelRgba(x, y);
      const std::uint32_t g = (p >> 16) & 255, b = (p >> 8) & 255;
      titleInk += (p >> 24) > 200 && g > 100 && g < 180 && b < 80;
    }
  EXPECT_GT(titleInk, 200);
}

// The behaviour graph's label is the immediate-mode GUI's, drawn over the 3D view at the top-left
// corner in white; the sky beside it stays sky.
TEST_F(ProgramScreenshotTest, TheImmediateModeLabelIsDrawnAtTheTopLeft) {
  ASSERT_EQ(Run("--scene BehaviourDemo --frames 5 --screenshot " + (m_dir / "shot.png").string()), 0);
  const engine::Texture shot = Load(m_dir / "shot.png");
  ASSERT_EQ(shot.Width(), 720);
  auto whitePixels = [&](int fromX, int toX) {
    int count = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = fromX; x < toX; ++x) {
        const std::uint32_t p = shot.PixelRgba(x, y);
        count += (p >> 24) > 230 && ((p >> 16) & 255) > 230 && ((p >> 8) & 255) > 230;
      }
    return count;
  };
  EXPECT_GT(whitePixels(0, 320), 200) << "the label of the start node, 30 pixels high";
  EXPECT_EQ(whitePixels(400, 720), 0);
}

TEST_F(ProgramScreenshotTest, BadWindowSizesAndCountsAreRefused) {
  for (const char* arguments : {"--window 720", "--window 0x100", "--window 10x10x10", "--screenshot-every 0 dir",
                                "--screenshot-every x dir"}) {
    SCOPED_TRACE(arguments);
    EXPECT_NE(Run(std::string("--frames 1 ") + arguments), 0);
  }
}

}  // namespace
