#include "mcp/node_search.hpp"

#include <glib.h>

#include "mcp/node_ops.hpp"
#include "model/node.hpp"
#include "platform/utf8.hpp"

namespace bm::mcp {

namespace bj = boost::json;

namespace {

bool is_cased(gunichar c) { return g_unichar_islower(c) || g_unichar_isupper(c) || g_unichar_istitle(c); }

void append_utf8(std::string& out, gunichar c) {
  char buf[6];
  out.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(c, buf)));
}

}  // namespace

namespace {

// Code point by code point with the two context rules of full lower-casing: İ becomes "i" and a
// combining dot, and a capital sigma ending a word (after a cased letter) becomes ς. Appends to
// `out`, so that a search reuses one buffer for every node.
void append_lower_case(std::string& out, std::string_view text) {
  gunichar prev = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Two shortcuts for what maps mostly hold, a search lowering every text of the map: ASCII, and
    // Hangul syllables, which have no case and are copied as they stand.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      prev = byte;
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t length = utf8::next(text, i, &c);
    if (c >= 0xAC00 && c <= 0xD7A3) {
      out.append(text.substr(i, length));
      prev = c;
      i += length;
      continue;
    }
    i += length;
    if (c == 0x130) {
      out += "i\u0307";
    } else if (c == 0x3A3) {
      char32_t next = 0;
      const bool word_ends = i >= text.size() || (utf8::next(text, i, &next), !is_cased(next));
      append_utf8(out, prev != 0 && is_cased(prev) && word_ends ? 0x3C2 : 0x3C3);
    } else {
      append_utf8(out, g_unichar_tolower(c));
    }
    prev = c;
  }
}

}  // namespace

std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_lower_case(out, text);
  return out;
}

namespace {

std::string joined_path(const std::vector<std::string_view>& path) {
  std::string out;
  for (const std::string_view part : path) {
    if (!out.empty()) out += " > ";
    out += part;
  }
  return out;
}

// `lowered` is a buffer kept between calls.
bool contains_lowered(std::string_view text, std::string_view lower_query, std::string& lowered) {
  lowered.clear();
  append_lower_case(lowered, text);
  return lowered.find(lower_query) != std::string::npos;
}

bool is_hit(const bj::value& node, std::string_view text, std::string_view lower_query,
            std::string& lowered) {
  if (contains_lowered(text, lower_query, lowered)) return true;
  return contains_lowered(node_data_text(node, "note"), lower_query, lowered);
}

}  // namespace

std::size_t search_subtree(const bj::value& node, std::string_view lower_query,
                           std::vector<std::string_view>& path, std::vector<SearchHit>& hits,
                           std::size_t max_hits) {
  // An explicit stack (deep trees must not exhaust recursion); a null entry pops the path.
  // Paths are joined only for the hits kept: joining one for every hit of a deep chain of long
  // texts costs time and memory quadratic in the size of the map.
  std::size_t found = 0;
  std::string lowered;
  std::vector<const bj::value*> stack{&node};
  while (!stack.empty()) {
    const bj::value* n = stack.back();
    stack.pop_back();
    if (n == nullptr) {
      path.pop_back();
      continue;
    }
    const std::string_view text = node_data_text(*n, "text");
    path.push_back(text);
    if (is_hit(*n, text, lower_query, lowered)) {
      ++found;
      if (hits.size() < max_hits) hits.push_back({node_uid(*n), std::string(text), joined_path(path)});
    }
    stack.push_back(nullptr);
    if (const bj::array* children = node_children(*n)) {
      for (auto it = children->rbegin(); it != children->rend(); ++it) stack.push_back(&*it);
    }
  }
  return found;
}

}  // namespace bm::mcp
