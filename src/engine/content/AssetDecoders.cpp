/*
 * Turns the bytes of one stored file or bundle entry into an asset, picking the decoder by stored
 * type. Decode first asks Accepts whether the requested type fits, then builds the asset and gives
 * it its name and project path. JSON forms go through ParseJson into a scratch document and are
 * read with a FieldReader, whose resolver may load further assets along the way. A request that
 * does not fit gives null, while content that cannot be used throws AssetError. Assets belong to
 * the object database from the moment they are created, so the JSON loaders destroy a half-loaded
 * one before the error leaves them.
 */
#include "engine/content/AssetDecoders.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>

#include "engine/animation/AnimationClip.h"
#include "engine/content/AssetError.h"
#include "engine/content/AudioClip.h"
#include "engine/content/BundleManifest.h"
#include "engine/content/DataAsset.h"
#include "engine/content/JsonFields.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/content/Sprite.h"
#include "engine/content/TextAsset.h"
#include "engine/content/Texture2D.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte can be.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Cuts at the last slash of either kind, then at the last dot: "Assets/UI/panel.v2.png" gives
// "panel.v2". A name whose only dot comes first, such as ".png", is kept whole, so the stem does
// not end up empty.
std::string StemOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// The result refers into `scratch`, so the caller must keep its ScratchDocument alive for as long
// as it reads values from the document.
const rapidjson::Document& ParseJson(std::span<const uint8_t> bytes, const std::string& origin,
                                     ScratchDocument& scratch) {
  rapidjson::Document& doc = scratch.Doc();
  // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
  // call stack as the recursive one would.
  doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(bytes.data()),
                                            bytes.size());
  // The callers go straight on to FindMember, which RapidJSON allows on objects only, so an array
  // or a bare number is refused here.
  if (doc.HasParseError() || !doc.IsObject()) throw AssetError(origin + ": not a JSON object");
  return doc;
}

Asset* DecodeDataAsset(std::span<const uint8_t> bytes, std::string_view requested,
                       const std::string& origin, const FieldResolver& resolver) {
  ScratchDocument scratch;
  const rapidjson::Document& doc = ParseJson(bytes, origin, scratch);
  const auto type = doc.FindMember("type");
  if (type == doc.MemberEnd() || !type->value.IsString()) {
    throw AssetError(origin + ": a data asset needs a string \"type\"");
  }
  const std::string typeName(type->value.GetString(), type->value.GetStringLength());
  // Checked before anything is created, so a mismatch leaves no object behind. Null rather than an
  // exception tells the caller that the entry is intact but of another data asset type.
  if (!requested.empty() && requested != "Object" && requested != "DataAsset" &&
      requested != typeName) {
    return nullptr;
  }
  DataAsset* asset = DataAssetTypes::Create(typeName);
  if (asset == nullptr) throw AssetError(origin + ": unknown data asset type '" + typeName + "'");
  try {
    // A file without "fields" is loaded from an empty object. The value is static because the
    // reader is given a pointer to it.
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    const auto fields = doc.FindMember("fields");
    const rapidjson::Value& value = fields == doc.MemberEnd() ? kEmpty : fields->value;
    asset->Load(FieldReader(&value, resolver, origin));
  } catch (...) {
    // The object database already owns the asset, so leaving with the exception alone would keep a
    // partly loaded one alive.
    Object::DestroyImmediate(asset);
    throw;
  }
  return asset;
}

// An asset whose whole file is its JSON field form (materials, animation clips).
template <class T>
Asset* DecodeJsonAsset(std::span<const uint8_t> bytes, const std::string& origin,
                       const FieldResolver& resolver) {
  ScratchDocument scratch;
  const rapidjson::Document& doc = ParseJson(bytes, origin, scratch);
  T* asset = Asset::Create<T>();
  // Load can throw after some fields are set; the new asset is destroyed so that no partly filled
  // one stays in the object database.
  try {
    asset->Load(FieldReader(&doc, resolver, origin));
  } catch (...) {
    Object::DestroyImmediate(asset);
    throw;
  }
  return asset;
}

// {"texture": {"$asset": "Assets/UI/panel.png"}, "rect": [x, y, w, h], "pivot": [x, y],
// "pixelsPerUnit": 100, "border": [left, bottom, right, top]}: all but the texture optional.
Asset* DecodeSprite(std::span<const uint8_t> bytes, const std::string& origin,
                    const FieldResolver& resolver) {
  ScratchDocument scratch;
  const rapidjson::Document& doc = ParseJson(bytes, origin, scratch);
  const FieldReader fields(&doc, resolver, origin);
  // This goes through the resolver and may load the texture first. The texture must be there
  // before the next lines, since its size gives the default rect: a 64 by 32 texture yields (0, 0,
  // 64, 32).
  auto* texture = fields.AssetRefOf<Texture2D>("texture", "Texture2D");
  if (texture == nullptr) throw AssetError(origin + ": a sprite needs a \"texture\"");
  const float w = static_cast<float>(texture->Width());
  const float h = static_cast<float>(texture->Height());
  const Vector4 rect = fields.Vector4Value("rect", {0, 0, w, h});
  const Vector2 pivot = fields.Vector2Value("pivot", {0.5f, 0.5f});
  const float pixelsPerUnit = fields.Float("pixelsPerUnit", 100);
  const Vector4 border = fields.Vector4Value("border", {});
  // Declared outside the try so that the handler can tell the cases apart: still null when Create
  // threw, set when SetBorder did and the sprite has to be destroyed.
  Sprite* sprite = nullptr;
  try {
    sprite =
        Asset::Create<Sprite>(*texture, Rect(rect.x, rect.y, rect.z, rect.w), pivot, pixelsPerUnit);
    sprite->SetBorder(border);
  } catch (const AssetError& e) {
    if (sprite != nullptr) Object::DestroyImmediate(sprite);
    // Thrown anew to put the file or entry in front of the message, which comes from code that was
    // not given the origin.
    throw AssetError(origin + ": " + e.what());
  }
  return sprite;
}

Asset* DecodeShader(std::span<const uint8_t> bytes, const std::string& origin) {
  ScratchDocument scratch;
  const rapidjson::Document& doc = ParseJson(bytes, origin, scratch);
  const auto name = doc.FindMember("name");
  if (name == doc.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0) {
    throw AssetError(origin + ": a shader needs a string \"name\"");
  }
  return Asset::Create<Shader>(std::string(name->value.GetString(), name->value.GetStringLength()));
}

}  // namespace

// The order matters: equal names pass first, so a stored "Sprite" asked for as "Sprite" never
// reaches the texture rule below. The rule works one way only: a stored "Sprite" asked for as
// "Texture2D" is refused.
bool AssetDecoders::Accepts(std::string_view stored, std::string_view requested) {
  if (requested.empty() || requested == "Object" || requested == stored) return true;
  if (requested == "Sprite") return stored == "Texture2D";
  if (requested == "GameObject") return stored == "Template";
  // Data asset types are only known once the entry is read; Decode refuses a wrong one.
  if (stored == "DataAsset") return DataAssetTypes::Has(requested) || requested == "DataAsset";
  return false;
}

std::string AssetDecoders::TypeForExtension(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return "";
  // Lowered first, so "PANEL.PNG" counts as a texture. When the last dot is in a folder name, as
  // in "a.b/readme", the extension becomes ".b/readme", which matches nothing and gives an empty
  // type.
  const std::string ext = Lower(path.substr(dot));
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".tga") return "Texture2D";
  if (ext == ".wav" || ext == ".ogg") return "AudioClip";
  if (ext == ".material") return "Material";
  if (ext == ".shader") return "Shader";
  if (ext == ".sprite") return "Sprite";
  if (ext == ".anim") return "AnimationClip";
  if (ext == ".asset") return "DataAsset";
  if (ext == ".tpl") return "Template";
  if (ext == ".scene") return "Scene";
  if (ext == ".txt" || ext == ".bytes" || ext == ".json" || ext == ".lua" || ext == ".pb") {
    return "TextAsset";
  }
  return "";
}

Asset* AssetDecoders::Decode(std::string_view stored, std::span<const uint8_t> bytes,
                             std::string_view requested, std::string_view projectPath,
                             std::string_view originView, const FieldResolver& resolver) {
  if (!Accepts(stored, requested)) return nullptr;
  const std::string origin(originView);
  Asset* asset = nullptr;
  if (stored == "Texture2D") {
    Texture2D* texture = Texture2D::FromImage(bytes, origin);
    // The texture is named here because the shared lines at the end reach only the asset returned.
    // For a "Sprite" request that is the sprite, and its texture would be left without name and
    // path.
    texture->SetName(StemOf(projectPath));
    texture->SetProjectPath(std::string(projectPath));
    if (requested != "Sprite") return texture;
    asset = Asset::Create<Sprite>(*texture);
  } else if (stored == "AudioClip") {
    asset = AudioClip::FromFile(bytes, origin);
  } else if (stored == "Material") {
    asset = DecodeJsonAsset<Material>(bytes, origin, resolver);
  } else if (stored == "Shader") {
    asset = DecodeShader(bytes, origin);
  } else if (stored == "Sprite") {
    asset = DecodeSprite(bytes, origin, resolver);
  } else if (stored == "AnimationClip") {
    asset = DecodeJsonAsset<AnimationClip>(bytes, origin, resolver);
  } else if (stored == "DataAsset") {
    asset = DecodeDataAsset(bytes, requested, origin, resolver);
  } else if (stored == "Template") {
    // A device may lack a dependency: the template loads with that reference empty, and its
    // loader reports what is missing.
    asset = Template::Parse(bytes, origin, resolver, Template::Missing::Empty);
  } else if (stored == "TextAsset") {
    asset = Asset::Create<TextAsset>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  } else if (stored == "Scene") {
    asset = SceneAsset::Parse(bytes, StemOf(projectPath), origin, resolver);
  } else if (stored == "AssetBundleManifest") {
    asset = BundleManifest::Parse(bytes, origin);
  } else {
    throw AssetError(origin + ": cannot decode assets of type '" + std::string(stored) + "'");
  }
  // DecodeDataAsset gives null when the entry holds another data asset type than the one
  // requested.
  if (asset == nullptr) return nullptr;
  // A shader is built with the name its JSON declares, so the file stem is not put in its place.
  if (stored != "Shader") asset->SetName(StemOf(projectPath));
  asset->SetProjectPath(std::string(projectPath));
  return asset;
}

}  // namespace engine
