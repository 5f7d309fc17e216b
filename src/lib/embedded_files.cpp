/*
 * Finds and unpacks the page's files from a table compiled into the program. find_embedded
 * searches the table by the hash of a key and then confirms the key itself. serve_embedded maps a
 * request path to a key, with fallbacks, and decompresses the entry's Brotli data into a new
 * string. It takes the media type from the key that answered.
 */
#include "lib/embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "lib/asset_hash.hpp"

namespace bm {

const EmbeddedFile* find_embedded(std::span<const EmbeddedFile> table, std::string_view key) {
  const std::uint64_t h = asset_hash(key);
  // lower_bound lands on the first entry with this hash; walking on while the hash still matches
  // handles two keys that share one.
  auto it = std::lower_bound(table.begin(), table.end(), h,
                             [](const EmbeddedFile& f, std::uint64_t value) { return f.hash < value; });
  for (; it != table.end() && it->hash == h; ++it)
    if (it->key == key) return &*it;
  return nullptr;
}

namespace {

bool decompress(const EmbeddedFile& file, std::string& out) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return false;
  const std::uint8_t* next_in = file.data;
  std::size_t avail_in = file.size;
  BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t avail_out = 0;
    // With no output buffer given, the decoder keeps its output, which is drained with TakeOutput
    // after every call; a stream cut short ends the loop with NEEDS_MORE_INPUT and counts as a
    // failure.
    r = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, nullptr, nullptr);
    std::size_t size = 0;
    const std::uint8_t* chunk = BrotliDecoderTakeOutput(state, &size);
    out.append(reinterpret_cast<const char*>(chunk), size);
    while (BrotliDecoderHasMoreOutput(state)) {
      chunk = BrotliDecoderTakeOutput(state, &size);
      out.append(reinterpret_cast<const char*>(chunk), size);
    }
  }
  BrotliDecoderDestroyInstance(state);
  return r == BROTLI_DECODER_RESULT_SUCCESS;
}

}  // namespace

std::string media_type_for(std::string_view key) {
  const auto dot = key.rfind('.');
  // Only the text after the last dot counts, and case matters: "a.tar.gz" gives "gz", and
  // "LOGO.PNG" falls through to octet-stream.
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
  if (ext == "html") return "text/html; charset=utf-8";
  if (ext == "js" || ext == "mjs") return "text/javascript; charset=utf-8";
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "woff2") return "font/woff2";
  if (ext == "woff") return "font/woff";
  if (ext == "json") return "application/json";
  if (ext == "md") return "text/markdown; charset=utf-8";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "ico") return "image/x-icon";
  if (ext == "txt") return "text/plain; charset=utf-8";
  if (ext == "wasm") return "application/wasm";
  return "application/octet-stream";
}

Result<ServedFile> serve_embedded(std::span<const EmbeddedFile> table, std::string_view path) {
  const std::string requested = path.empty() || path == "/" ? "index.html" : std::string(path);
  const EmbeddedFile* file = find_embedded(table, requested);
  if (file == nullptr) file = find_embedded(table, requested + ".html");
  // For "/about" the keys tried are "/about", "/about.html", "/about/index.html", then
  // "/index.html"; a fallback to the start page is served as text/html, since the type follows the
  // answering key.
  if (file == nullptr) file = find_embedded(table, requested + "/index.html");
  if (file == nullptr) file = find_embedded(table, "/index.html");
  if (file == nullptr) return make_error("asset not found: " + requested);
  ServedFile served{std::string(file->key), media_type_for(file->key), {}};
  if (!decompress(*file, served.bytes)) return make_error("asset not found: " + requested);
  return served;
}

}  // namespace bm
