/*
 * Builds assets from bytes made in memory and checks what the decoders, bundles and path mapping
 * make of them. Fixture helpers produce PNG, WAVE and Ogg data, which a test either passes
 * straight to a decoder or puts into a bundle through a MemoryBundleSource. The two routes fail
 * differently: direct decoding and manifest parsing throw AssetError, while loading from a bundle
 * returns null and leaves a message in the console. Open bundles are shared by name, so a
 * reference in one can find an asset in another, and a name is free again only after Unload.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "engine/content/AssetDecoders.h"
#include "engine/content/AssetError.h"
#include "engine/content/AudioClip.h"
#include "engine/content/Bundle.h"
#include "engine/content/BundleManifest.h"
#include "engine/content/Material.h"
#include "engine/content/OVSpriteObj.h"
#include "engine/content/PackagePath.h"
#include "engine/content/Shader.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/player/Application.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

using namespace engine;

// The span does not copy, so the string must outlive its use. A temporary passed inside a call, as
// in Bytes(MakePng(...)), lives until the whole expression ends, which covers the decoder's run
// but not a span kept in a variable.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class ContentTest : public ::testing::Test {
 protected:
  // Declared before the console capture, so the player is built first and destroyed last.
  orvo::test::TestPlayer player;
  ConsoleCapture console;
};

TEST_F(ContentTest, TexturesAndSpritesComeFromPng) {
  Texture2D* texture = Texture2D::FromImage(Bytes(orvo::test::MakePng(3, 2, 0x11223344)), "t.png");
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  // The highest valid x and y of a 3 x 2 image. The four bytes of the colour all differ, so
  // swapped channels would show.
  EXPECT_EQ(texture->PixelAt(2, 1), 0x11223344u);
  const Sprite* sprite = Asset::Create<Sprite>(*texture);
  EXPECT_EQ(sprite->GetRect(), Rect(0, 0, 3, 2));
  EXPECT_EQ(sprite->Pivot(), Vector2(0.5f, 0.5f));
  // The rectangle runs from x = 2 to x = 4 on a texture 3 pixels wide. It is refused, not clipped.
  EXPECT_THROW(Asset::Create<Sprite>(*texture, Rect(2, 0, 2, 2), Vector2(), 100.0f), AssetError);
}

TEST_F(ContentTest, DamagedFilesAreErrorsNamingTheFile) {
  std::string png = orvo::test::MakePng(4, 4, 0xFF0000FF);
  const std::string truncated = png.substr(0, png.size() / 2);
  std::string huge = png;
  // A PNG starts with an 8-byte signature, then a 4-byte length and a 4-byte chunk type, so the
  // big-endian width begins at byte 16. Changing its top byte turns 4 into 0x7F000004.
  huge[16] = '\x7F';         // width far beyond the limit, in the header
  std::string claims = png;  // 4000 × 4000 pixels claimed by a file of a few dozen bytes
  // Overwrites width and height, four bytes each; 0x0FA0 is 4000. The explicit length 8 is needed
  // because the literal contains zero bytes and would otherwise end at the first.
  claims.replace(16, 8, std::string("\0\0\x0F\xA0\0\0\x0F\xA0", 8));
  std::string wave = orvo::test::MakeWave(1, 8000, 16);
  std::string waveLong = wave;
  // In a 44-byte WAVE header the data size is little-endian from byte 40, so its lowest byte
  // becomes 127, more than 16 mono samples occupy.
  waveLong[40] = '\x7F';  // data chunk claims more than the file holds
  const struct {
    const char* what;
    std::string bytes;
    bool image;
  } cases[] = {
      {"empty image", "", true},
      {"not an image", "hello", true},
      {"truncated PNG", truncated, true},
      {"PNG with a hostile size", huge, true},
      {"PNG claiming more pixels than its file holds", claims, true},
      {"empty audio", "", false},
      {"WAVE chunk past the end", waveLong, false},
      {"WAVE without data", wave.substr(0, 36), false},
      {"damaged Ogg", "OggS\0\0\0\0garbage", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      if (c.image) {
        Texture2D::FromImage(Bytes(c.bytes), "Assets/x.bin");
      } else {
        AudioClip::FromFile(Bytes(c.bytes), "Assets/x.bin");
      }
      // Reached only when the decoder did not throw. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find("Assets/x.bin"), std::string::npos) << e.what();
    }
  }
}

TEST_F(ContentTest, WaveClipsDecodeToLengthAndSamples) {
  const AudioClip* clip = AudioClip::FromFile(Bytes(orvo::test::MakeWave(2, 8000, 4000)), "a.wav");
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), 8000);
  EXPECT_EQ(clip->Samples(), 4000);
  EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
  // Samples of the channels are interleaved: the index is frame * channels + channel, here 15.
  // Samples() counts frames, so 4000 at 8000 Hz last 0.5 s whatever the channel count.
  EXPECT_EQ(clip->Data()[2 * 7 + 1], 8);  // frame 7, channel 1
}

TEST_F(ContentTest, OggVorbisClipsDecodeToLengthAndSamples) {
  const std::string ogg = orvo::test::MakeOgg(2, 22050, 11025);
  const AudioClip* clip = AudioClip::FromFile(Bytes(ogg), "a.ogg");
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), 22050);
  EXPECT_EQ(clip->Samples(), 11025);
  EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
  // Vorbis does not keep exact sample values, so only the peak is compared.
  int16_t loudest = 0;
  for (int16_t s : clip->Data())
    loudest = std::max<int16_t>(loudest, s);
  EXPECT_GT(loudest, 4000);  // the tone came through (a quarter of full scale, lossy)
  EXPECT_THROW(AudioClip::FromFile(Bytes(ogg.substr(0, ogg.size() / 3)), "cut.ogg"), AssetError);
}

TEST_F(ContentTest, ManifestListsAllDependenciesInAStableOrder) {
  const std::string json = R"({"bundles": {
    "ui.ov": ["atlas.ov", "font.ov"], "atlas.ov": ["shaders.ov"], "font.ov": ["shaders.ov", "ui.ov"],
    "shaders.ov": []}})";
  const BundleManifest* m = BundleManifest::Parse(Bytes(json), "android");
  // Direct dependencies come first in their written order, then the next level: atlas and font,
  // then shaders. The graph has a cycle (ui needs font, font needs ui) and a shared node, yet the
  // walk ends, lists shaders once and leaves out the bundle asked about.
  EXPECT_EQ(m->GetAllDependencies("ui.ov"),
            (std::vector<std::string>{"atlas.ov", "font.ov", "shaders.ov"}));
  EXPECT_EQ(m->GetAllDependencies("font.ov"),
            (std::vector<std::string>{"shaders.ov", "ui.ov", "atlas.ov"}));
  EXPECT_TRUE(m->GetAllDependencies("none.ov").empty());
  const BundleManifest* back = BundleManifest::Parse(Bytes(m->Write()), "again");
  EXPECT_EQ(back->GetAllAssetBundles(), m->GetAllAssetBundles());
  // Empty text, a root that is not an object, a list that is not an object and a dependency that
  // is not a string must each throw.
  for (const char* bad : {"", "[]", R"({"bundles": 1})", R"({"bundles": {"a": [1]}})"}) {
    EXPECT_THROW(BundleManifest::Parse(Bytes(bad), "android"), AssetError) << bad;
  }
}

TEST_F(ContentTest, BundlesResolveReferencesIntoOtherOpenBundles) {
  auto icons = std::make_unique<MemoryBundleSource>();
  icons->Add({"gold.png", "Texture2D", "Assets/OVAssets/UI/icons/gold.png"},
             orvo::test::MakePng(2, 2, 0xFFD700FF));
  auto wrapped = std::make_unique<MemoryBundleSource>();
  wrapped->Add(
      {"gold.asset", "DataAsset", "Assets/OVBuilder/UI/icons/gold.asset"},
      R"({"type": "OVSpriteObj", "fields": {"sprite": {"$asset": "Assets/OVAssets/UI/icons/gold.png"}}})");
  wrapped->Add({"red.material", "Material", "Assets/OVAssets/red.material"},
               R"({"shader": "UI/DefaultGray", "properties": {"_Color": [1, 0, 0], "_Cut": 0.5,
                   "_MainTex": {"$asset": "Assets/OVAssets/UI/icons/gold.png"}}})");
  // Must be open before gold.asset is loaded: the references name only an asset path, and the
  // texture behind that path lives in this bundle.
  Bundle::Open("icons.ov", std::move(icons));
  Bundle* bundle = Bundle::Open("gold.ov", std::move(wrapped));

  auto* spriteObj = bundle->LoadAsset<OVSpriteObj>("gold.asset", "OVSpriteObj");
  ASSERT_NE(spriteObj, nullptr);
  // The reference leads to a Texture2D entry, but the field wants a sprite, so loading has to
  // supply a sprite over that texture.
  ASSERT_NE(spriteObj->sprite(), nullptr);
  EXPECT_EQ(spriteObj->sprite()->GetTexture()->Width(), 2);
  EXPECT_EQ(spriteObj->Name(), "gold");
  EXPECT_EQ(bundle->LoadAsset("gold.asset", "DataAsset"), spriteObj);  // loaded once
  EXPECT_EQ(bundle->LoadAsset("gold.asset", "Material"), nullptr);     // wrong type

  auto* material = bundle->LoadAsset<Material>("red.material", "Material");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->ShaderName(), "UI/DefaultGray");
  EXPECT_EQ(material->GetShader(), Shader::Find("UI/DefaultGray"));
  // The JSON gives three components; the missing alpha becomes 1.
  EXPECT_EQ(material->GetColor("_Color"), Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(material->GetFloat("_Cut"), 0.5f);
  EXPECT_NE(material->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(Shader::Find("No/Such"), nullptr);
}

TEST_F(ContentTest, BrokenEntriesLoadAsAbsentWithAnErrorNamingTheBundle) {
  auto source = std::make_unique<MemoryBundleSource>();
  source->Add({"bad.png", "Texture2D", ""}, std::string("not a png"));
  // Refers to itself, so loading must detect the loop and fail where it could otherwise recurse
  // without end.
  source->Add({"loop.asset", "DataAsset", "Assets/loop.asset"},
              R"({"type": "OVSpriteObj", "fields": {"sprite": {"$asset": "Assets/loop.asset"}}})");
  source->Add({"odd.asset", "DataAsset", ""}, R"({"type": "NoSuchType"})");
  Bundle* bundle = Bundle::Open("broken.ov", std::move(source));
  for (const char* name : {"bad.png", "loop.asset", "odd.asset"}) {
    // Cleared for each entry, so the last error checked below belongs to this load and not to the
    // one before.
    console.Clear();
    EXPECT_EQ(bundle->LoadAsset(name), nullptr) << name;
    ASSERT_FALSE(console.Errors().empty()) << name;
    EXPECT_NE(console.Errors().back().find("broken.ov"), std::string::npos)
        << console.Errors().back();
  }
  // The bundle stays open although its entries failed, so a second Open under the same name
  // returns null.
  EXPECT_EQ(Bundle::Open("broken.ov", std::make_unique<MemoryBundleSource>()), nullptr);
}

TEST_F(ContentTest, UnloadUnusedFreesWhatNoHandleHolds) {
  Texture2D* texture = Texture2D::FromImage(Bytes(orvo::test::MakePng(1, 1, 0)), "t.png");
  Sprite* sprite = Asset::Create<Sprite>(*texture);
  const Ref<Texture2D> weakTexture(texture);
  const Ref<Sprite> weakSprite(sprite);
  {
    // AssetRef keeps its asset alive, while the Ref handles above only observe and turn false once
    // the asset is freed. The sprite in turn keeps its texture, so nothing is freed inside this
    // block and both go after it.
    const AssetRef<Sprite> held(sprite);
    EXPECT_EQ(player->Assets().UnloadUnused(), 0);
    EXPECT_TRUE(weakTexture);  // held through the sprite
  }
  EXPECT_EQ(player->Assets().UnloadUnused(), 2);
  EXPECT_FALSE(weakSprite);
  EXPECT_FALSE(weakTexture);
}

TEST_F(ContentTest, BundleUnloadKeepsOrDestroysLoadedAssets) {
  for (const bool all : {false, true}) {
    auto source = std::make_unique<MemoryBundleSource>();
    source->Add({"a.png", "Texture2D", ""}, orvo::test::MakePng(1, 1, 0));
    // The second pass can reuse the name because Unload removed the first bundle. Unload(false)
    // leaves the loaded texture alive; Unload(true) destroys it.
    Bundle* bundle = Bundle::Open("a.ov", std::move(source));
    const Ref<Asset> asset(bundle->LoadAsset("a.png"));
    bundle->Unload(all);
    EXPECT_EQ(Bundle::Find("a.ov"), nullptr);
    EXPECT_EQ(static_cast<bool>(asset), !all);
  }
}

TEST_F(ContentTest, DevicePackagePathsOpenTheStreamingFolder) {
  const std::string data = Application::DataPath();
  const std::string streaming = Application::StreamingAssetsPath();
  const struct {
    std::string path;
    std::string file;
  } cases[] = {
      {data + "!assets/android/ui.tpl.ov", streaming + "/android/ui.tpl.ov"},
      {data + "!assets", streaming},
      {data + "!assetsX/android/ui.tpl.ov", data + "!assetsX/android/ui.tpl.ov"},
      {data + "/Lua/main.lua", data + "/Lua/main.lua"},
      {"/elsewhere!assets/android/ui.tpl.ov", "/elsewhere!assets/android/ui.tpl.ov"},
  };
  for (const auto& c : cases) {
    // The data path followed by "!assets" is replaced by the streaming folder only when the path
    // ends there or a slash follows. "!assetsX", or the same marker after another root, stays as
    // it is.
    EXPECT_EQ(PackageFilePath(c.path), c.file) << c.path;
  }
  // Written to the real folder and then opened by its package path, so the mapping is also checked
  // through Bundle::LoadFromFile.
  orvo::test::WriteBundle(player.Game().Path() / "Assets/StreamingAssets/android/ui.txt.ov",
                          {{"ui", AssetType::Text, "packaged"}});
  Bundle* bundle = Bundle::LoadFromFile(data + "!assets/android/ui.txt.ov");
  ASSERT_NE(bundle, nullptr) << (console.Errors().empty() ? "" : console.Errors()[0]);
  EXPECT_EQ(bundle->Name(), "ui.txt.ov");
  EXPECT_NE(bundle->LoadAsset("ui"), nullptr);
}

}  // namespace
