#pragma once
#include <memory>

#include "engine/content/Asset.h"
#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "resources/IRef.h"

namespace Orvo {

// Holder of a loaded asset with a reference count (1 when made). While the holder lives it keeps
// an asset loaded against the unload of unused assets. The pairing is the one scripts rely on:
// IncreaseRefCount LOWERS the count and DecreaseRefCount RAISES it. The auto-release pool drops
// holders whose count is 1 or below at its next check; a count of 2 or more keeps one in the
// pool. Shared by the pool and whoever else keeps it. Main thread only.
class RefObject : public IRef {
 public:
  // Not registered with the pool.
  explicit RefObject(engine::Object* obj);

  // A holder registered with AutoReleasePool::Instance().
  static std::shared_ptr<RefObject> Create(engine::Object* obj);

  engine::Object* obj() const { return _obj.Get(); }
  int RefCount() const { return _refCount; }

  // Lowers the count; at 0 or below the engine console shows "_refCount =<count>" as an error.
  void IncreaseRefCount() override;
  // Raises the count.
  void DecreaseRefCount() override;

 private:
  engine::Ref<engine::Object> _obj;
  engine::AssetRef<engine::Asset> held_;
  int _refCount = 1;
};

}  // namespace Orvo
