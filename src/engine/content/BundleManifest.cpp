/*
 * Turns the JSON form of a bundle dependency table into a sorted map, writes the map back, and
 * answers dependency questions from it. Parse checks the whole text before it creates the asset,
 * so a malformed manifest throws and leaves no half-filled asset behind. Write produces the shape
 * that Parse accepts. The queries hand out copies, which callers may keep or change freely.
 */
#include "engine/content/BundleManifest.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <deque>
#include <set>

#include "engine/content/AssetError.h"

namespace engine {

BundleManifest* BundleManifest::Parse(std::span<const uint8_t> json, std::string_view origin) {
  const std::string where(origin);
  rapidjson::Document doc;
  // The iterative parser keeps its state on the heap instead of recursing, so deeply nested input
  // cannot exhaust the call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(json.data()),
                                            json.size());
  if (doc.HasParseError() || !doc.IsObject())
    throw AssetError(where + ": the manifest is not JSON");
  const auto bundles = doc.FindMember("bundles");
  if (bundles == doc.MemberEnd() || !bundles->value.IsObject()) {
    throw AssetError(where + ": the manifest needs an object \"bundles\"");
  }
  if (bundles->value.MemberCount() > kMaxBundles) throw AssetError(where + ": too many bundles");
  std::map<std::string, std::vector<std::string>, std::less<>> direct;
  for (const auto& m : bundles->value.GetObject()) {
    const std::string name(m.name.GetString(), m.name.GetStringLength());
    if (!m.value.IsArray()) throw AssetError(where + ": bundle '" + name + "': expected a list");
    // Indexing creates the entry even when the list is empty, so a bundle without dependencies is
    // still listed. A name that occurs twice in the file appends to the same list.
    std::vector<std::string>& deps = direct[name];
    for (const auto& d : m.value.GetArray()) {
      if (!d.IsString()) throw AssetError(where + ": bundle '" + name + "': expected names");
      deps.emplace_back(d.GetString(), d.GetStringLength());
    }
  }
  return Asset::Create<BundleManifest>(std::move(direct));
}

std::string BundleManifest::Write() const {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
  w.SetIndent(' ', 2);
  w.StartObject();
  w.Key("bundles");
  w.StartObject();
  for (const auto& [name, deps] : direct_) {
    w.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    w.StartArray();
    for (const std::string& d : deps)
      w.String(d.c_str(), static_cast<rapidjson::SizeType>(d.size()));
    w.EndArray();
  }
  w.EndObject();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> out;
  for (const auto& [name, deps] : direct_)
    out.push_back(name);
  return out;
}

std::vector<std::string> BundleManifest::GetDirectDependencies(std::string_view bundle) const {
  const auto it = direct_.find(bundle);
  return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> BundleManifest::GetAllDependencies(std::string_view bundle) const {
  std::vector<std::string> out;
  // These views point at the argument and at strings inside direct_, which the walk does not
  // change, so they stay valid. Seeding the set with the bundle itself keeps it out of the result:
  // with a → b, c and b → c, a, the answer for a is b, c.
  std::set<std::string_view> seen{bundle};
  std::deque<std::string_view> queue{bundle};
  while (!queue.empty()) {
    const auto it = direct_.find(queue.front());
    queue.pop_front();
    // A dependency that has no entry of its own stays in the result, but there is nothing further
    // to follow.
    if (it == direct_.end()) continue;
    for (const std::string& dep : it->second) {
      if (seen.insert(dep).second) {
        out.push_back(dep);
        queue.push_back(dep);
      }
    }
  }
  return out;
}

}  // namespace engine
