// The "pbc" module on an address book, against lua-cjson on the same data as JSON, and against
// the same work done through Google protobuf's dynamic messages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "DynamicCodec.h"
#include "support/BenchLua.h"

namespace {

// Ten people, each with name, id, email and three phone numbers. Decoding walks every field.
constexpr const char* kSetup = R"(
pb = require 'pbc'
cjson = require 'cjson'
pb.register(book_set)
local kinds = {'MOBILE', 'HOME', 'WORK'}
book = {people = {}}
for i = 1, 10 do
  local phones = {}
  for k = 1, 3 do phones[k] = {number = '+44 20 7946 0' .. i .. k, type = kinds[k]} end
  book.people[i] = {name = 'Person Number ' .. i, id = 1000 + i,
                    email = 'person' .. i .. '@example.com', phones = phones}
end
book_bytes = pb.encode('bench.AddressBook', book)
book_json = cjson.encode(book)
local function walk(b)
  local n = 0
  for _, p in ipairs(b.people) do
    n = n + #p.name + p.id + #p.email
    -- The dynamic-message tables carry no defaults, hence the 'or'.
    for _, ph in ipairs(p.phones) do n = n + #ph.number + #(ph.type or 'HOME') end
  end
  return n
end
assert(walk(pb.decode('bench.AddressBook', book_bytes)) == walk(cjson.decode(book_json)))
assert(walk(dyn.decode('bench.AddressBook', book_bytes)) == walk(book))
assert(walk(pb.decode('bench.AddressBook', dyn.encode('bench.AddressBook', book))) == walk(book))
function pb_encode() pb.encode('bench.AddressBook', book) end
function cj_encode() cjson.encode(book) end
function dyn_encode() dyn.encode('bench.AddressBook', book) end
function pb_decode() walk(pb.decode('bench.AddressBook', book_bytes)) end
function cj_decode() walk(cjson.decode(book_json)) end
function pb_decode_only() pb.decode('bench.AddressBook', book_bytes) end
function lazy_bound() pb.decode('bench.LazyBook', book_bytes) end
function dyn_decode() walk(dyn.decode('bench.AddressBook', book_bytes)) end
)";

std::string ReadSet() {
  std::ifstream in(ORVO_BOOK_SET, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

orvo::bench::BenchLua& Lua() {
  static orvo::bench::BenchLua lua;
  static orvo::bench::DynamicCodec dynamic(ReadSet());
  static const bool ready = [] {
    const std::string set = ReadSet();
    lua_pushlstring(lua.L(), set.data(), set.size());
    lua_setglobal(lua.L(), "book_set");
    dynamic.Install(lua.L(), "dyn");
    try {
      lua.Run(kSetup);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "setup: %s\n", e.what());
      throw;
    }
    return true;
  }();
  (void)ready;
  return lua;
}

void EncodeBookSubject(benchmark::State& state) {
  Lua().Time(state, "pb_encode");
}
void EncodeBookBaseline(benchmark::State& state) {
  Lua().Time(state, "cj_encode");
}
void DecodeBookSubject(benchmark::State& state) {
  Lua().Time(state, "pb_decode");
}
void DecodeBookBaseline(benchmark::State& state) {
  Lua().Time(state, "cj_decode");
}
void EncodeDynamic(benchmark::State& state) {
  Lua().Time(state, "dyn_encode");
}
void DecodeDynamic(benchmark::State& state) {
  Lua().Time(state, "dyn_decode");
}
void DecodeOnly(benchmark::State& state) {
  Lua().Time(state, "pb_decode_only");
}
void LazyBound(benchmark::State& state) {
  Lua().Time(state, "lazy_bound");
}

}  // namespace

BENCHMARK(EncodeBookSubject)->Name("pb.encode_book/subject");
BENCHMARK(EncodeBookBaseline)->Name("pb.encode_book/baseline");
BENCHMARK(DecodeBookSubject)->Name("pb.decode_book/subject");
BENCHMARK(DecodeBookBaseline)->Name("pb.decode_book/baseline");
// Own wire codec (subject) against Google's dynamic messages (baseline), same tables and bytes.
BENCHMARK(EncodeBookSubject)->Name("pb.encode_codec_vs_dynamic/subject");
BENCHMARK(EncodeDynamic)->Name("pb.encode_codec_vs_dynamic/baseline");
BENCHMARK(DecodeBookSubject)->Name("pb.decode_codec_vs_dynamic/subject");
BENCHMARK(DecodeDynamic)->Name("pb.decode_codec_vs_dynamic/baseline");
// Eager decoding without walking (subject) against the least a lazy decoder must do up front
// (baseline): walking a lazily decoded book would then decode every person besides.
BENCHMARK(DecodeOnly)->Name("pb.decode_eager_vs_lazy_bound/subject");
BENCHMARK(LazyBound)->Name("pb.decode_eager_vs_lazy_bound/baseline");
