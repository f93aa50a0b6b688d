#pragma once
// RapidJSON helpers shared by the readers of authored fields (FieldReader, SceneFile).
#include <rapidjson/document.h>

#include <string_view>

namespace engine {

// A component's authored fields as parsed from its file (see ComponentDescription).
struct ParsedFields {
  rapidjson::Document doc;
};

}  // namespace engine

namespace engine::json {

inline std::string_view Text(const rapidjson::Value& v) {
  return {v.GetString(), v.GetStringLength()};
}

// The string member `name` of an object value (a reference's "$ref", "$asset", "type"), or null.
inline const rapidjson::Value* StringMember(const rapidjson::Value& v, const char* name) {
  if (!v.IsObject()) return nullptr;
  const auto it = v.FindMember(name);
  return it != v.MemberEnd() && it->value.IsString() ? &it->value : nullptr;
}

}  // namespace engine::json
