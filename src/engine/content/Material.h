#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"
#include "engine/content/Shader.h"
#include "engine/content/Texture2D.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace engine {

// A shader by name and the values of its properties: numbers, colours, 4-vectors and textures.
// Every change moves its version on (the renderer redraws what depends on it).
// File form: {"shader": "UI/Default", "properties": {"_Cutoff": 0.5, "_Color": [1, 0, 0, 1],
// "_MainTex": {"$asset": "Assets/..."}}}.
class Material final : public Asset {
 public:
  Material() = default;
  explicit Material(Shader* shader) { SetShader(shader); }

  Shader* GetShader() const { return shader_.Get(); }
  const std::string& ShaderName() const { return shaderName_; }
  void SetShader(Shader* shader);

  float GetFloat(std::string_view name) const;
  void SetFloat(const std::string& name, float value);
  Color GetColor(std::string_view name) const;
  void SetColor(const std::string& name, Color value);
  // A 4-vector property; a colour of that name reads as (r, g, b, a). Absent: (0, 0, 0, 0).
  Vector4 GetVector(std::string_view name) const;
  void SetVector(const std::string& name, Vector4 value);
  Texture2D* GetTexture(std::string_view name) const;
  void SetTexture(const std::string& name, Texture2D* texture);
  bool HasProperty(std::string_view name) const;
  // Takes the shader and every property of `other` (a renderer's own copy of a shared material).
  void CopyFrom(const Material& other);
  uint64_t Version() const { return version_; }

  // Reads the file form. An unknown shader name is kept (ShaderName) with no shader, as a
  // missing shader is a drawing problem rather than a load failure.
  void Load(const FieldReader& fields);

  std::string TypeName() const override { return "Material"; }

 private:
  AssetRef<Shader> shader_;
  std::string shaderName_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, AssetRef<Texture2D>, std::less<>> textures_;
  uint64_t version_ = 1;
};

}  // namespace engine
