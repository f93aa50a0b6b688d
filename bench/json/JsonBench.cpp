// The "rapidjson" module against lua-cjson, both called from Lua on the same data.
#include <benchmark/benchmark.h>

#include "support/BenchLua.h"

namespace {

// A ~100 KB document of objects, arrays, strings, numbers and booleans, the same every run, and
// an array of 100,000 integers.
constexpr const char* kSetup = R"(
rapidjson = require 'rapidjson'
cjson = require 'cjson'
local seed = 12345
local function rand(n) seed = (seed * 1103515245 + 12345) % 2147483648 return seed % n end
doc = {}
for i = 1, 640 do
  doc[i] = {
    id = i, name = 'player_' .. i, level = rand(100), score = rand(100000) / 100,
    active = rand(2) == 1, guild = rand(3) == 0 and 'Knights of the ' .. rand(50) or '',
    tags = {'t' .. rand(10), 't' .. rand(10), 't' .. rand(10)},
    pos = {x = rand(20000) / 10 - 1000, y = rand(20000) / 10 - 1000},
    items = {rand(1000), rand(1000), rand(1000), rand(1000)},
  }
end
text = cjson.encode(doc)
ints = {}
for i = 1, 100000 do ints[i] = rand(2000000000) - 1000000000 end
function rj_encode_doc() rapidjson.encode(doc) end
function cj_encode_doc() cjson.encode(doc) end
function rj_decode_doc() rapidjson.decode(text) end
function cj_decode_doc() cjson.decode(text) end
function rj_encode_ints() rapidjson.encode(ints) end
function cj_encode_ints() cjson.encode(ints) end
)";

// Built on the first call and then shared by the six benchmarks, so they work on the same tables
// and text whichever of them runs first.
orvo::bench::BenchLua& Lua() {
  static orvo::bench::BenchLua lua;
  // The comma operator drops the result of Run and yields true, so the script becomes the
  // initialiser of a static and runs once. If Run throws, the static stays uninitialised and the
  // next call runs the script again.
  static const bool ready = (lua.Run(kSetup), true);
  (void)ready;
  return lua;
}

// Reports a byte rate: iterations times the length of the named global string, so 50 iterations
// over 100,000 bytes give 5,000,000. Call it after Time, when the iterations have been run.
void Bytes(benchmark::State& state, const char* global) {
  lua_getglobal(Lua().L(), global);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(lua_objlen(Lua().L(), -1)));
  lua_pop(Lua().L(), 1);
}

void EncodeDocSubject(benchmark::State& state) {
  Lua().Time(state, "rj_encode_doc");
  // Encoding is rated by the length of the cjson text, not of the module's own output, so both
  // sides are measured against the same byte count.
  Bytes(state, "text");
}
void EncodeDocBaseline(benchmark::State& state) {
  Lua().Time(state, "cj_encode_doc");
  Bytes(state, "text");
}
void DecodeDocSubject(benchmark::State& state) {
  Lua().Time(state, "rj_decode_doc");
  Bytes(state, "text");
}
void DecodeDocBaseline(benchmark::State& state) {
  Lua().Time(state, "cj_decode_doc");
  Bytes(state, "text");
}
void EncodeIntsSubject(benchmark::State& state) {
  // No byte rate here, as the setup keeps no encoded text of the integers.
  Lua().Time(state, "rj_encode_ints");
}
void EncodeIntsBaseline(benchmark::State& state) {
  Lua().Time(state, "cj_encode_ints");
}

}  // namespace

BENCHMARK(EncodeDocSubject)->Name("json.encode_doc/subject");
BENCHMARK(EncodeDocBaseline)->Name("json.encode_doc/baseline");
BENCHMARK(DecodeDocSubject)->Name("json.decode_doc/subject");
BENCHMARK(DecodeDocBaseline)->Name("json.decode_doc/baseline");
BENCHMARK(EncodeIntsSubject)->Name("json.encode_ints/subject");
BENCHMARK(EncodeIntsBaseline)->Name("json.encode_ints/baseline");
