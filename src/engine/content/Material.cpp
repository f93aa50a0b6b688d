#include "engine/content/Material.h"

#include "engine/content/AssetError.h"

namespace engine {

void Material::SetShader(Shader* shader) {
  shader_ = AssetRef<Shader>(shader);
  shaderName_ = shader != nullptr ? shader->Name() : std::string();
}

float Material::GetFloat(std::string_view name) const {
  const auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(std::string_view name) const {
  const auto it = colors_.find(name);
  return it == colors_.end() ? Color::White() : it->second;
}

Texture2D* Material::GetTexture(std::string_view name) const {
  const auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.Get();
}

void Material::SetTexture(const std::string& name, Texture2D* texture) {
  textures_[name] = AssetRef<Texture2D>(texture);
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.contains(name) || colors_.contains(name) || textures_.contains(name);
}

void Material::Load(const FieldReader& fields) {
  const std::string shader = fields.String("shader");
  SetShader(Shader::Find(shader));
  shaderName_ = shader;
  if (!fields.Has("properties")) return;
  const FieldReader properties = fields.Child("properties");
  for (const std::string& name : properties.Keys()) {
    switch (properties.KindOf(name)) {
      case FieldReader::Kind::Number:
        SetFloat(name, properties.Float(name));
        break;
      case FieldReader::Kind::Array:
        SetColor(name, properties.ColorValue(name));
        break;
      case FieldReader::Kind::AssetRef:
        SetTexture(name, properties.AssetRefOf<Texture2D>(name, "Texture2D"));
        break;
      case FieldReader::Kind::Missing:
        break;
      default:
        throw AssetError(fields.Origin() + ": field 'properties." + name +
                         "': expected a number, a colour or a texture reference");
    }
  }
}

}  // namespace engine
