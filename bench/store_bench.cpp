// Document store benchmarks: whole-map save round trip, map list (cold and warm cache), outline
// parsing. Run by hand: cmake -DBM_BENCHMARKS=ON, then build/store_bench.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "model/node.hpp"
#include "model/outline_parse.hpp"
#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "platform/random.hpp"
#include "store/document.hpp"
#include "store/map_commands.hpp"
#include "store/map_list.hpp"
#include "store/trash.hpp"
#include "store/versions.hpp"
#include "temp_docs.hpp"

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

using bm::bench::TempDocs;

// A map shaped like a large real one: 10 main branches, each 10 sub-branches of 99 leaves, with a
// few of the editor's keys per node.
bj::value big_tree(int leaves_per_branch) {
  bj::value root = bm::new_node("중심 주제");
  auto& top = root.get_object()["children"].get_array();
  for (int a = 0; a < 10; ++a) {
    bj::value branch = bm::new_node("가지 " + std::to_string(a));
    auto& mid = branch.get_object()["children"].get_array();
    for (int b = 0; b < 10; ++b) {
      bj::value sub = bm::new_node("하위 가지 " + std::to_string(b));
      auto& leaves = sub.get_object()["children"].get_array();
      for (int c = 0; c < leaves_per_branch; ++c) {
        bj::value leaf = bm::new_node("노드 텍스트 " + std::to_string(c));
        auto& data = leaf.get_object()["data"].get_object();
        data["expand"] = true;
        data["icon"] = bj::array{"priority_1"};
        data["note"] = "메모";
        leaves.push_back(std::move(leaf));
      }
      mid.push_back(std::move(sub));
    }
    top.push_back(std::move(branch));
  }
  return root;
}

void BM_LoadNormaliseSave10k(benchmark::State& state) {
  TempDocs docs;
  bj::object doc = bm::new_doc("큰 맵", big_tree(99));  // 1 + 10 + 100 + 9,900 = 10,011 nodes
  if (!bm::save_doc("big", doc).ok()) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto loaded = bm::load_doc("big");
    auto mtime = bm::save_doc("big", loaded.value());
    benchmark::DoNotOptimize(mtime);
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(docs.dir() / "big.bmap"));
}
BENCHMARK(BM_LoadNormaliseSave10k)->Unit(benchmark::kMillisecond);

// The two halves of the above, to see where the time goes.
void BM_LoadNormalise10k(benchmark::State& state) {
  TempDocs docs;
  bj::object doc = bm::new_doc("큰 맵", big_tree(99));
  if (!bm::save_doc("big", doc).ok()) state.SkipWithError("save failed");
  for (auto _ : state) benchmark::DoNotOptimize(bm::load_doc("big"));
}
BENCHMARK(BM_LoadNormalise10k)->Unit(benchmark::kMillisecond);

void BM_Save10k(benchmark::State& state) {
  TempDocs docs;
  bj::object doc = bm::new_doc("큰 맵", big_tree(99));
  for (auto _ : state) benchmark::DoNotOptimize(bm::save_doc("big", doc));
}
BENCHMARK(BM_Save10k)->Unit(benchmark::kMillisecond);

void make_maps(const fs::path& dir, int count) {
  for (int i = 0; i < count; ++i) {
    bj::object doc = bm::new_doc("맵 " + std::to_string(i), big_tree(0));  // 111 nodes each
    if (!bm::save_doc("map " + std::to_string(i), doc).ok()) std::abort();
  }
  (void)dir;
}

// Gives every map file a new modification time, so the next listing parses them all again.
void touch_all(const fs::path& dir, std::int64_t ms) {
  const timespec t{ms / 1000, (ms % 1000) * 1'000'000};
  const timespec times[2] = {t, t};
  for (const auto& e : fs::directory_iterator(dir)) ::utimensat(AT_FDCWD, e.path().c_str(), times, 0);
}

void BM_ListMapSummariesCold(benchmark::State& state) {
  TempDocs docs;
  make_maps(docs.dir(), 1000);
  std::int64_t ms = 1'600'000'000'000;
  for (auto _ : state) {
    state.PauseTiming();
    touch_all(docs.dir(), ms += 1000);
    state.ResumeTiming();
    auto list = bm::list_map_summaries();
    if (list.size() != 1000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListMapSummariesCold)->Unit(benchmark::kMillisecond);

void BM_ListMapSummariesWarm(benchmark::State& state) {
  TempDocs docs;
  make_maps(docs.dir(), 1000);
  (void)bm::list_map_summaries();
  for (auto _ : state) {
    auto list = bm::list_map_summaries();
    if (list.size() != 1000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(list);
  }
}
BENCHMARK(BM_ListMapSummariesWarm)->Unit(benchmark::kMillisecond);

// What keeping a version costs a 2 MB map with 50 versions: a copy of its file and the pruning of
// its oldest, under the map's lock. In the trash, a map deleted with its own 50 versions: of another
// id (argument 0) or of the same id (1), which must not make a kept version any dearer.
void BM_KeepVersion2MB(benchmark::State& state) {
  TempDocs docs;
  bj::object doc = bm::new_doc("M", big_tree(52));
  const auto fill = [&](const char* id, std::int64_t created) {
    doc["createdAt"] = created;
    if (!bm::save_doc(id, doc).ok()) std::abort();
    for (int i = 0; i < 50; ++i)
      if (!bm::snapshot_doc_at(id, true, created + i).value()) std::abort();
  };
  const char* trashed = state.range(0) == 1 ? "M" : "N";
  fill(trashed, 1'000'000);
  if (!bm::delete_map(trashed).ok()) std::abort();
  fill("M", 2'000'000);
  std::int64_t ts = 3'000'000;
  for (auto _ : state) benchmark::DoNotOptimize(bm::snapshot_doc_at("M", true, ts++));
  state.counters["bytes"] = static_cast<double>(fs::file_size(docs.dir() / "M.bmap"));
}
BENCHMARK(BM_KeepVersion2MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseOutline10k(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10'000; ++i) {
    switch (i % 10) {
      case 0:
        text += "## 제목 " + std::to_string(i) + "\n";
        break;
      case 5:
        text += "메모 줄 " + std::to_string(i) + "\n";
        break;
      default:
        text.append(static_cast<std::size_t>(i % 4) * 2, ' ');
        text += "- **항목** " + std::to_string(i) + "\n";
    }
  }
  for (auto _ : state) {
    auto nodes = bm::parse_outline(text);
    benchmark::DoNotOptimize(nodes);
  }
}
BENCHMARK(BM_ParseOutline10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
