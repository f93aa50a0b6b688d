/*
 * Creates the numbered type records and answers inheritance questions by walking their base links
 * depth first, so a base reached by two paths is found through the link added first.
 */
#include "lua/ClassInfo.h"

#include <deque>
#include <mutex>

#include "engine/object/TypeRegistry.h"

namespace orvo::lua {

ClassInfo& NewClassInfo(const std::type_info& type, bool engineObject) {
  // Infos live for the process; a deque keeps their addresses stable.
  static std::mutex mutex;
  static std::deque<ClassInfo> infos;
  std::lock_guard lock(mutex);
  ClassInfo& info = infos.emplace_back();
  info.id = static_cast<int>(infos.size() - 1);
  info.type = &type;
  info.engineObject = engineObject;
  info.name = engine::TypeRegistry::SimpleName(type);
  return info;
}

bool ClassInfo::IsA(const ClassInfo* other) const {
  if (this == other) return true;
  for (const BaseLink& link : bases) {
    if (link.base->IsA(other)) return true;
  }
  return false;
}

void* ClassInfo::CastTo(void* pointer, const ClassInfo* target) const {
  if (this == target) return pointer;
  for (const BaseLink& link : bases) {
    // Each step converts the pointer before recursing, since a base subobject may sit at another
    // address. A null result moves on to the next base.
    if (void* cast = link.base->CastTo(link.cast(pointer), target)) return cast;
  }
  return nullptr;
}

}  // namespace orvo::lua
