// Two processes (the editor and an MCP server) save one map at the same time while a third reads:
// every read must see one whole document, never a torn or mixed file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/node.hpp"
#include "platform/json.hpp"
#include "store/document.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

constexpr int kSaves = 300;

// Each writer's document has its own title and size, so a mix of the two cannot pass as either.
bj::object writer_doc(int writer) {
  bj::value root = new_node("writer " + std::to_string(writer));
  for (int i = 0; i < 100 * writer; ++i)
    root.get_object()["children"].get_array().push_back(new_node("node " + std::to_string(i)));
  return new_doc("writer " + std::to_string(writer), std::move(root));
}

[[noreturn]] void run_writer(int writer) {
  bj::object doc = writer_doc(writer);
  for (int i = 0; i < kSaves; ++i) {
    if (!save_doc("shared", doc).ok()) ::_exit(1);
  }
  ::_exit(0);
}

TEST(ConcurrentSave, EveryReadSeesAWholeDocument) {
  testing::TempEnv env;
  bj::object first = writer_doc(1);
  ASSERT_TRUE(save_doc("shared", first).ok());
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) run_writer(w + 1);
  }
  int reads = 0, bad = 0, running = 2;
  int status[2] = {0, 0};
  bool done[2] = {false, false};
  while (running > 0) {
    auto text = read_file(env.docs() / "shared.bmap");
    if (text) {
      ++reads;
      auto v = json::parse(*text);
      if (!v || !v->is_object()) {
        ++bad;
      } else {
        const std::string title(v->at("title").as_string());
        const std::size_t nodes = count_nodes(v->at("mindMap").at("root"));
        if (!((title == "writer 1" && nodes == 101) || (title == "writer 2" && nodes == 201))) ++bad;
      }
    }
    for (int w = 0; w < 2; ++w) {
      if (!done[w] && ::waitpid(writers[w], &status[w], WNOHANG) == writers[w]) {
        done[w] = true;
        --running;
      }
    }
  }
  for (int w = 0; w < 2; ++w) {
    ASSERT_TRUE(WIFEXITED(status[w]));
    EXPECT_EQ(WEXITSTATUS(status[w]), 0) << "writer " << w + 1 << " failed to save";
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  for (const auto& e : fs::directory_iterator(env.docs())) EXPECT_EQ(e.path().filename(), "shared.bmap");
}

}  // namespace
}  // namespace bm
