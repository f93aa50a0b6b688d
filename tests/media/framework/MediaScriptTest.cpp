// Sound from a game's scripts, heard as a player would: the game runs through the host program
// with its audio captured, and the capture is measured.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "media/AudioMeasure.h"
#include "script/LuaSuite.h"
#include "support/ContentFixtures.h"

namespace orvo::test {
namespace {

TEST(MediaScript, SoundAndMusicFromScriptsAreHeard) {
  SuiteGame game("Media");
  constexpr int kRate = 48000;
  game.Folder().Write("Assets/StreamingAssets/sfx/beep.wav",
                      MakeToneWave(1, kRate, kRate / 2, 440, 0.8));
  game.Folder().Write("Assets/StreamingAssets/bgm/theme.ogg",
                      MakeToneOgg(2, kRate, kRate * 3 / 10, 330, 0.5));
  const std::string video =
      (game.Folder().Path() / "Assets/StreamingAssets/videos/clip.mp4").string();
  std::filesystem::create_directories(std::filesystem::path(video).parent_path());
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i color=c=blue:s=32x32:r=10:d=2 -c:v mpeg4 "
                         "-pix_fmt yuv420p " +
                         video)
                            .c_str()),
            0);
  const std::string capture = (game.Folder().Path() / "heard.wav").string();
  const HostResult result =
      game.RunWith("--loose --fixed-dt 0.1 --frames 100 --audio-capture " + capture);
  ExpectPassed(result);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(result.output, m, std::regex(R"(beep starts at ([0-9.]+))")))
      << result.output;
  const double start = std::stod(m[1]);
  const Heard h = ReadCapture(capture);
  EXPECT_EQ(Rms(h.left, 0, h.At(start)), 0);
  const size_t from = h.At(start + 0.05), to = h.At(start + 0.45);
  EXPECT_NEAR(ToneFrequency(h.left, from, to, kRate), 440, 2);
  EXPECT_NEAR(Rms(h.left, from, to), SineRms(0.8 * 0.5), 0.01);
  // Then the music, three times round its 0.3 s.
  const size_t music = h.At(start + 0.75);
  EXPECT_NEAR(ToneFrequency(h.left, music, music + kRate, kRate), 330, 2);
}

}  // namespace
}  // namespace orvo::test
