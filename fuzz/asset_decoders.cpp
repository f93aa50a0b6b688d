// Every asset a bundle holds is decoded from outside bytes (updates are downloaded): images,
// audio, data assets, materials, shaders, templates, scenes and the manifest must decode or
// fail with an AssetError or SceneFileError, never crash, hang or allocate without bound. The
// first byte picks the stored type.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/content/AssetDecoders.h"
#include "engine/content/AssetError.h"
#include "engine/object/Object.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"
#include "fuzz/FuzzSeeds.h"

namespace {
const char* const kTypes[] = {"Texture2D", "AudioClip", "Material",
                              "Shader",    "DataAsset", "Template",
                              "Scene",     "TextAsset", "AssetBundleManifest"};
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orvo::fuzz::WriteSeeds(
      argc, argv,
      {
          std::string("\x01") +
              "RIFF\x24\0\0\0WAVEfmt "
              "\x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0",
          std::string("\x01") + "OggS\0\x02\0\0\0\0\0\0\0\0",
          std::string("\x00") + "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0",
          std::string("\x02") +
              R"({"shader": "UI/Default", "properties": {"_C": [1, 0, 0], "_T": {"$asset": "Assets/a.png"}}})",
          std::string("\x04") +
              R"({"type": "OVSpriteObj", "fields": {"sprite": {"$asset": "Assets/a.png"}}})",
          std::string("\x05") + R"({"objects": [{"name": "R", "children": [{"name": "C"}]}]})",
          std::string("\x08") + R"({"bundles": {"a.ov": ["b.ov"], "b.ov": ["a.ov"]}})",
      });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Player player;
  if (size == 0) return 0;
  const char* type = kTypes[data[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  try {
    engine::Object::DestroyImmediate(
        engine::AssetDecoders::Decode(type, bytes, "", "Assets/fuzz.bin", "fuzz", player.Assets()));
  } catch (const engine::AssetError&) {
  } catch (const engine::SceneFileError&) {
  }
  player.Assets().UnloadUnused();
  return 0;
}
