// MCP tool call benchmarks in one process: the request as the server reads it, up to the reply
// line it would write (without the pipe). Run by hand: cmake -DBM_BENCHMARKS=ON, then
// build/mcp_bench. Shows where a tool call spends its time; bench/mcp_tools.mjs times the real
// server end to end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "mcp/protocol.hpp"
#include "model/node.hpp"
#include "platform/json.hpp"
#include "platform/random.hpp"
#include "store/document.hpp"
#include "store/map_lock.hpp"
#include "temp_docs.hpp"

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

using bm::bench::TempDocs;

// The map of bench/mcp_tools.mjs: a root, 99 branches and 100 leaves under each, a two-line note
// on every tenth leaf.
bj::value big_map() {
  bj::value root = bm::new_node("큰 맵");
  auto& branches = root.get_object()["children"].get_array();
  for (int b = 0; b < 99; ++b) {
    bj::value branch = bm::new_node("가지 " + std::to_string(b));
    auto& leaves = branch.get_object()["children"].get_array();
    for (int l = 0; l < 100; ++l) {
      bj::value leaf = bm::new_node("가지 " + std::to_string(b) + " 항목 " + std::to_string(l) + " 내용");
      if (l % 10 == 0)
        leaf.get_object()["data"].get_object()["note"] =
            "메모 " + std::to_string(b) + "-" + std::to_string(l) + "\n둘째 줄";
      leaves.push_back(std::move(leaf));
    }
    branches.push_back(std::move(branch));
  }
  return root;
}

// Reads the map and formats the reply line, as the server does for one request line. Kept out of
// line so that a profiler can count it alone (valgrind --toggle-collect).
[[gnu::noinline]] std::string answer(const bj::value& request) {
  auto reply = bm::mcp::handle_mcp_message(request);
  std::string line = bm::json::compact(*reply);
  line.push_back('\n');
  return line;
}

void read_map(benchmark::State& state, const char* format) {
  TempDocs docs;
  bj::object doc = bm::new_doc("큰 맵", big_map());
  if (!bm::save_doc("big", doc).ok()) state.SkipWithError("save failed");
  const bj::value request = {
      {"jsonrpc", "2.0"},
      {"id", 1},
      {"method", "tools/call"},
      {"params", {{"name", "read_map"}, {"arguments", {{"map_id", "big"}, {"format", format}}}}}};
  for (auto _ : state) benchmark::DoNotOptimize(answer(request));
}

void BM_ReadMapJson10k(benchmark::State& state) { read_map(state, "json"); }
BENCHMARK(BM_ReadMapJson10k)->Unit(benchmark::kMillisecond);

void BM_ReadMapOutline10k(benchmark::State& state) { read_map(state, "outline"); }
BENCHMARK(BM_ReadMapOutline10k)->Unit(benchmark::kMillisecond);

// What the map lock adds to a writing tool: the tool as served (its load-change-save under the
// lock), the same load-change-save without the lock, and taking and dropping the lock alone.
void BM_AddNodes10k(benchmark::State& state) {
  TempDocs docs;
  bj::object doc = bm::new_doc("큰 맵", big_map());
  if (!bm::save_doc("big", doc).ok()) state.SkipWithError("save failed");
  const bj::value request = {
      {"jsonrpc", "2.0"},
      {"id", 1},
      {"method", "tools/call"},
      {"params", {{"name", "add_nodes"}, {"arguments", {{"map_id", "big"}, {"texts", {"하나", "둘"}}}}}}};
  for (auto _ : state) benchmark::DoNotOptimize(answer(request));
}
BENCHMARK(BM_AddNodes10k)->Unit(benchmark::kMillisecond);

void BM_AddNodes10kWithoutLock(benchmark::State& state) {
  TempDocs docs;
  bj::object first = bm::new_doc("큰 맵", big_map());
  if (!bm::save_doc("big", first).ok()) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto doc = bm::load_doc("big");
    auto& children = (*doc)["mindMap"].as_object()["root"].as_object()["children"].as_array();
    children.push_back(bm::new_node("하나"));
    children.push_back(bm::new_node("둘"));
    benchmark::DoNotOptimize(bm::save_doc("big", *doc));
  }
}
BENCHMARK(BM_AddNodes10kWithoutLock)->Unit(benchmark::kMillisecond);

void BM_MapLockAlone(benchmark::State& state) {
  TempDocs docs;
  bj::object doc = bm::new_doc("큰 맵", big_map());
  if (!bm::save_doc("big", doc).ok()) state.SkipWithError("save failed");
  for (auto _ : state) {
    const bm::MapLock lock = bm::lock_map("big");
    benchmark::DoNotOptimize(lock.held());
  }
}
BENCHMARK(BM_MapLockAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
