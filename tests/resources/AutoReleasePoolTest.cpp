/*
 * Checks when the pool lets go of the two kinds of holder. A TimeObject carries a bundle and ages
 * with scaled game time, while a RefObject carries an asset and is looked at on frames that are
 * multiples of one hundred. Creating either through Create registers it with the pool, so the
 * tests mostly create a holder, step the player and then look at the pool and the console. Letting
 * a RefObject go does not free its asset, which takes a separate unload of unused assets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/content/Bundle.h"
#include "engine/content/Texture2D.h"
#include "engine/player/Time.h"
#include "resources/AutoReleasePool.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::AutoReleasePool;
using Orvo::RefObject;
using Orvo::TimeObject;

// A quarter second per frame: exact in binary, so forty frames are exactly ten seconds.
constexpr double kStep = 0.25;

// Raises the log level so that the release lines reach the captured console. The level is static
// and shared with other tests, so the destructor puts it back to 0.
class AutoReleasePoolTest : public ::testing::Test {
 protected:
  AutoReleasePoolTest() : player(kStep) { Orvo::Logger::LogLevel = 1; }
  ~AutoReleasePoolTest() override { Orvo::Logger::LogLevel = 0; }

  // The source is empty because the lifetime tests need a bundle with a name, not its content.
  static engine::Bundle* OpenBundle(const std::string& name) {
    return engine::Bundle::Open(name, std::make_unique<engine::MemoryBundleSource>());
  }
  AutoReleasePool& Pool() { return *AutoReleasePool::Instance(); }
  // The target is an absolute frame number, not a number of steps, and nothing happens when it has
  // already been reached.
  void RunUntilFrame(int64_t frame) {
    while (engine::Time::FrameCount() < frame)
      player->Step();
  }
  // Compares line endings, so whatever the logger puts in front of the message does not matter.
  static int Lines(const engine::ConsoleCapture& console, const std::string& text) {
    int n = 0;
    for (const std::string& line : console.Messages())
      n += line.ends_with(text) ? 1 : 0;
    return n;
  }

  // Declared before the console, so it is built first and destroyed last.
  orvo::test::TestPlayer player;
  engine::ConsoleCapture console;
};

TEST_F(AutoReleasePoolTest, BundleLifetimeFollowsScaledGameTime) {
  struct Case {
    const char* what;
    int framesBeforeAction;
    void (*action)(TimeObject&);
    double timeScale;
    int framesAfterAction;  // frames until the release, counted after the action
  };
  // Ten seconds at 0.25 a frame are 40 frames. Restoring after 20 frames gives the full 40 again,
  // and two extra seconds make 12 / 0.25 = 48.
  const Case cases[] = {
      {"untouched: ten seconds", 0, [](TimeObject&) {}, 1, 40},
      {"restored after five seconds", 20, [](TimeObject& t) { t.Restore(); }, 1, 40},
      {"deleted: the next pass", 7, [](TimeObject& t) { t.Delete(); }, 1, 1},
      {"extended by two seconds", 0, [](TimeObject& t) { t.IncreaseSurvivalCount(2); }, 1, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.Clear();
    // The cases share one name. That works because each ends with the bundle closed and its pool
    // entry gone.
    const auto holder = TimeObject::Create(OpenBundle("a.ov"), "a.ov");
    player.Frames(c.framesBeforeAction);
    c.action(*holder);
    engine::Time::SetTimeScale(c.timeScale);
    // Stops one frame short to prove that the release is not early. For the deleted case this is
    // zero frames, which shows that Delete alone leaves the entry until the next pass.
    player.Frames(c.framesAfterAction - 1);
    EXPECT_EQ(Pool().GetTimeObject("a.ov"), holder.get());
    EXPECT_NE(engine::Bundle::Find("a.ov"), nullptr);
    player.Frames(1);
    EXPECT_EQ(Pool().GetTimeObject("a.ov"), nullptr);
    EXPECT_EQ(engine::Bundle::Find("a.ov"), nullptr);
    EXPECT_EQ(Lines(console, "a.ov AB Released"), 1);
  }
}

TEST_F(AutoReleasePoolTest, TimeScaleZeroStopsTheLifetime) {
  const auto holder = TimeObject::Create(OpenBundle("a.ov"), "a.ov");
  engine::Time::SetTimeScale(0);
  // At normal speed 200 frames would be 50 seconds, five whole lifetimes.
  player.Frames(200);
  EXPECT_FLOAT_EQ(holder->ReaminTime(), 10.0f);
  EXPECT_NE(Pool().GetTimeObject("a.ov"), nullptr);
  engine::Time::SetTimeScale(1);
  // The full 40 frames are still needed, as none of the stopped time was charged.
  player.Frames(40);
  EXPECT_EQ(Pool().GetTimeObject("a.ov"), nullptr);
}

TEST_F(AutoReleasePoolTest, SecondHolderUnderOneNameIsRefusedAndNeverReleased) {
  engine::Bundle* bundle = OpenBundle("a.ov");
  const auto first = TimeObject::Create(bundle, "a.ov");
  const auto second = TimeObject::Create(bundle, "a.ov");
  ASSERT_NE(second, nullptr);  // returned although refused
  ASSERT_EQ(console.Errors().size(), 1u);
  EXPECT_EQ(console.Errors()[0], "AutoReleaseDicPool Has This Key a.ov");
  EXPECT_EQ(Pool().GetTimeObject("a.ov"), first.get());
  EXPECT_EQ(Pool().ObjDic().size(), 1u);
  // Long enough to release the first holder. The second was not registered, so no pass reaches it
  // and its time stays at ten seconds.
  player.Frames(40);
  EXPECT_FLOAT_EQ(second->ReaminTime(), 10.0f);  // never aged
}

TEST_F(AutoReleasePoolTest, UnloadingABundleKeepsWhatWasLoadedFromIt) {
  auto source = std::make_unique<engine::MemoryBundleSource>();
  source->Add({"t.png", "Texture2D", "Assets/OVAssets/t.png"},
              orvo::test::MakePng(1, 1, 0x11223344));
  const auto holder = TimeObject::Create(engine::Bundle::Open("t.ov", std::move(source)), "t.ov");
  // Loaded from the bundle, and held the way a script holds it.
  auto* texture = holder->obj()->LoadAsset<engine::Texture2D>("t.png", "Texture2D");
  ASSERT_NE(texture, nullptr);
  // A Ref does not keep its asset alive but turns false once the asset is gone, so it serves here
  // as a probe.
  const engine::Ref<engine::Texture2D> kept(texture);
  const auto ref = RefObject::Create(texture);
  // DecreaseRefCount raises the count from 1 to 2, and a holder above 1 stays in the pool. That is
  // what protects the texture from the unload below.
  ref->DecreaseRefCount();  // retained by a script
  holder->Delete();
  player.Frames(1);
  EXPECT_EQ(engine::Bundle::Find("t.ov"), nullptr);
  player->Assets().UnloadUnused();
  ASSERT_TRUE(kept);
  // Reading a pixel shows that the data survived too, not just the object.
  EXPECT_EQ(kept->PixelAt(0, 0), 0x11223344u);
}

TEST_F(AutoReleasePoolTest, AssetHoldersAreCheckedOnMultiplesOfOneHundredFrames) {
  // Starting midway separates the two possible rules. A holder made at frame 150 goes at frame
  // 200, after 50 frames and not after a hundred of its own.
  RunUntilFrame(150);
  engine::Texture2D* texture =
      engine::Asset::Create<engine::Texture2D>(1, 1, std::vector<uint8_t>(4, 0));
  texture->SetName("icon");
  const auto holder = RefObject::Create(texture);
  RunUntilFrame(199);
  EXPECT_EQ(Pool().Objs().size(), 1u);
  RunUntilFrame(200);
  EXPECT_TRUE(Pool().Objs().empty());
  EXPECT_EQ(Lines(console, "icon Ref Released"), 1);

  const auto retained = RefObject::Create(texture);
  retained->DecreaseRefCount();
  EXPECT_EQ(retained->RefCount(), 2);
  // The check at frame 300 finds a count of 2 and keeps the holder.
  RunUntilFrame(300);
  EXPECT_EQ(Pool().Objs().size(), 1u);
  retained->IncreaseRefCount();
  EXPECT_EQ(retained->RefCount(), 1);
  // The count is back at 1, yet the holder stays until the next multiple of one hundred.
  RunUntilFrame(399);
  EXPECT_EQ(Pool().Objs().size(), 1u);
  RunUntilFrame(400);
  EXPECT_TRUE(Pool().Objs().empty());
  EXPECT_TRUE(console.Errors().empty());
}

// The count starts at 1 and runs against the method names: increasing takes it to 0 and then -1,
// decreasing brings it up again. Reaching 0 and -1 each logs an error.
TEST_F(AutoReleasePoolTest, CountPairingIsTheOneScriptsRelyOn) {
  RefObject fresh(nullptr);
  fresh.IncreaseRefCount();
  EXPECT_EQ(fresh.RefCount(), 0);
  fresh.IncreaseRefCount();
  EXPECT_EQ(fresh.RefCount(), -1);
  EXPECT_EQ(console.Errors(), (std::vector<std::string>{"_refCount =0", "_refCount =-1"}));
  fresh.DecreaseRefCount();
  EXPECT_EQ(fresh.RefCount(), 0);
  EXPECT_TRUE(Pool().Objs().empty());  // the constructor does not register
}

TEST_F(AutoReleasePoolTest, HolderRegisteredTwiceLeavesTwiceInOnePass) {
  engine::Texture2D* texture =
      engine::Asset::Create<engine::Texture2D>(1, 1, std::vector<uint8_t>(4, 0));
  texture->SetName("twice");
  const auto holder = RefObject::Create(texture);
  // Create has already registered the holder, and the pool does not filter duplicates, so it now
  // has two entries.
  Pool().AddToAutoRelease(holder);
  ASSERT_EQ(Pool().Objs().size(), 2u);
  RunUntilFrame(100);
  EXPECT_TRUE(Pool().Objs().empty());
  EXPECT_EQ(Lines(console, "twice Ref Released"), 2);
}

TEST_F(AutoReleasePoolTest, DroppedHoldersLetTheUnloadOfUnusedAssetsFreeTheAsset) {
  engine::Texture2D* texture =
      engine::Asset::Create<engine::Texture2D>(1, 1, std::vector<uint8_t>(4, 0));
  const engine::Ref<engine::Texture2D> weak(texture);
  {
    // The local pointer ends with this block, which leaves the pool as the remaining owner until
    // frame 100.
    const auto holder = RefObject::Create(texture);
    player->Assets().UnloadUnused();
    EXPECT_TRUE(weak);  // the pool's holder keeps it
  }
  RunUntilFrame(100);
  EXPECT_TRUE(weak);  // dropping the holder frees nothing by itself
  player->Scenes().UnloadUnusedAssets();
  // The unload is requested from the scene manager, and its result is checked after one more
  // frame.
  player.Frames(1);
  EXPECT_FALSE(weak);
}

TEST_F(AutoReleasePoolTest, ObjectGoneBeforeTheCheckIsLoggedAsNull) {
  engine::Texture2D* texture =
      engine::Asset::Create<engine::Texture2D>(1, 1, std::vector<uint8_t>(4, 0));
  const auto holder = RefObject::Create(texture);
  // The holder stays registered after its texture is destroyed. The check must cope with that and
  // write "null" where the name would be.
  engine::Object::DestroyImmediate(texture);
  RunUntilFrame(100);
  EXPECT_EQ(Lines(console, "null Ref Released"), 1);
}

}  // namespace
