#pragma once
#include <string>
#include <typeinfo>
#include <vector>

namespace orvo::lua {

// What the binding layer knows of a bound C++ type, the same in every state: its script name
// and path, whether it is an engine object (proxied through a handle) and its bound bases with
// the pointer conversion to each. Filled at registration, main thread only.
struct ClassInfo {
  int id = 0;  // index of the type in each state's class tables
  const std::type_info* type = nullptr;
  std::string name;           // "GameObject"
  std::string path;           // "Engine.GameObject"
  bool engineObject = false;  // derives from engine::Object
  struct BaseLink {
    const ClassInfo* base;
    void* (*cast)(void*);  // this type's pointer to the base's pointer
  };
  std::vector<BaseLink> bases;

  bool IsA(const ClassInfo* other) const;
  // Converts a pointer to this type into a pointer to `target` (a base); null when unrelated.
  void* CastTo(void* pointer, const ClassInfo* target) const;
  const char* DisplayName() const { return name.empty() ? "object" : name.c_str(); }
};

// A new info with the next id (process-wide).
ClassInfo& NewClassInfo(const std::type_info& type, bool engineObject);

template <class T>
ClassInfo& InfoOf();

}  // namespace orvo::lua
