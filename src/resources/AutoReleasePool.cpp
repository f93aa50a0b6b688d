#include "resources/AutoReleasePool.h"

#include "core/Logger.h"
#include "engine/player/Time.h"

namespace Orvo {

void AutoReleasePool::AddToAutoRelease(std::shared_ptr<RefObject> refObject) {
  objs.push_back(std::move(refObject));
}

void AutoReleasePool::AddToAutoRelease(std::shared_ptr<TimeObject> timeObject,
                                       const std::string& key) {
  if (objDic.contains(key)) {
    Logger::LogError("AutoReleaseDicPool Has This Key " + key);
    return;
  }
  objDic.emplace(key, std::move(timeObject));
}

TimeObject* AutoReleasePool::GetTimeObject(std::string_view abName) const {
  const auto it = objDic.find(abName);
  return it == objDic.end() ? nullptr : it->second.get();
}

void AutoReleasePool::ReleasePass() {
  if (!objDic.empty()) ReleaseBundles();
  if (!objs.empty()) ReleaseAssets();
}

void AutoReleasePool::ReleaseBundles() {
  todelete.clear();
  const auto step = static_cast<float>(engine::Time::DeltaTime());
  for (auto& [name, holder] : objDic) {
    holder->DecreaseSurvivalCount(step);
    if (holder->ReaminTime() <= 0) todelete.push_back(&name);
  }
  for (const std::string* key : todelete) {
    const auto it = objDic.find(*key);
    // Logging may run hooks; keep the name and holder past the erase.
    const std::string name = it->first;
    const std::shared_ptr<TimeObject> holder = std::move(it->second);
    objDic.erase(it);
    if (engine::Bundle* bundle = holder->obj()) bundle->Unload(false);
    Logger::Log(name + " AB Released");
  }
  todelete.clear();
}

void AutoReleasePool::ReleaseAssets() {
  todelete2.clear();
  if (engine::Time::FrameCount() % 100 != 0) return;
  // Every occurrence of a holder at 1 or below is listed, and each listing removes one
  // occurrence, so the listed occurrences are exactly the ones that leave; take them out in
  // one stable pass instead of one search per listing.
  size_t kept = 0;
  for (size_t i = 0; i < objs.size(); ++i) {
    if (objs[i]->RefCount() <= 1) {
      todelete2.push_back(std::move(objs[i]));
    } else {
      if (kept != i) objs[kept] = std::move(objs[i]);
      ++kept;
    }
  }
  objs.resize(kept);
  for (const std::shared_ptr<RefObject>& holder : todelete2) {
    const engine::Object* object = holder->obj();
    Logger::Log((object ? object->Name() : std::string("null")) + " Ref Released");
  }
  todelete2.clear();
}

}  // namespace Orvo
