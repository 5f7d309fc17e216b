/*
 * Tests that serve_embedded maps request paths to entries of a Brotli-compressed file table and
 * returns each entry's decompressed bytes with a media type. The fixture compresses each content,
 * keeps the key and the compressed bytes alive, and sorts the entries by asset_hash of their keys,
 * as the build tool's table is sorted. The request cases cover an exact match, an added ".html", a
 * folder's "index.html", and a fall back to "/index.html" for anything else. With an empty table
 * the request fails with an error naming the path.
 */
#include "lib/embedded_files.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "lib/asset_hash.hpp"

namespace bm {
namespace {

// A small table built the way the build tool builds the real one.
class EmbeddedTable : public ::testing::Test {
 protected:
  void SetUp() override {
    add("/index.html", "<!doctype html><title>start</title>");
    add("/logo.svg", "<svg/>");
    add("/help.html", "help page");
    add("/docs/index.html", "docs index");
    // Five thousand repeated bytes compress to far fewer, so the decompression test checks that
    // the whole length, including the "end" tail, comes back.
    add("/assets/app-1.js", std::string(5000, 'x') + "end");
    std::sort(table_.begin(), table_.end(),
              [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.hash < b.hash; });
  }

  void add(const std::string& key, const std::string& content) {
    // The capacity is the encoder's worst case plus spare bytes; size goes in as that capacity and
    // comes back as the compressed length.
    auto& buffer = buffers_.emplace_back(BrotliEncoderMaxCompressedSize(content.size()) + 16);
    std::size_t size = buffer.size();
    ASSERT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                      reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                                      buffer.data()));
    auto& k = keys_.emplace_back(key);
    // The entry points into the deque-held key and buffer and records the compressed length, not
    // the content length.
    table_.push_back({k, asset_hash(k), buffer.data(), size});
  }

  // Deques keep the keys and buffers in place while the table points into them.
  std::deque<std::vector<std::uint8_t>> buffers_;
  std::deque<std::string> keys_;
  std::vector<EmbeddedFile> table_;
};

TEST_F(EmbeddedTable, RequestsResolveThroughTheFallbacks) {
  // Empty and "/" give the start page, "/help" gains ".html", "/docs" gains "/index.html", and an
  // unknown path falls back to "/index.html".
  const std::pair<const char*, const char*> cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/logo.svg", "/logo.svg"},
      {"/help", "/help.html"},
      {"/docs", "/docs/index.html"},
      {"/no/such/file", "/index.html"},
      {"/assets/app-1.js", "/assets/app-1.js"},
  };
  for (const auto& [path, key] : cases) {
    auto r = serve_embedded(table_, path);
    ASSERT_TRUE(r.ok()) << path;
    EXPECT_EQ(r->key, key) << path;
  }
}

TEST_F(EmbeddedTable, DecompressesTheWholeFileWithItsMediaType) {
  auto js = serve_embedded(table_, "/assets/app-1.js");
  ASSERT_TRUE(js.ok());
  EXPECT_EQ(js->bytes, std::string(5000, 'x') + "end");
  EXPECT_EQ(js->media_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(serve_embedded(table_, "/")->media_type, "text/html; charset=utf-8");
  EXPECT_EQ(serve_embedded(table_, "/logo.svg")->bytes, "<svg/>");
}

// With no entries even the start page is missing, and the error names the requested path rather
// than the fallback.
TEST(EmbeddedFiles, MissingStartPageIsReportedWithThePath) {
  std::vector<EmbeddedFile> empty;
  auto r = serve_embedded(empty, "/x.js");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "asset not found: /x.js");
}

}  // namespace
}  // namespace bm
