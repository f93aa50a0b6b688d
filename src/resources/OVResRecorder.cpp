/*
 * Pairs a set that refuses duplicates with a vector that remembers their order; Record fills both
 * and Init empties both.
 */
#include "resources/OVResRecorder.h"

namespace Orvo {

void OVResRecorder::Init() {
  recordDic.clear();
  order_.clear();
  always = {"lua_*", "protobuf_*", "ovassets_shaders*"};
}

void OVResRecorder::Record(const std::string& res, bool manifest) {
  if (!recordDic.insert(res).second) return;
  order_.push_back(res);
  // Passing false stops the recursion after one level: "a.ov" adds "a.ov.manifest" and nothing
  // more.
  if (manifest) Record(res + ".manifest", false);
}

std::vector<std::string> OVResRecorder::GetResList() const {
  std::vector<std::string> list = always;
  list.insert(list.end(), order_.begin(), order_.end());
  return list;
}

}  // namespace Orvo
