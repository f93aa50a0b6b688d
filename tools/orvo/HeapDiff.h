#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace orvo::host {

// One thing that grew between two heap snapshots: the objects that are new in the second
// snapshot, grouped by where they hang (the shortest root path of the nearest object that was
// already there, with the first step below it when that step is a named field), plus the growth
// of objects present in both.
struct HeapGrowth {
  std::string path;
  int64_t bytes = 0;    // estimated bytes added
  int64_t objects = 0;  // new objects
};

// Compares two snapshot files written by LuaMemory.WriteHeapSnapshot (or --heap-snapshot) of
// one process; the largest growth first. Throws std::runtime_error naming the file for a file
// that cannot be read or is no snapshot.
std::vector<HeapGrowth> DiffHeapSnapshots(const std::string& before, const std::string& after);

// `orvo heapdiff A B [--top N]`: prints what grew from A to B. Returns the exit code.
int RunHeapDiffCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvo::host
