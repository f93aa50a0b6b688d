#pragma once
// RapidJSON helpers shared by the readers of authored fields (FieldReader, SceneFile).
#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

namespace engine {

// A component's authored fields as parsed from its file (see ComponentDescription). A loaded
// template keeps one per component, so its storage grows in small chunks: the pool's default
// first chunk (64 KiB) would be almost all empty.
struct ParsedFields {
  static constexpr size_t kChunkBytes = 1024;
  rapidjson::MemoryPoolAllocator<> pool{kChunkBytes};
  rapidjson::Document doc{&pool};
};

// A document for parsing a file's text once, whose first chunk of storage is inside it (on the
// stack, as a local): small files parse without touching the heap, larger ones grow on it as
// usual. Not movable: the document points into itself.
class ScratchDocument {
 public:
  ScratchDocument() = default;
  ScratchDocument(const ScratchDocument&) = delete;
  ScratchDocument& operator=(const ScratchDocument&) = delete;
  rapidjson::Document& Doc() { return doc_; }

 private:
  static constexpr size_t kInlineBytes = 8192;
  char buffer_[kInlineBytes];
  rapidjson::MemoryPoolAllocator<> pool_{buffer_, kInlineBytes};
  rapidjson::Document doc_{&pool_};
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
