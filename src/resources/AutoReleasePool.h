#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/MonoSingleton.h"
#include "resources/RefObject.h"
#include "resources/TimeObject.h"

namespace Orvo {

// Owns the holders of opened bundles (TimeObject, by bundle file name) and of loaded assets
// (RefObject). Once per frame, after all updates, its pass ages the bundle holders by the
// frame's scaled time step and unloads each bundle whose lifetime has run out (keeping what was
// loaded from it); on frames whose number is a multiple of 100 it drops the asset holders whose
// count is 1 or below. The pass allocates nothing unless something is released. Main thread only.
class AutoReleasePool : public MonoSingleton<AutoReleasePool> {
 public:
  // Appends the holder (a holder added twice is listed twice).
  void AddToAutoRelease(std::shared_ptr<RefObject> refObject);
  // Registers a bundle holder under `key`; a key already present is refused with the error
  // "AutoReleaseDicPool Has This Key <key>" and the map stays as it was.
  void AddToAutoRelease(std::shared_ptr<TimeObject> timeObject, const std::string& key);
  // The holder registered under `abName`, or null.
  TimeObject* GetTimeObject(std::string_view abName) const;

  // The pass; runs by itself after all updates of every frame.
  void ReleasePass();

  const std::vector<std::shared_ptr<RefObject>>& Objs() const { return objs; }
  const std::map<std::string, std::shared_ptr<TimeObject>, std::less<>>& ObjDic() const {
    return objDic;
  }

 protected:
  void LateUpdate() override { ReleasePass(); }

 private:
  void ReleaseBundles();
  void ReleaseAssets();

  std::vector<std::shared_ptr<RefObject>> objs;
  // Enumerated in name order.
  std::map<std::string, std::shared_ptr<TimeObject>, std::less<>> objDic;
  // Scratch lists, reused from pass to pass; todelete points at keys of objDic.
  std::vector<const std::string*> todelete;
  std::vector<std::shared_ptr<RefObject>> todelete2;
};

}  // namespace Orvo
