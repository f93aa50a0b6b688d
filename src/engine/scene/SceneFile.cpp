#include "engine/scene/SceneFile.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <sstream>

namespace engine {
namespace {

using Value = rapidjson::Value;

[[noreturn]] void Fail(std::string_view origin, const std::string& where, const std::string& why) {
  throw SceneFileError(std::string(origin) + ": " + where + ": " + why);
}

ObjectDescription ReadObject(const Value& value, std::string_view origin, const std::string& where,
                             int depth) {
  if (depth > SceneFile::kMaxDepth) Fail(origin, where, "objects nested too deeply");
  if (!value.IsObject()) Fail(origin, where, "an object must be a JSON object");
  ObjectDescription object;
  const auto name = value.FindMember("name");
  if (name == value.MemberEnd() || !name->value.IsString()) {
    Fail(origin, where, "an object needs a string \"name\"");
  }
  object.name = name->value.GetString();
  const std::string here = where + " '" + object.name + "'";
  if (const auto active = value.FindMember("active"); active != value.MemberEnd()) {
    if (!active->value.IsBool()) Fail(origin, here, "\"active\" must be true or false");
    object.active = active->value.GetBool();
  }
  if (const auto comps = value.FindMember("components"); comps != value.MemberEnd()) {
    if (!comps->value.IsArray()) Fail(origin, here, "\"components\" must be an array");
    for (const Value& c : comps->value.GetArray()) {
      if (!c.IsObject()) Fail(origin, here, "a component must be a JSON object");
      const auto type = c.FindMember("type");
      if (type == c.MemberEnd() || !type->value.IsString()) {
        Fail(origin, here, "a component needs a string \"type\"");
      }
      ComponentDescription component{type->value.GetString(), "{}"};
      if (const auto fields = c.FindMember("fields"); fields != c.MemberEnd()) {
        if (!fields->value.IsObject()) Fail(origin, here, "\"fields\" must be a JSON object");
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        fields->value.Accept(writer);
        component.fields.assign(buffer.GetString(), buffer.GetSize());
      }
      object.components.push_back(std::move(component));
    }
  }
  if (const auto children = value.FindMember("children"); children != value.MemberEnd()) {
    if (!children->value.IsArray()) Fail(origin, here, "\"children\" must be an array");
    for (const Value& child : children->value.GetArray()) {
      object.children.push_back(ReadObject(child, origin, here + " >", depth + 1));
    }
  }
  return object;
}

void WriteObject(const ObjectDescription& object, rapidjson::PrettyWriter<rapidjson::StringBuffer>& w) {
  w.StartObject();
  w.Key("name");
  w.String(object.name.c_str(), static_cast<rapidjson::SizeType>(object.name.size()));
  w.Key("active");
  w.Bool(object.active);
  w.Key("components");
  w.StartArray();
  for (const ComponentDescription& c : object.components) {
    w.StartObject();
    w.Key("type");
    w.String(c.type.c_str(), static_cast<rapidjson::SizeType>(c.type.size()));
    w.Key("fields");
    w.RawValue(c.fields.c_str(), c.fields.size(), rapidjson::kObjectType);
    w.EndObject();
  }
  w.EndArray();
  w.Key("children");
  w.StartArray();
  for (const ObjectDescription& child : object.children) WriteObject(child, w);
  w.EndArray();
  w.EndObject();
}

}  // namespace

SceneDescription SceneFile::Parse(std::string_view json, std::string_view sceneName,
                                  std::string_view origin) {
  rapidjson::Document doc;
  // Iterative parsing keeps hostile nesting from exhausting the stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (doc.HasParseError()) {
    Fail(origin, "offset " + std::to_string(doc.GetErrorOffset()),
         rapidjson::GetParseError_En(doc.GetParseError()));
  }
  if (!doc.IsObject()) Fail(origin, "top level", "a scene file is a JSON object");
  if (const auto format = doc.FindMember("format"); format != doc.MemberEnd()) {
    if (!format->value.IsInt() || format->value.GetInt() != kFormat) {
      Fail(origin, "format", "unsupported scene format (this runtime reads format 1)");
    }
  }
  SceneDescription scene;
  scene.name = std::string(sceneName);
  const auto objects = doc.FindMember("objects");
  if (objects == doc.MemberEnd()) return scene;
  if (!objects->value.IsArray()) Fail(origin, "objects", "\"objects\" must be an array");
  for (const Value& root : objects->value.GetArray()) {
    scene.roots.push_back(ReadObject(root, origin, "object", 0));
  }
  return scene;
}

SceneDescription SceneFile::Load(const std::string& path, std::string_view sceneName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneFileError(path + ": cannot open the scene file");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), sceneName, path);
}

std::string SceneFile::Write(const SceneDescription& scene) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("format");
  w.Int(kFormat);
  w.Key("objects");
  w.StartArray();
  for (const ObjectDescription& root : scene.roots) WriteObject(root, w);
  w.EndArray();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace engine
