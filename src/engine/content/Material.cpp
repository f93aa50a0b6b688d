/*
 * Keeps a material's shader and its named values, with one map for each kind of value, so the same
 * name may sit in several maps at once. Load sends the authored fields through the same setters
 * that code calls, and each setter moves the version on even when the value is unchanged. Getters
 * insert nothing: an absent name reads as a fixed default.
 */
#include "engine/content/Material.h"

#include "engine/content/AssetError.h"

namespace engine {

void Material::SetShader(Shader* shader) {
  shader_ = AssetRef<Shader>(shader);
  shaderName_ = shader != nullptr ? shader->Name() : std::string();
  ++version_;
}

// Setting an existing property finds its entry without building a key: materials driven every
// frame set the same few properties again and again.
template <class Map, class V>
static void Put(Map& map, const std::string& name, V value) {
  if (const auto it = map.find(name); it != map.end()) {
    it->second = value;
  } else {
    map.emplace(name, value);
  }
}

void Material::SetFloat(const std::string& name, float value) {
  Put(floats_, name, value);
  ++version_;
}

void Material::SetColor(const std::string& name, Color value) {
  Put(colors_, name, value);
  ++version_;
}

void Material::SetVector(const std::string& name, Vector4 value) {
  Put(vectors_, name, value);
  ++version_;
}

Vector4 Material::GetVector(std::string_view name) const {
  // A vector wins over a colour of the same name.
  if (const auto it = vectors_.find(name); it != vectors_.end()) return it->second;
  if (const auto it = colors_.find(name); it != colors_.end())
    return {it->second.r, it->second.g, it->second.b, it->second.a};
  return {};
}

float Material::GetFloat(std::string_view name) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(std::string_view name) const {
  const auto it = colors_.find(name);
  // An absent colour reads as white, whereas GetVector gives zeros for the same name.
  return it == colors_.end() ? Color::White() : it->second;
}

Texture2D* Material::GetTexture(std::string_view name) const {
  const auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.Get();
}

void Material::SetTexture(const std::string& name, Texture2D* texture) {
  // A null texture still leaves an entry, so HasProperty is true for the name afterwards.
  textures_[name] = AssetRef<Texture2D>(texture);
  ++version_;
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.contains(name) || colors_.contains(name) || vectors_.contains(name) ||
         textures_.contains(name);
}

void Material::Load(const FieldReader& fields) {
  const std::string shader = fields.String("shader");
  SetShader(Shader::Find(shader));
  // SetShader empties the name when Find returns null, so the authored name must be stored after
  // that call.
  shaderName_ = shader;
  // The maps are not cleared first: loading into a used material merges over the values it holds.
  if (!fields.Has("properties")) return;
  const FieldReader properties = fields.Child("properties");
  for (const std::string& name : properties.Keys()) {
    switch (properties.KindOf(name)) {
      case FieldReader::Kind::Number:
        SetFloat(name, properties.Float(name));
        break;
      // Arrays become colours, never vectors; [1, 0, 0, 1] still reads as a 4-vector through the
      // colour branch of GetVector.
      case FieldReader::Kind::Array:
        SetColor(name, properties.ColorValue(name));
        break;
      case FieldReader::Kind::AssetRef:
        SetTexture(name, properties.AssetRefOf<Texture2D>(name, "Texture2D"));
        break;
      case FieldReader::Kind::Missing:
        break;
      default:
        // Properties read before the bad one have already been set when this throws.
        throw AssetError(fields.Origin() + ": field 'properties." + name +
                         "': expected a number, a colour or a texture reference");
    }
  }
}

void Material::CopyFrom(const Material& other) {
  shader_ = other.shader_;
  shaderName_ = other.shaderName_;
  floats_ = other.floats_;
  colors_ = other.colors_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  // Moves this material's own count on instead of taking the other's: at version 5, copying from a
  // material also at 5 gives 6, so the change shows.
  ++version_;
}

}  // namespace engine
