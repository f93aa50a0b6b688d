#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "support/TestPlayer.h"
#include "ui/FrameImage.h"
#include "ui/WidgetFixture.h"

namespace {

using engine::GameObject;
using Orvo::FrameImage;

// Three frames of 0.25 s on frames of 0.125 s of game time: a frame shows for two frames.
struct Player {
  orvo::test::TestPlayer player{0.125};
  engine::ConsoleCapture console;
  std::vector<engine::Sprite*> sprites = {orvo::test::SolidSprite(0xFF0000FF),
                                          orvo::test::SolidSprite(0x00FF00FF),
                                          orvo::test::SolidSprite(0x0000FFFF)};
  GameObject* object = GameObject::Create("Coin", GameObject::TransformKind::Rect);
  engine::Image* image = object->AddComponent<engine::Image>();
  FrameImage* frames = nullptr;

  explicit Player(bool autoPlay = false, bool withFrames = true) {
    frames = orvo::test::Authored<FrameImage>(object, [&](FrameImage& f) {
      f.interval = 0.25f;
      f.autoPlay = autoPlay;
      if (!withFrames) return;
      for (engine::Sprite* s : sprites)
        f.frames.emplace_back(s);
    });
  }
  // The index of the frame shown, -1 for none of them.
  int Shown() const {
    for (size_t i = 0; i < sprites.size(); ++i)
      if (image->sprite() == sprites[i]) return static_cast<int>(i);
    return -1;
  }
  // The frame shown after each of `count` frames.
  std::vector<int> Run(int count) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i) {
      player.Frames(1);
      shown.push_back(Shown());
    }
    return shown;
  }
  int Starts() const {
    int n = 0;
    for (const std::string& line : console.Messages())
      n += line.rfind("PlayAni Start ", 0) == 0;
    return n;
  }
};

TEST(FrameImageTest, FramesLoopAtTheInterval) {
  Player p;
  EXPECT_EQ(p.frames->image.Get(), p.image);  // found on its object
  EXPECT_FALSE(p.frames->isPlaying);
  p.frames->StartAni();
  EXPECT_TRUE(p.frames->isPlaying);
  EXPECT_EQ(p.Shown(), 0);
  EXPECT_EQ(p.Run(7), (std::vector<int>{0, 1, 1, 2, 2, 0, 0}));
  EXPECT_EQ(p.console.Messages(), std::vector<std::string>{"PlayAni Start 3"});
}

TEST(FrameImageTest, StartingAgainRestartsTheOneSequence) {
  Player p;
  p.frames->StartAni();
  p.Run(4);
  EXPECT_EQ(p.Shown(), 2);
  p.frames->StartAni();
  EXPECT_EQ(p.Shown(), 0);
  // One sequence: each frame still shows for two frames.
  EXPECT_EQ(p.Run(4), (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(p.Starts(), 2);
}

TEST(FrameImageTest, StopDeactivatesAndAutoPlayStartsOnEnable) {
  Player p(/*autoPlay=*/true);
  EXPECT_TRUE(p.frames->isPlaying);  // started when enabled
  EXPECT_EQ(p.Starts(), 1);
  p.Run(2);
  p.frames->StopAni();
  EXPECT_FALSE(p.frames->isPlaying);
  EXPECT_FALSE(p.object->ActiveSelf());
  const int stoppedAt = p.Shown();
  p.Run(4);
  EXPECT_EQ(p.Shown(), stoppedAt);
  // StartAni shows the object again; its own activation starts no second sequence.
  p.frames->StartAni();
  EXPECT_TRUE(p.object->ActiveSelf());
  EXPECT_EQ(p.Starts(), 2);
  EXPECT_EQ(p.Run(2), (std::vector<int>{0, 1}));
}

TEST(FrameImageTest, AnEmptyListEndsAtOnce) {
  Player p(false, /*withFrames=*/false);
  p.frames->StartAni();
  EXPECT_FALSE(p.frames->isPlaying);
  EXPECT_EQ(p.console.Messages(),
            (std::vector<std::string>{"PlayAni Start 0", "PlayAni Finish 0"}));
}

}  // namespace
