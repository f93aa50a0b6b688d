#pragma once
#include <cstddef>
#include <string>

namespace orvo::lua {

class LuaState;

struct HeapSnapshotStats {
  size_t objects = 0;  // tables, functions, coroutines and userdata written
  size_t bytes = 0;    // their estimated sizes, summed
};

// Writes every table, function, coroutine and userdata reachable in `state` to `path` as JSON:
// the roots (the globals, each reference the engine holds for scripts with its holder's label,
// then the registry), and per object its address, type, estimated size and the edge from the
// object through which it was first reached. Objects are visited breadth first from the roots
// in that order, so following the edges up from an object gives its shortest path from a root.
// Main thread; throws std::runtime_error when the file cannot be written.
//
// The file: {"format": "orvo-heap-snapshot", "version": 1,
//            "roots": [{"id": 1, "kind": "globals", "name": "_G"}, ...],
//            "fields": ["id", "addr", "type", "size", "parent", "edge"],
//            "objects": [[1, 140230.., "table", 1234, 0, "_G"], ...]}
// A root's parent is 0 and its edge is the root's name; other edges read as path steps
// (".name", "[3]", "[table]", "(metatable)", "(upvalue name)", "(env)", "(key)", "(local name)").
HeapSnapshotStats WriteHeapSnapshot(LuaState& state, const std::string& path);

}  // namespace orvo::lua
