/*
 * Reads typed values out of a parsed JSON object or array without owning it. The typed reads go
 * through Member, which finds the value and treats JSON null like an absent field, and then check
 * the kind before converting. References are passed on to the resolver, and nested values get
 * readers of their own that share the resolver and carry a longer prefix. Failures end in Fail,
 * which throws with the origin and the full path of the field.
 */
#include "engine/content/FieldReader.h"

#include "engine/content/JsonFields.h"

#include <rapidjson/document.h>

#include "engine/content/Asset.h"
#include "engine/content/AssetError.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {
namespace {

using Value = rapidjson::Value;
using json::StringMember;
using json::Text;

const Value& V(const void* p) {
  return *static_cast<const Value*>(p);
}

}  // namespace

FieldReader::FieldReader(const void* json, const FieldResolver& resolver, std::string origin,
                         std::string prefix)
    : FieldReader(json, resolver, std::move(origin), std::move(prefix), false) {}

FieldReader::FieldReader(const void* json, const FieldResolver& resolver, std::string origin,
                         std::string prefix, bool array)
    : json_(json),
      resolver_(&resolver),
      origin_(std::move(origin)),
      prefix_(std::move(prefix)),
      array_(array) {
  // Fail builds its message from the origin, prefix and array flag, so this check has to wait
  // until the members are set. An array reader skips it because Elements has already checked the
  // kind.
  if (!array_ && !V(json_).IsObject()) Fail("", "fields must be a JSON object");
}

void FieldReader::Fail(std::string_view key, const std::string& why) const {
  throw AssetError(origin_ + ": field '" + FieldPath(key) + "': " + why);
}

namespace {

// The element index an array reader's key names; npos for anything but a plain decimal.
size_t IndexOf(std::string_view key) {
  // Nine digits at most keeps the result below 1,000,000,000, so neither the sum nor the later
  // cast to a 32-bit size can overflow. Leading zeros are accepted: "07" names element 7.
  if (key.empty() || key.size() > 9) return std::string_view::npos;
  size_t index = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::string_view::npos;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index;
}

}  // namespace

const void* FieldReader::Member(std::string_view key) const {
  if (array_) {
    const Value& array = V(json_);
    const size_t index = IndexOf(key);
    // A key that is not an index comes back as npos, which is beyond any array size, so it reads
    // as absent just like an index past the end.
    if (index >= array.Size() || array[static_cast<rapidjson::SizeType>(index)].IsNull())
      return nullptr;
    return &array[static_cast<rapidjson::SizeType>(index)];
  }
  const Value& object = V(json_);
  // The lookup value refers to the key's characters without copying them. The explicit length
  // matters because a string_view need not end in a null character.
  const auto it = object.FindMember(Value(rapidjson::StringRef(key.data(), key.size())));
  if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
  return &it->value;
}

bool FieldReader::Has(std::string_view key) const {
  return Member(key) != nullptr;
}

FieldReader::Kind FieldReader::KindOf(std::string_view key) const {
  const void* m = Member(key);
  if (m == nullptr) return Kind::Missing;
  const Value& v = V(m);
  if (v.IsBool()) return Kind::Bool;
  if (v.IsNumber()) return Kind::Number;
  if (v.IsString()) return Kind::String;
  if (v.IsArray()) return Kind::Array;
  // Only objects are left at this point. The order decides mixed cases: one with both markers
  // counts as an object reference.
  if (StringMember(v, "$ref") != nullptr) return Kind::ObjectRef;
  if (StringMember(v, "$asset") != nullptr) return Kind::AssetRef;
  return Kind::Object;
}

std::vector<std::string> FieldReader::Keys() const {
  std::vector<std::string> keys;
  if (array_) {
    // Null elements are listed too, although Has answers false for them, so the keys always match
    // the positions in the array.
    for (rapidjson::SizeType i = 0; i < V(json_).Size(); ++i)
      keys.push_back(std::to_string(i));
    return keys;
  }
  for (const auto& m : V(json_).GetObject())
    keys.emplace_back(Text(m.name));
  return keys;
}

std::string FieldReader::String(std::string_view key, std::string fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  if (!V(m).IsString()) Fail(key, "expected a string");
  return std::string(Text(V(m)));
}

double FieldReader::Number(std::string_view key, double fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  if (!V(m).IsNumber()) Fail(key, "expected a number");
  return V(m).GetDouble();
}

float FieldReader::Float(std::string_view key, float fallback) const {
  // Widening the fallback to double and narrowing it again gives back the same float.
  return static_cast<float>(Number(key, fallback));
}

int FieldReader::Int(std::string_view key, int fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  // Only integers within the range of int pass. Both 2.0, which is parsed as a double, and
  // 3000000000 are refused rather than rounded or cut.
  if (!V(m).IsInt()) Fail(key, "expected a whole number");
  return V(m).GetInt();
}

bool FieldReader::Bool(std::string_view key, bool fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  if (!V(m).IsBool()) Fail(key, "expected true or false");
  return V(m).GetBool();
}

namespace {

// Writes only as many floats as the array holds, so the caller's preset values remain for the
// rest. The buffer needs room for `most` floats, and it may be partly overwritten when the result
// is false.
bool ReadFloats(const Value& v, float* out, size_t least, size_t most) {
  if (!v.IsArray() || v.Size() < least || v.Size() > most) return false;
  for (rapidjson::SizeType i = 0; i < v.Size(); ++i) {
    if (!v[i].IsNumber()) return false;
    out[i] = static_cast<float>(v[i].GetDouble());
  }
  return true;
}

}  // namespace

Color FieldReader::ColorValue(std::string_view key, Color fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  // Alpha is preset to 1, so [1, 0, 0] reads as opaque red.
  float c[4] = {0, 0, 0, 1};
  if (!ReadFloats(V(m), c, 3, 4)) Fail(key, "expected a colour [r, g, b] or [r, g, b, a]");
  return {c[0], c[1], c[2], c[3]};
}

Vector2 FieldReader::Vector2Value(std::string_view key, Vector2 fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  float c[2] = {0, 0};
  if (!ReadFloats(V(m), c, 2, 2)) Fail(key, "expected [x, y]");
  return {c[0], c[1]};
}

Vector3 FieldReader::Vector3Value(std::string_view key, Vector3 fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  float c[3] = {0, 0, 0};
  // Two numbers are enough here: [3, 4] gives (3, 4, 0).
  if (!ReadFloats(V(m), c, 2, 3)) Fail(key, "expected [x, y, z]");
  return {c[0], c[1], c[2]};
}

Vector4 FieldReader::Vector4Value(std::string_view key, Vector4 fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  float c[4] = {0, 0, 0, 0};
  if (!ReadFloats(V(m), c, 4, 4)) Fail(key, "expected [x, y, z, w]");
  return {c[0], c[1], c[2], c[3]};
}

Rect FieldReader::RectValue(std::string_view key, Rect fallback) const {
  const void* m = Member(key);
  if (m == nullptr) return fallback;
  float c[4] = {0, 0, 0, 0};
  if (!ReadFloats(V(m), c, 4, 4)) Fail(key, "expected [x, y, width, height]");
  return {c[0], c[1], c[2], c[3]};
}

std::vector<std::string> FieldReader::Strings(std::string_view key) const {
  const void* m = Member(key);
  std::vector<std::string> out;
  if (m == nullptr) return out;
  if (!V(m).IsArray()) Fail(key, "expected an array of strings");
  for (const Value& s : V(m).GetArray()) {
    if (!s.IsString()) Fail(key, "expected an array of strings");
    out.emplace_back(Text(s));
  }
  return out;
}

GameObject* FieldReader::Object(std::string_view key) const {
  const void* m = Member(key);
  if (m == nullptr) return nullptr;
  const Value& v = V(m);
  const Value* ref = StringMember(v, "$ref");
  if (ref == nullptr) Fail(key, "expected an object reference {\"$ref\": path}");
  GameObject* object = resolver_->ObjectAt(Text(*ref));
  if (object == nullptr) Fail(key, "no object at '" + std::string(Text(*ref)) + "'");
  return object;
}

GameObject* FieldReader::ObjectElement(std::string_view key, size_t index) const {
  // Count is 0 for an absent field, so every index fails here and the Member call below cannot
  // return null.
  if (index >= Count(key)) Fail(key, "no element " + std::to_string(index));
  const Value& element = V(Member(key))[static_cast<rapidjson::SizeType>(index)];
  // A null element is an empty slot in the list and reads as null, whereas Element refuses one.
  if (element.IsNull()) return nullptr;
  const Value* ref = element.IsObject() ? StringMember(element, "$ref") : nullptr;
  if (ref == nullptr) Fail(key, "expected object references {\"$ref\": path}");
  GameObject* object = resolver_->ObjectAt(Text(*ref));
  if (object == nullptr) Fail(key, "no object at '" + std::string(Text(*ref)) + "'");
  return object;
}

Component* FieldReader::ComponentOf(std::string_view key) const {
  GameObject* object = Object(key);
  if (object == nullptr) return nullptr;
  // Object returned something, so the field exists and holds a "$ref"; the member needs no second
  // null check.
  const Value& v = V(Member(key));
  const Value* type = StringMember(v, "component");
  if (type == nullptr) Fail(key, "a component reference needs \"component\": type");
  const std::string_view wanted = Text(*type);
  // Every object has a Transform, a RectTransform being one as well.
  if (wanted == "Transform") return object->GetTransform();
  for (Component* c : object->Components()) {
    // The comparison uses the component's actual class, so a base class name does not find a
    // derived component. With several of the same type, the first in the list wins.
    if (TypeRegistry::SimpleName(typeid(*c)) == wanted) return c;
  }
  Fail(key, "object '" + object->Name() + "' has no component '" + std::string(wanted) + "'");
}

Asset* FieldReader::AssetOf(std::string_view key, std::string_view type) const {
  const void* m = Member(key);
  if (m == nullptr) return nullptr;
  const Value& v = V(m);
  const Value* path = StringMember(v, "$asset");
  if (path == nullptr) Fail(key, "expected an asset reference {\"$asset\": path}");
  std::string_view wanted = type;
  // The caller's type takes precedence; the one written in the field counts only when the caller
  // asks for none.
  if (const Value* t = StringMember(v, "type"); t != nullptr && wanted.empty()) wanted = Text(*t);
  Asset* asset = resolver_->AssetAt(Text(*path), wanted);
  // A reference the resolver already knows to be missing yields null; any other unresolved one
  // throws.
  if (asset == nullptr && !resolver_->KnownMissing(Text(*path), wanted)) {
    Fail(key, "no asset at '" + std::string(Text(*path)) + "'");
  }
  return asset;
}

size_t FieldReader::Count(std::string_view key) const {
  const void* m = Member(key);
  if (m == nullptr) return 0;
  if (!V(m).IsArray()) Fail(key, "expected an array");
  return V(m).Size();
}

FieldReader FieldReader::Element(std::string_view key, size_t index) const {
  if (index >= Count(key)) Fail(key, "no element " + std::to_string(index));
  const Value& element = V(Member(key))[static_cast<rapidjson::SizeType>(index)];
  if (!element.IsObject()) Fail(key, "elements must be JSON objects");
  // The prefix ends in a dot so that names can be appended directly: element 2 of "objs" gets
  // "objs[2].", and its field "obj" is reported as "objs[2].obj".
  return FieldReader(&element, *resolver_, origin_,
                     FieldPath(key) + "[" + std::to_string(index) + "].");
}

FieldReader FieldReader::Child(std::string_view key) const {
  const void* m = Member(key);
  // An absent field throws here instead of giving an empty reader, so optional objects need a Has
  // check first. Elements behaves the same way.
  if (m == nullptr || !V(m).IsObject()) Fail(key, "expected a JSON object");
  return FieldReader(m, *resolver_, origin_, FieldPath(key) + ".");
}

FieldReader FieldReader::Elements(std::string_view key) const {
  const void* m = Member(key);
  if (m == nullptr || !V(m).IsArray()) Fail(key, "expected an array");
  // No dot or bracket is added, because an array reader's FieldPath puts the brackets around the
  // key: "list" and key "1" give "list[1]".
  return FieldReader(m, *resolver_, origin_, FieldPath(key), true);
}

std::string FieldReader::FieldPath(std::string_view key) const {
  return prefix_ + (array_ ? "[" + std::string(key) + "]" : std::string(key));
}

}  // namespace engine
