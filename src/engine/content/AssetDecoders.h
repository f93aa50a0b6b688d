#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"

namespace engine {

// Turns stored bytes into assets. Stored types: "Texture2D" (PNG), "AudioClip" (WAVE, Ogg
// Vorbis), "Material", "Shader", "DataAsset", "Template", "Scene" and "AssetBundleManifest"
// (JSON), "TextAsset" (bytes). A requested type narrows what is accepted: "" or "Object" take
// anything, "Sprite" also takes a texture (the sprite covers it), "DataAsset" takes every data
// asset and a data asset type name only that type, "GameObject" takes a template.
class AssetDecoders {
 public:
  static bool Accepts(std::string_view storedType, std::string_view requestedType);
  // The stored type of a source file by its extension (".png" → "Texture2D"); empty if none.
  static std::string TypeForExtension(std::string_view path);
  // Decodes one asset; throws AssetError naming `origin`. References resolve through `resolver`.
  // The result's project path and name are set (the name is the file name without extension).
  static Asset* Decode(std::string_view storedType, std::span<const uint8_t> bytes,
                       std::string_view requestedType, std::string_view projectPath,
                       std::string_view origin, const FieldResolver& resolver);
};

}  // namespace engine
