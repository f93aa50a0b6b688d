/*
 * Compares two heap snapshots and reports where memory grew, grouped by path from a root. Load
 * checks the rows and turns them into a Snapshot, DiffHeapSnapshots matches objects by address and
 * type and sums the growth, and RunHeapDiffCommand prints the result. The grouping relies on the
 * order that Load enforces: ids run from 1 without gaps, and a parent has a lower id than its
 * children.
 */
#include "orvo/HeapDiff.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace orvo::host {
namespace {

struct HeapObject {
  uint64_t address = 0;
  std::string type;
  int64_t size = 0;
  // Holds the parent's id, not an index; 0 marks a root.
  uint32_t parent = 0;
  std::string edge;
};

// Objects indexed by id - 1 (ids are dense and in visiting order).
struct Snapshot {
  std::vector<HeapObject> objects;

  // Returns null for id 0, which is how the walk in PathOf ends after a root.
  const HeapObject* Get(uint32_t id) const {
    return id >= 1 && id <= objects.size() ? &objects[id - 1] : nullptr;
  }
  // The shortest root path: the edges from the root down to the object.
  std::string PathOf(uint32_t id) const {
    std::vector<const std::string*> edges;
    // The size test bounds the walk even if parents formed a loop.
    for (const HeapObject* o = Get(id); o != nullptr && edges.size() <= objects.size();
         o = Get(o->parent)) {
      edges.push_back(&o->edge);
    }
    std::string path;
    // The edges were gathered from the object upwards, so they are joined in reverse: "[3]",
    // ".ui", "_G" becomes "_G.ui[3]".
    for (auto it = edges.rbegin(); it != edges.rend(); ++it)
      path += **it;
    return path;
  }
};

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the heap snapshot " + file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Snapshot Load(const std::string& file) {
  const std::string text = ReadFile(file);
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError()) {
    throw std::runtime_error(file + ": not a heap snapshot (JSON error at offset " +
                             std::to_string(doc.GetErrorOffset()) + ": " +
                             rapidjson::GetParseError_En(doc.GetParseError()) + ")");
  }
  const auto format = doc.IsObject() ? doc.FindMember("format") : doc.MemberEnd();
  if (!doc.IsObject() || format == doc.MemberEnd() || !format->value.IsString() ||
      std::string(format->value.GetString()) != "orvo-heap-snapshot") {
    throw std::runtime_error(file +
                             ": not a heap snapshot (no \"format\": \"orvo-heap-snapshot\")");
  }
  const auto objects = doc.FindMember("objects");
  if (objects == doc.MemberEnd() || !objects->value.IsArray()) {
    throw std::runtime_error(file + ": a heap snapshot without \"objects\"");
  }
  Snapshot snapshot;
  snapshot.objects.reserve(objects->value.Size());
  for (const auto& row : objects->value.GetArray()) {
    // The first column must equal the row's position plus 1, so an id can serve as an index. The
    // parent must be below the row's own id, which rules out loops and forward references.
    const bool fits = row.IsArray() && row.Size() == 6 && row[0].IsNumber() && row[1].IsNumber() &&
                      row[2].IsString() && row[3].IsNumber() && row[4].IsNumber() &&
                      row[5].IsString() &&
                      row[0].GetDouble() == static_cast<double>(snapshot.objects.size() + 1) &&
                      row[4].GetDouble() >= 0 && row[4].GetDouble() < row[0].GetDouble();
    if (!fits) {
      throw std::runtime_error(file + ": object " + std::to_string(snapshot.objects.size() + 1) +
                               " is not [id, addr, type, size, parent, edge] in order");
    }
    snapshot.objects.push_back({static_cast<uint64_t>(row[1].GetDouble()), row[2].GetString(),
                                static_cast<int64_t>(row[3].GetDouble()),
                                static_cast<uint32_t>(row[4].GetDouble()), row[5].GetString()});
  }
  return snapshot;
}

// An object is the same in both snapshots when its address and type are (the collector does not
// move objects; an address reused by a new object of the same type reads as the old one).
std::string Identity(const HeapObject& o) {
  // Address 4096 with type "table" gives "4096table", so an object of another type at a reused
  // address counts as new.
  return std::to_string(o.address) + o.type;
}

// True for ".name", false for a lone "." and for an edge such as "[3]".
bool IsNamedField(const std::string& edge) {
  return edge.size() > 1 && edge[0] == '.';
}

}  // namespace

std::vector<HeapGrowth> DiffHeapSnapshots(const std::string& before, const std::string& after) {
  const Snapshot a = Load(before);
  const Snapshot b = Load(after);
  std::unordered_map<std::string, int64_t> sizeBefore;
  sizeBefore.reserve(a.objects.size());
  for (const HeapObject& o : a.objects)
    sizeBefore.emplace(Identity(o), o.size);

  std::vector<bool> isNew(b.objects.size());
  std::vector<int64_t> grown(b.objects.size());
  for (size_t i = 0; i < b.objects.size(); ++i) {
    const auto it = sizeBefore.find(Identity(b.objects[i]));
    isNew[i] = it == sizeBefore.end();
    // A new object keeps 0 here, since its whole size is counted later.
    if (!isNew[i]) grown[i] = b.objects[i].size - it->second;
  }

  std::unordered_map<std::string, HeapGrowth> groups;
  // Parents come before their children, so each new object's anchor is known from its parent's.
  std::vector<uint32_t> anchor(b.objects.size() + 1);
  for (uint32_t id = 1; id <= b.objects.size(); ++id) {
    const HeapObject& o = b.objects[id - 1];
    std::string key;
    if (!isNew[id - 1]) {
      // Old objects that shrank or stayed equal are skipped, and freed ones are not looked for, so
      // the result is growth and not the net change.
      if (grown[id - 1] <= 0) continue;
      key = b.PathOf(id);
      // Growth of an old object adds bytes but leaves the object count alone.
      groups[key].bytes += grown[id - 1];
      groups[key].path = key;
      continue;
    }
    const bool parentNew = o.parent != 0 && isNew[o.parent - 1];
    // The anchor is the topmost new object above this one. If 8 is new under the old 5, and 9 is
    // new under 8, then both have anchor 8 and fall into one group. Old objects keep 0, which is
    // not read because parentNew is false for their children.
    anchor[id] = parentNew ? anchor[o.parent] : id;
    const HeapObject& top = b.objects[anchor[id] - 1];
    // A new root has no old parent to be listed under, so its own edge is the key.
    if (top.parent == 0) {
      key = top.edge;
    } else {
      key = b.PathOf(top.parent);
      // Under an old _G.items, new entries "[7]" and "[8]" both count towards "_G.items", so a
      // growing list is one line. A named field such as ".cache" gets a group of its own.
      if (IsNamedField(top.edge)) key += top.edge;
    }
    HeapGrowth& g = groups[key];
    g.path = key;
    g.bytes += o.size;
    g.objects += 1;
  }
  std::vector<HeapGrowth> result;
  result.reserve(groups.size());
  for (auto& [key, g] : groups)
    result.push_back(std::move(g));
  // The map has no useful order. Paths are unique, so breaking ties by path makes the output
  // repeatable.
  std::sort(result.begin(), result.end(), [](const HeapGrowth& x, const HeapGrowth& y) {
    return x.bytes != y.bytes ? x.bytes > y.bytes : x.path < y.path;
  });
  return result;
}

// Returns 0 when the comparison or the help was printed, 1 when a snapshot could not be loaded,
// and 2 for wrong arguments.
int RunHeapDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> files;
  size_t top = 20;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      out << "Usage: orvo heapdiff <before.json> <after.json> [--top N | --all]\n"
             "Prints what grew between two heap snapshots of one run (written by\n"
             "Orvo.LuaMemory.WriteHeapSnapshot or orvo run --heap-snapshot), largest first,\n"
             "each with its shortest path from a root (_G, engine(...), registry).\n";
      return 0;
    }
    if (args[i] == "--all") {
      top = SIZE_MAX;
    } else if (args[i] == "--top") {
      // A missing value becomes an empty string, which the check below refuses.
      const std::string value = i + 1 < args.size() ? args[++i] : "";
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), top);
      // The end pointer must be reached because std::from_chars stops quietly at the "x" of "12x".
      // A minus sign or a number too large for size_t sets the error code.
      if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || top == 0) {
        err << "orvo heapdiff: --top needs a positive whole number, not '" << value << "'\n";
        return 2;
      }
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "orvo heapdiff: unknown option '" << args[i] << "'\n";
      return 2;
    } else {
      files.push_back(args[i]);
    }
  }
  // Counted after the loop, so options may stand before, between or after the files.
  if (files.size() != 2) {
    err << "orvo heapdiff: needs two snapshot files, before and after (see 'orvo heapdiff "
           "--help')\n";
    return 2;
  }
  std::vector<HeapGrowth> growth;
  try {
    growth = DiffHeapSnapshots(files[0], files[1]);
  } catch (const std::exception& e) {
    err << "orvo heapdiff: " << e.what() << "\n";
    return 1;
  }
  if (growth.empty()) {
    out << "nothing grew from " << files[0] << " to " << files[1] << "\n";
    return 0;
  }
  int64_t totalBytes = 0;
  int64_t totalObjects = 0;
  // The totals cover all groups, including those that --top hides.
  for (const HeapGrowth& g : growth) {
    totalBytes += g.bytes;
    totalObjects += g.objects;
  }
  out << "grew from " << files[0] << " to " << files[1] << ": +" << totalBytes << " bytes, +"
      << totalObjects << " objects (estimated sizes)\n";
  // Two 64-bit numbers of up to 20 characters and 17 of fixed text make 57, which fits. The path
  // has no such limit, so it is written separately.
  char line[64];
  for (size_t i = 0; i < growth.size() && i < top; ++i) {
    std::snprintf(line, sizeof line, "%+12lld bytes %+9lld objects  ",
                  static_cast<long long>(growth[i].bytes),
                  static_cast<long long>(growth[i].objects));
    out << line << growth[i].path << "\n";
  }
  // The test also keeps the unsigned subtraction from wrapping when --all sets top to SIZE_MAX.
  if (growth.size() > top) out << "(" << growth.size() - top << " more; --all shows them)\n";
  return 0;
}

}  // namespace orvo::host
