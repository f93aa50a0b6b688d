#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Singleton.h"

namespace Orvo {

// Records which bundles a run asked for, next to the patterns of bundles every installation
// needs; tooling reads the list to assemble what an installation ships. Main thread only.
class OVResRecorder : public Singleton<OVResRecorder> {
 public:
  // Empties the record, then sets `always` to "lua_*", "protobuf_*", "ovassets_shaders*".
  void Init() override;
  // Records `res` unless it is recorded; with `manifest`, then also `res` + ".manifest".
  void Record(const std::string& res, bool manifest);
  // The `always` patterns in order, then every recorded name in recording order.
  std::vector<std::string> GetResList() const;
  void Dispose() override {}

  std::vector<std::string> always;

 private:
  // recordDic: every recorded name, mapped to itself; kept in recording order for listing.
  std::vector<std::string> order_;
  std::unordered_set<std::string> recordDic;
};

}  // namespace Orvo
