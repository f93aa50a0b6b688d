/*
 * Turns scene and template JSON into trees of ObjectDescription and writes such trees back out.
 * ParseObjects reads the text and recurses through ReadObject, while CollectRefs lists the
 * references found in each component's fields. Object references are checked in a second pass,
 * once the whole tree is known, because a field may point to an object that comes later in the
 * text. Asset references are left to the caller, who runs one of the asset checks with whatever
 * can resolve them. Malformed input ends in Fail, whose exception carries the origin and the
 * place.
 */
#include "engine/scene/SceneFile.h"

#include "engine/content/JsonFields.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"

namespace engine {
namespace {

using Value = rapidjson::Value;
using json::StringMember;
using json::Text;

// Marked noreturn so that a caller can use a value right after the check that guards it, without
// an else branch. The message reads "origin: where: why", the same shape MissingAssets builds by
// hand.
[[noreturn]] void Fail(std::string_view origin, const std::string& where, const std::string& why) {
  throw SceneFileError(std::string(origin) + ": " + where + ": " + why);
}

// Collects the references in a component's fields, refusing nesting deeper than the limit
// (the fields are re-serialised recursively afterwards).
void CollectRefs(const Value& v, const std::string& field, int depth, std::vector<FieldRef>& out,
                 const std::function<void(const std::string&)>& fail) {
  // The fields object itself is depth 0, so a value 256 levels below it still passes and one at
  // 257 is refused. The callback has to throw: nothing here stops the recursion if it returns.
  if (depth > SceneFile::kMaxDepth) fail("fields nested too deeply");
  if (v.IsArray()) {
    for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
      // Extends the path with the index, so the first element of "objs" is reported as "objs[0]"
      // and its member "obj" as "objs[0].obj".
      CollectRefs(v[i], field + "[" + std::to_string(i) + "]", depth + 1, out, fail);
    }
    return;
  }
  if (!v.IsObject()) return;
  // An object with a string "$ref" is a reference as a whole, so its other members are not walked
  // as fields. Adding "component" turns it from a reference to the object into one to a component
  // of that object.
  if (const Value* ref = StringMember(v, "$ref")) {
    const Value* type = StringMember(v, "component");
    out.push_back({type ? FieldRef::Kind::Component : FieldRef::Kind::Object, field,
                   std::string(Text(*ref)), type ? std::string(Text(*type)) : std::string()});
    return;
  }
  if (const Value* asset = StringMember(v, "$asset")) {
    const Value* type = StringMember(v, "type");
    out.push_back({FieldRef::Kind::Asset, field, std::string(Text(*asset)),
                   type ? std::string(Text(*type)) : std::string()});
    return;
  }
  // Reached when neither key holds a string, so {"$ref": 5} stops here with an error and is not
  // taken for an ordinary nested object.
  if (v.HasMember("$ref") || v.HasMember("$asset"))
    fail("field '" + field + "': a reference needs a string path");
  for (const auto& m : v.GetObject()) {
    const std::string name(Text(m.name));
    CollectRefs(m.value, field.empty() ? name : field + "." + name, depth + 1, out, fail);
  }
}

// Succeeds for an array of exactly count numbers. An element that is not a number leaves the
// earlier ones in out, so callers may use out after a true result only.
bool ReadFloats(const Value& v, float* out, rapidjson::SizeType count) {
  if (!v.IsArray() || v.Size() != count) return false;
  for (rapidjson::SizeType i = 0; i < count; ++i) {
    if (!v[i].IsNumber()) return false;
    out[i] = static_cast<float>(v[i].GetDouble());
  }
  return true;
}

std::string Serialised(const Value& v) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  v.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

TransformDescription ReadTransform(const Value& v, std::string_view origin,
                                   const std::string& where) {
  if (!v.IsObject()) Fail(origin, where, "\"transform\" must be a JSON object");
  TransformDescription t;
  float f[4];
  if (const auto p = v.FindMember("position"); p != v.MemberEnd()) {
    if (!ReadFloats(p->value, f, 3)) Fail(origin, where, "\"position\" must be [x, y, z]");
    t.position = {f[0], f[1], f[2]};
  }
  if (const auto r = v.FindMember("rotation"); r != v.MemberEnd()) {
    // The length decides the form: [0, 0, 0, 1] is read as a quaternion, while [0, 90, 0] fails
    // the first test on its size and is read as Euler angles.
    if (ReadFloats(r->value, f, 4)) {
      t.rotation = Quaternion(f[0], f[1], f[2], f[3]);
    } else if (ReadFloats(r->value, f, 3)) {
      t.rotation = Quaternion::Euler(f[0], f[1], f[2]);
    } else {
      Fail(origin, where, "\"rotation\" must be [x, y, z, w] or Euler angles [x, y, z]");
    }
  }
  if (const auto s = v.FindMember("scale"); s != v.MemberEnd()) {
    if (!ReadFloats(s->value, f, 3)) Fail(origin, where, "\"scale\" must be [x, y, z]");
    t.scale = {f[0], f[1], f[2]};
  }
  if (const auto r = v.FindMember("rect"); r != v.MemberEnd()) {
    if (!r->value.IsObject()) Fail(origin, where, "\"rect\" must be a JSON object");
    // Kept as text and applied when the object is built. An empty object becomes "{}", which is
    // not an empty string, so "rect": {} still asks for a RectTransform.
    t.rect = Serialised(r->value);
  }
  return t;
}

ComponentDescription ReadComponent(const Value& c, std::string_view origin,
                                   const std::string& here) {
  if (!c.IsObject()) Fail(origin, here, "a component must be a JSON object");
  const Value* type = StringMember(c, "type");
  if (type == nullptr) Fail(origin, here, "a component needs a string \"type\"");
  ComponentDescription component{std::string(Text(*type)), "{}", {}};
  if (const auto enabled = c.FindMember("enabled"); enabled != c.MemberEnd()) {
    if (!enabled->value.IsBool()) Fail(origin, here, "\"enabled\" must be true or false");
    component.enabled = enabled->value.GetBool();
  }
  if (const auto fields = c.FindMember("fields"); fields != c.MemberEnd()) {
    if (!fields->value.IsObject()) Fail(origin, here, "\"fields\" must be a JSON object");
    CollectRefs(fields->value, "", 0, component.refs,
                [&](const std::string& why) { Fail(origin, here, why); });
    component.fields = Serialised(fields->value);
    auto parsed = std::make_shared<ParsedFields>();
    // Copies into the new document's own allocator, because the source value belongs to the
    // scratch document of ParseObjects, which does not outlast the parse. The text is what gets
    // written later, the parsed form what gets applied, so both must describe the same fields.
    parsed->doc.CopyFrom(fields->value, parsed->doc.GetAllocator());
    component.parsed = std::move(parsed);
  }
  return component;
}

ObjectDescription ReadObject(const Value& value, std::string_view origin,
                             const std::string& parentPath, int depth) {
  // The name is not read yet, so early errors point to the parent: "object 'Main' >" stands for
  // some child of Main. Once the name is known, errors give the full path.
  const std::string where = parentPath.empty() ? "object" : "object '" + parentPath + "' >";
  if (depth > SceneFile::kMaxDepth) Fail(origin, where, "objects nested too deeply");
  if (!value.IsObject()) Fail(origin, where, "an object must be a JSON object");
  ObjectDescription object;
  const Value* name = StringMember(value, "name");
  if (name == nullptr) Fail(origin, where, "an object needs a string \"name\"");
  object.name = std::string(Text(*name));
  const std::string path = parentPath.empty() ? object.name : parentPath + "/" + object.name;
  const std::string here = "object '" + path + "'";
  if (const auto active = value.FindMember("active"); active != value.MemberEnd()) {
    if (!active->value.IsBool()) Fail(origin, here, "\"active\" must be true or false");
    object.active = active->value.GetBool();
  }
  if (const auto t = value.FindMember("transform"); t != value.MemberEnd()) {
    object.transform = ReadTransform(t->value, origin, here);
  }
  if (const auto comps = value.FindMember("components"); comps != value.MemberEnd()) {
    if (!comps->value.IsArray()) Fail(origin, here, "\"components\" must be an array");
    for (const Value& c : comps->value.GetArray()) {
      object.components.push_back(ReadComponent(c, origin, here));
    }
  }
  if (const auto children = value.FindMember("children"); children != value.MemberEnd()) {
    if (!children->value.IsArray()) Fail(origin, here, "\"children\" must be an array");
    for (const Value& child : children->value.GetArray()) {
      object.children.push_back(ReadObject(child, origin, path, depth + 1));
    }
  }
  return object;
}

// With duplicate names the first one wins, so later siblings of that name cannot be reached by a
// path. The pointer refers into the list and holds as long as the list is not changed.
const ObjectDescription* FindChild(const std::vector<ObjectDescription>& list,
                                   std::string_view name) {
  for (const ObjectDescription& o : list) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

// The object at `path` below `start` (or among `tops` when start is null), as the runtime finds
// it: the first child of each name.
const ObjectDescription* FindPath(const ObjectDescription* start,
                                  const std::vector<ObjectDescription>& tops,
                                  std::string_view path) {
  const ObjectDescription* current = start;
  bool first = true;
  // For "Panel/Icon" without a start, the first round finds Panel among the tops and leaves
  // "Icon", and the second finds Icon among Panel's children and leaves nothing. An empty path
  // with a start skips the loop and gives the start itself; without one it runs a single round,
  // looking for a top with an empty name.
  while (!path.empty() || (first && current == nullptr)) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    current = current == nullptr ? FindChild(tops, name) : FindChild(current->children, name);
    if (current == nullptr) return nullptr;
    first = false;
  }
  return current;
}

bool HasComponent(const ObjectDescription& object, std::string_view type) {
  // A transform is described apart from the component list, so these names are accepted without a
  // search.
  if (type == "Transform" || type == "RectTransform") return true;
  for (const ComponentDescription& c : object.components) {
    if (c.type == type) return true;
  }
  return false;
}

// Walks every object with its path, calling visit(object, path).
void Walk(const ObjectDescription& object, const std::string& path,
          const std::function<void(const ObjectDescription&, const std::string&)>& visit) {
  visit(object, path);
  for (const ObjectDescription& child : object.children)
    Walk(child, path + "/" + child.name, visit);
}

void CheckObjectRefs(const std::vector<ObjectDescription>& tops, bool isTemplate,
                     std::string_view origin) {
  for (const ObjectDescription& top : tops) {
    Walk(top, top.name, [&](const ObjectDescription& object, const std::string& path) {
      for (const ComponentDescription& c : object.components) {
        for (const FieldRef& ref : c.refs) {
          if (ref.kind == FieldRef::Kind::Asset) continue;
          // Template paths start below the root, so "" is the root and "Icon" its child; scene
          // paths name the root first. The list has a front here, since the callback runs for an
          // object of tops.
          const ObjectDescription* target = isTemplate ? FindPath(&tops.front(), tops, ref.path)
                                                       : FindPath(nullptr, tops, ref.path);
          const std::string where = "object '" + path + "': field '" + ref.field + "'";
          if (target == nullptr) Fail(origin, where, "no object at '" + ref.path + "'");
          if (ref.kind == FieldRef::Kind::Component && !HasComponent(*target, ref.type)) {
            Fail(origin, where, "object at '" + ref.path + "' has no component '" + ref.type + "'");
          }
        }
      }
    });
  }
}

// Widening to double is exact, so the number read back narrows to the same float. It also shows in
// the text: 0.1f is written as 0.10000000149011612.
void WriteFloats(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w,
                 std::initializer_list<float> values) {
  w.StartArray();
  for (float f : values)
    w.Double(static_cast<double>(f));
  w.EndArray();
}

void WriteObject(const ObjectDescription& object,
                 rapidjson::PrettyWriter<rapidjson::StringBuffer>& w) {
  w.StartObject();
  w.Key("name");
  w.String(object.name.c_str(), static_cast<rapidjson::SizeType>(object.name.size()));
  w.Key("active");
  w.Bool(object.active);
  // A transform equal to the default is left out and comes back as the default on reading. If one
  // value differs, position, rotation and scale are all written.
  if (object.transform != TransformDescription{}) {
    const TransformDescription& t = object.transform;
    w.Key("transform");
    w.StartObject();
    w.Key("position");
    WriteFloats(w, {t.position.x, t.position.y, t.position.z});
    w.Key("rotation");
    WriteFloats(w, {t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w});
    w.Key("scale");
    WriteFloats(w, {t.scale.x, t.scale.y, t.scale.z});
    if (!t.rect.empty()) {
      w.Key("rect");
      // RawValue puts the text in unchanged and unchecked, so it must already be one valid JSON
      // object; it is not re-indented either.
      w.RawValue(t.rect.c_str(), t.rect.size(), rapidjson::kObjectType);
    }
    w.EndObject();
  }
  w.Key("components");
  w.StartArray();
  for (const ComponentDescription& c : object.components) {
    w.StartObject();
    w.Key("type");
    w.String(c.type.c_str(), static_cast<rapidjson::SizeType>(c.type.size()));
    if (!c.enabled) {
      w.Key("enabled");
      w.Bool(false);
    }
    w.Key("fields");
    // The text is what counts here: refs and parsed are not written, so a change made only in them
    // is lost.
    w.RawValue(c.fields.c_str(), c.fields.size(), rapidjson::kObjectType);
    w.EndObject();
  }
  w.EndArray();
  w.Key("children");
  w.StartArray();
  for (const ObjectDescription& child : object.children)
    WriteObject(child, w);
  w.EndArray();
  w.EndObject();
}

std::vector<ObjectDescription> ParseObjects(std::string_view json, std::string_view origin) {
  ScratchDocument scratch;
  rapidjson::Document& doc = scratch.Doc();
  // Iterative parsing keeps hostile nesting from exhausting the stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (doc.HasParseError()) {
    Fail(origin, "offset " + std::to_string(doc.GetErrorOffset()),
         rapidjson::GetParseError_En(doc.GetParseError()));
  }
  if (!doc.IsObject()) Fail(origin, "top level", "a scene file is a JSON object");
  if (const auto format = doc.FindMember("format"); format != doc.MemberEnd()) {
    // A file without "format" is accepted. The value has to be an integer, so 1.0 is refused even
    // though it equals the format number.
    if (!format->value.IsInt() || format->value.GetInt() != SceneFile::kFormat) {
      Fail(origin, "format", "unsupported scene format (this runtime reads format 1)");
    }
  }
  std::vector<ObjectDescription> roots;
  const auto objects = doc.FindMember("objects");
  if (objects == doc.MemberEnd()) return roots;
  if (!objects->value.IsArray()) Fail(origin, "objects", "\"objects\" must be an array");
  for (const Value& root : objects->value.GetArray()) {
    roots.push_back(ReadObject(root, origin, "", 0));
  }
  return roots;
}

std::string Finish(rapidjson::StringBuffer& buffer) {
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string WriteObjects(const std::vector<ObjectDescription>& roots) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("format");
  w.Int(SceneFile::kFormat);
  w.Key("objects");
  w.StartArray();
  for (const ObjectDescription& root : roots)
    WriteObject(root, w);
  w.EndArray();
  w.EndObject();
  return Finish(buffer);
}

}  // namespace

// The scene name comes from the caller, as the text is not searched for one. The assets member
// stays null, so activating the scene falls back to the Player's asset system.
SceneDescription SceneFile::Parse(std::string_view json, std::string_view sceneName,
                                  std::string_view origin) {
  SceneDescription scene;
  scene.name = std::string(sceneName);
  scene.roots = ParseObjects(json, origin);
  CheckObjectRefs(scene.roots, false, origin);
  return scene;
}

ObjectDescription SceneFile::ParseTemplate(std::string_view json, std::string_view origin) {
  std::vector<ObjectDescription> roots = ParseObjects(json, origin);
  // Checked before the references, which are looked up from the one root.
  if (roots.size() != 1) Fail(origin, "objects", "a template holds exactly one root object");
  CheckObjectRefs(roots, true, origin);
  return std::move(roots.front());
}

// Reads in binary so that line endings are left alone and the offset in a parse error counts the
// bytes of the file. The path serves as the origin of errors.
SceneDescription SceneFile::Load(const std::string& path, std::string_view sceneName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneFileError(path + ": cannot open the scene file");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), sceneName, path);
}

// The name and the asset source are not part of the text, so the caller has to keep the name and
// pass it to Parse again.
std::string SceneFile::Write(const SceneDescription& scene) {
  return WriteObjects(scene.roots);
}

std::string SceneFile::WriteTemplate(const ObjectDescription& root) {
  return WriteObjects({root});
}

// An asset used by several fields appears once for each of them, so a caller that wants distinct
// paths has to remove the duplicates.
std::vector<FieldRef> SceneFile::AssetRefs(const std::vector<ObjectDescription>& objects) {
  std::vector<FieldRef> out;
  for (const ObjectDescription& top : objects) {
    Walk(top, top.name, [&out](const ObjectDescription& object, const std::string&) {
      for (const ComponentDescription& c : object.components) {
        for (const FieldRef& ref : c.refs) {
          if (ref.kind == FieldRef::Kind::Asset) out.push_back(ref);
        }
      }
    });
  }
  return out;
}

void SceneFile::CheckAssets(const std::vector<ObjectDescription>& objects,
                            const FieldResolver& resolver, std::string_view origin) {
  CheckAssetPaths(
      objects,
      [&resolver](const FieldRef& ref) { return resolver.AssetAt(ref.path, ref.type) != nullptr; },
      origin);
}

std::vector<std::string> SceneFile::MissingAssets(const std::vector<ObjectDescription>& objects,
                                                  const FieldResolver& resolver,
                                                  std::string_view origin) {
  std::vector<std::string> out;
  for (const ObjectDescription& top : objects) {
    Walk(top, top.name, [&](const ObjectDescription& object, const std::string& path) {
      for (const ComponentDescription& c : object.components) {
        for (const FieldRef& ref : c.refs) {
          if (ref.kind != FieldRef::Kind::Asset || resolver.AssetAt(ref.path, ref.type)) continue;
          // Reads like the message CheckAssetPaths throws for the same reference, so a change to
          // one wording belongs in the other too.
          out.push_back(std::string(origin) + ": object '" + path + "': field '" + ref.field +
                        "': no asset at '" + ref.path + "'");
        }
      }
    });
  }
  return out;
}

// The test is asked about asset references alone, in file order. The exception leaves through
// Walk, so nothing after the first missing path is tested.
void SceneFile::CheckAssetPaths(const std::vector<ObjectDescription>& objects,
                                const std::function<bool(const FieldRef&)>& exists,
                                std::string_view origin) {
  for (const ObjectDescription& top : objects) {
    Walk(top, top.name, [&](const ObjectDescription& object, const std::string& path) {
      for (const ComponentDescription& c : object.components) {
        for (const FieldRef& ref : c.refs) {
          if (ref.kind != FieldRef::Kind::Asset || exists(ref)) continue;
          Fail(origin, "object '" + path + "': field '" + ref.field + "'",
               "no asset at '" + ref.path + "'");
        }
      }
    });
  }
}

// There is no object tree to look in here, so object paths are returned as written, without being
// checked.
std::vector<FieldRef> SceneFile::FieldRefs(std::string_view json, std::string_view origin) {
  ScratchDocument scratch;
  rapidjson::Document& doc = scratch.Doc();
  doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (doc.HasParseError()) {
    Fail(origin, "offset " + std::to_string(doc.GetErrorOffset()),
         rapidjson::GetParseError_En(doc.GetParseError()));
  }
  if (!doc.IsObject()) Fail(origin, "top level", "expected a JSON object");
  std::vector<FieldRef> refs;
  CollectRefs(doc, "", 0, refs, [origin](const std::string& why) { Fail(origin, "fields", why); });
  return refs;
}

}  // namespace engine
