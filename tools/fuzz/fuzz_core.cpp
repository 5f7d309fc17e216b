// Random and mutation-based fuzz driver for the display-free core: JSON, outlines, document files,
// the MCP protocol and tools, versions, trash, settings and templates. Built by CMake with BM_FUZZ;
// the tests run each target for a few seconds, tools/fuzz/run.sh for as long as asked.
//
//   fuzz_core <target> <seconds> [seed]     targets: json outline doc mcp store all
//   fuzz_core time                          timing of large adversarial inputs
//
// A crash or sanitizer report ends the run; an oracle failure prints the input and aborts.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "mcp/protocol.hpp"
#include "mcp/stdio_server.hpp"
#include "mcp/tools.hpp"
#include "model/node.hpp"
#include "model/outline_parse.hpp"
#include "model/outline_write.hpp"
#include "platform/json.hpp"
#include "platform/utf8.hpp"
#include "store/document.hpp"
#include "store/map_list.hpp"
#include "store/settings.hpp"
#include "store/trash.hpp"
#include "store/user_templates.hpp"
#include "store/versions.hpp"
#include "temp_docs.hpp"

namespace fs = std::filesystem;
namespace bj = boost::json;
using Clock = std::chrono::steady_clock;

namespace {

// One generator for the whole run, seeded in main from the command line (1 by default), so a
// failing input can be reached again with the same seed after the same number of iterations.
std::mt19937_64 rng;

// Returns a value in [0, n), and 0 for n == 0 so callers can pass an empty size; the modulo leans
// slightly toward small values, which is harmless here.
std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); }
// True for about percent in 100: chance(0) is never true and chance(100) is always true.
bool chance(unsigned percent) { return pick(100) < percent; }

// Shows at most 2000 bytes of the input. %.*s stops at a NUL byte, so an input that contains one
// is shown cut short. The abort ends the run as a crash would.
[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "ORACLE FAILURE: %s\ninput (%zu bytes): %.*s\n", what.c_str(), input.size(),
               static_cast<int>(std::min<std::size_t>(input.size(), 2000)), input.data());
  std::abort();
}

// Pieces that exercise the grammars and the byte handling.
const std::vector<std::string> kTokens = {"#",
                                          "## ",
                                          "### ",
                                          "####### ",
                                          "- ",
                                          "* ",
                                          "+ ",
                                          "1. ",
                                          "10) ",
                                          "1000. ",
                                          "```",
                                          "```x",
                                          "\t",
                                          "  ",
                                          "    ",
                                          "\r\n",
                                          "\r",
                                          "\n",
                                          "\n\n",
                                          std::string(1, '\0'),
                                          "\xff",
                                          "\xc3",
                                          "\xed\xa0\x80",
                                          "가",
                                          "　",
                                          "\u2028",
                                          "\u00a0",
                                          "**",
                                          "__",
                                          "`",
                                          "[ ] ",
                                          "[x] ",
                                          "[X] ",
                                          "İ",
                                          "Σ",
                                          "ς",
                                          "a",
                                          "Z",
                                          "0",
                                          "9",
                                          ".",
                                          "..",
                                          "/",
                                          "\\",
                                          ":",
                                          "*",
                                          "?",
                                          "\"",
                                          "<",
                                          ">",
                                          "|",
                                          "-",
                                          "{",
                                          "}",
                                          "[",
                                          "]",
                                          ",",
                                          "\"\\u0000\"",
                                          "\\ud800",
                                          "\\u0061",
                                          "null",
                                          "true",
                                          "1e999",
                                          "-0",
                                          "9223372036854775807",
                                          "9223372036854775808",
                                          "-9223372036854775809",
                                          "18446744073709551616",
                                          "1.5",
                                          "0.1e-400"};

// Appends 0 to max_tokens pieces. Each piece is a kTokens entry 70% of the time and otherwise a
// raw byte, so the text is often invalid UTF-8.
std::string random_text(std::size_t max_tokens) {
  std::string s;
  const std::size_t n = pick(max_tokens + 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (chance(70))
      s += kTokens[pick(kTokens.size())];
    else
      s.push_back(static_cast<char>(pick(256)));
  }
  return s;
}

// A JSON value of random shape, with wrong types where nodes are expected.
bj::value random_json(int depth) {
  // At depth 0 only cases 0 to 5 (scalars and strings) can come up, which ends the recursion.
  // Above depth 0, case 6 makes an array and cases 7 and 8 make a node-like object.
  switch (pick(depth <= 0 ? 6 : 9)) {
    case 0:
      return nullptr;
    case 1:
      return chance(50);
    case 2: {
      // Includes both ends of the int64 range to test number edges.
      static const std::int64_t ints[] = {0, -1, 1, 7, INT64_MAX, INT64_MIN, 9, 10, -5, 99};
      return ints[pick(10)];
    }
    case 3:
      // A number above the int64 range, and a negative zero whose sign must survive a round trip.
      return chance(50) ? bj::value(UINT64_MAX) : bj::value(chance(50) ? 1.5 : -0.0);
    case 4:
    case 5: {
      std::string t = random_text(6);
      // Strings stored in the value are always valid UTF-8; lossy replaces any bad bytes.
      if (!bm::utf8::is_valid(t)) t = bm::utf8::lossy(t);
      return bj::value(t);
    }
    case 6: {
      bj::array a;
      for (std::size_t i = pick(4); i > 0; --i) a.push_back(random_json(depth - 1));
      return a;
    }
    default: {
      // Node-like object.
      bj::object o;
      if (chance(85)) {
        bj::object d;
        if (chance(85))
          d["text"] = chance(80) ? bj::value(random_json(0).is_string() ? "t" : "x") : random_json(0);
        if (chance(85))
          d["uid"] =
              chance(70) ? bj::value(std::string(1, static_cast<char>('a' + pick(4)))) : random_json(0);
        if (chance(20)) d["note"] = random_json(0);
        if (chance(10)) d["icon"] = random_json(1);
        // One time in ten, data is not an object at all.
        o["data"] = chance(90) ? bj::value(std::move(d)) : random_json(0);
      }
      if (chance(85)) {
        bj::array c;
        for (std::size_t i = pick(4); i > 0; --i) c.push_back(random_json(depth - 1));
        o["children"] = chance(90) ? bj::value(std::move(c)) : random_json(0);
      }
      if (chance(10)) o["extra"] = random_json(depth - 1);
      return o;
    }
  }
}

// A chain of nodes whose nesting lies around the reader's limit, with a random value at the tip.
bj::value deep_chain(std::size_t nodes) {
  // Builds a single-child chain: each new node is the only child of the previous one. tip always
  // points to the last node pushed, and the next push goes into tip's own children, not into the
  // array that holds tip, so the pointer stays valid.
  bj::value root = bj::object{{"data", bj::object{{"text", "c"}, {"uid", "c0"}}}, {"children", bj::array{}}};
  bj::value* tip = &root;
  for (std::size_t i = 1; i < nodes; ++i) {
    bj::array& c = tip->get_object()["children"].get_array();
    c.push_back(bj::object{{"data", bj::object{{"text", "c"}, {"uid", "c" + std::to_string(i)}}},
                           {"children", bj::array{}}});
    tip = &c.back();
  }
  // The tip may gain a random extra child, get data of a wrong shape, or lose its children array.
  if (chance(50)) tip->get_object()["children"].get_array().push_back(random_json(3));
  if (chance(30)) tip->get_object()["data"] = random_json(1);
  if (chance(30)) tip->get_object().erase("children");
  return root;
}

std::string mutate(std::string s) {
  // Applies 1 to 8 edits in a row to the same string.
  const std::size_t rounds = 1 + pick(8);
  for (std::size_t r = 0; r < rounds; ++r) {
    // at can equal the size, so inserts at the very end are possible.
    const std::size_t at = pick(s.size() + 1);
    switch (pick(7)) {
      case 0:
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(pick(256));
        break;
      case 1:
        s.insert(at, kTokens[pick(kTokens.size())]);
        break;
      case 2:
        // Removes up to 15 bytes; erase clamps the count at the end of the string.
        s.erase(at, pick(16));
        break;
      case 3: {
        // Duplicates a span of up to 64 bytes in place. At the end of the string (at == size) len
        // is 0 and nothing changes.
        const std::size_t len = pick(std::min<std::size_t>(s.size() - at, 64) + 1);
        s.insert(at, s.substr(at, len));
        break;
      }
      case 4:
        s.resize(at);
        break;
      case 5:
        // Runs of opening brackets push the nesting depth of JSON toward the parser's limit.
        s.insert(at, std::string(pick(40), chance(50) ? '[' : '{'));
        break;
      default:
        // Long runs of blanks, tabs, dashes, hashes or x test indentation and heading handling.
        s.insert(at, std::string(pick(300), static_cast<char>(" \t-#x"[pick(5)])));
        break;
    }
  }
  return s;
}

using TempHome = bm::bench::TempDocs;

// Writes the exact bytes, including NULs, and truncates any old content.
void write_bytes(const fs::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// False when any double anywhere in the tree is infinite or NaN. The round-trip checks skip such
// values because they are written back as null.
bool is_finite_everywhere(const bj::value& v) {
  if (v.is_double()) return std::isfinite(v.get_double());
  if (v.is_array()) {
    for (const auto& e : v.get_array())
      if (!is_finite_everywhere(e)) return false;
  }
  if (v.is_object()) {
    for (const auto& kv : v.get_object())
      if (!is_finite_everywhere(kv.value())) return false;
  }
  return true;
}

// Seeds for mutation: a full document, a bare root, a repeated key, escapes with a surrogate pair,
// and numbers out of range.
std::vector<std::string> seeds_json() {
  return {
      R"({"format":"brellowmarsh","version":1,"title":"T","mindMap":{"layout":"mindMap","root":{"data":{"text":"T","uid":"r"},"children":[{"data":{"text":"A","uid":"a","note":"n"},"children":[]}]},"theme":{"template":"default","config":{}},"view":null},"updatedAt":1,"createdAt":1})",
      R"({"root":{"data":{"text":"x"}}})", R"([1,2,{"a":"b","a":"c"}])", R"("\u00e9\ud83d\ude00")",
      R"({"a":1e999,"b":-0.0,"c":123456789012345678901234567890})"};
}

// ---- targets --------------------------------------------------------------------------------

void one_json(const std::string& text) {
  auto v = bm::json::parse(text);
  auto strict = bm::json::parse_strict(text);
  // parse_strict may only reject more than parse, never accept what parse rejects.
  if (strict && !v) fail("strict parse accepted what parse refused", text);
  if (!v) return;
  if (!is_finite_everywhere(*v)) return;  // infinities are written as null by design
  // Both the compact and the pretty output must parse back to an equal value.
  for (bool indent : {false, true}) {
    const std::string out = indent ? bm::json::pretty(*v) : bm::json::compact(*v);
    auto back = bm::json::parse(out);
    if (!back) fail("written JSON does not read back: " + back.error(), text);
    if (*back != *v) fail("JSON round trip changed the value", text);
  }
}

// Indexes only the first eight bytes of the literal; lossy turns any stray non-ASCII byte into
// valid UTF-8.
std::string plain_word() {
  std::string w;
  for (std::size_t i = 1 + pick(6); i > 0; --i) w.push_back(static_cast<char>("abcz19가Σ"[pick(8)]));
  return bm::utf8::lossy(w);
}

// A tree of plain texts (notes on the two top levels) must read back in the same shape.
bj::value plain_tree(int depth, int level) {
  // Three words in ten get a second word after a blank.
  std::string text = plain_word();
  if (chance(30)) text += " " + plain_word();
  bj::value n = bm::new_node(text);
  // Notes are added only at levels 0 and 1, the only levels the outline writer keeps them for.
  if (level < 2 && chance(30)) n.get_object()["data"].get_object()["note"] = plain_word();
  if (depth > 0)
    for (std::size_t i = pick(4); i > 0; --i)
      n.get_object()["children"].get_array().push_back(plain_tree(depth - 1, level + 1));
  return n;
}

// Compares node text, whether a note is present and its value, and the children in order,
// recursively. Uids and other fields are ignored.
bool same_shape(const bj::value& a, const bj::value& b) {
  if (bm::node_text(a) != bm::node_text(b)) return false;
  const auto& ad = a.at("data").get_object();
  const auto& bd = b.at("data").get_object();
  const bj::value* an = ad.if_contains("note");
  const bj::value* bn = bd.if_contains("note");
  if ((an != nullptr) != (bn != nullptr) || (an && *an != *bn)) return false;
  const auto& ac = a.at("children").get_array();
  const auto& bc = b.at("children").get_array();
  if (ac.size() != bc.size()) return false;
  for (std::size_t i = 0; i < ac.size(); ++i)
    if (!same_shape(ac[i], bc[i])) return false;
  return true;
}

// Clears every note from level 2 downward with an explicit stack before writing the markdown, so
// the comparison only covers what the format can hold.
void one_outline_round_trip() {
  bj::value tree = plain_tree(1 + static_cast<int>(pick(5)), 0);
  // Notes below the two top levels are not written.
  std::vector<bj::value*> todo;
  for (auto& c : tree.get_object()["children"].get_array())
    for (auto& g : c.get_object()["children"].get_array()) todo.push_back(&g);
  while (!todo.empty()) {
    bj::value* v = todo.back();
    todo.pop_back();
    v->get_object()["data"].get_object().erase("note");
    for (auto& c : v->get_object()["children"].get_array()) todo.push_back(&c);
  }
  // Writes the tree to markdown and reads it back; the result must have the same shape.
  const std::string md = bm::tree_to_markdown(tree);
  const bj::value back = bm::markdown_to_tree(md, "");
  if (!same_shape(tree, back)) fail("outline did not read back in the same shape", md);
}

// JSON text with keys that may repeat (also written with escapes) and string values that look like
// structure; returns whether some object names a key twice.
bool dup_json(std::string& out, int depth) {
  // The second key is an escape of the first, so repeats are found only by decoded name;
  // decoded[k] gives what keys[k] means.
  static const char* keys[] = {"\"a\"", "\"\\u0061\"", "\"b\"", "\"\\\"\"", "\"{\"", "\"\\\\\""};
  static const char* decoded[] = {"a", "a", "b", "\"", "{", "\\"};
  // Scalars whose string content looks like structure (quotes, braces, colons, commas) to catch
  // scanners that do not respect string bounds.
  static const char* scalars[] = {"1", "\"x\\\"y\"", "\"{\\\\\"", "\":,\"", "null", "\"}\"", "[]", "{}"};
  bool dup = false;
  if (depth <= 0 || chance(30)) {
    out += scalars[pick(8)];
  } else if (chance(30)) {
    out += "[";
    for (std::size_t i = pick(4); i > 0; --i) {
      dup |= dup_json(out, depth - 1);
      // i counts down to 1, so a comma follows every element but the last.
      if (i > 1) out += ",";
    }
    out += "]";
  } else {
    out += "{";
    std::set<std::string> seen;
    for (std::size_t i = pick(5); i > 0; --i) {
      const std::size_t k = pick(6);
      if (!seen.insert(decoded[k]).second) dup = true;
      out += keys[k];
      out += ":";
      dup |= dup_json(out, depth - 1);
      if (i > 1) out += ",";
    }
    out += "}";
  }
  return dup;
}

void one_strict() {
  std::string text;
  // The strict parser must fail exactly when some object repeats a key; plain parse must accept
  // every text the generator makes.
  const bool dup = dup_json(text, 4);
  auto v = bm::json::parse_strict(text);
  if (!bm::json::parse(text)) fail("generator made invalid JSON", text);
  if (v.ok() == dup)
    fail(dup ? "strict parse missed a repeated key" : "strict parse refused distinct keys", text);
}

void one_outline(const std::string& text) {
  // Every node parse_outline returns must already be in the form normalize_node gives, so
  // normalising a copy must not change it.
  bj::array top = bm::parse_outline(text);
  for (bj::value& n : top) {
    bj::value copy = n;
    bm::normalize_node(copy);
    if (copy != n) fail("parse_outline made a node that normalisation changes", text);
  }
  bj::value root = bm::markdown_to_tree(text, chance(50) ? "" : "__tmp__");
  const std::string md = bm::tree_to_markdown(root);
  // Checks UTF-8 only when the input is valid, since invalid input is allowed to give anything.
  if (bm::utf8::is_valid(text) && (!bm::utf8::is_valid(md) || !bm::utf8::is_valid(bm::json::compact(root))))
    fail("valid UTF-8 outline gave invalid UTF-8 texts", text);
  // The calls from here down only look for crashes and sanitizer reports; their results are
  // ignored.
  bm::parse_outline(md);
  bj::value junk = random_json(4);
  bm::tree_to_markdown(junk);
  std::string out;
  bm::write_outline_items(junk, pick(3), out);
  bm::clean_outline_text(text);
}

// Loading must never touch the file. A document that loads is saved again; a failed save must
// leave the bytes as they were, and a successful one must load back equal.
void one_doc(const TempHome& home, const std::string& bytes) {
  const fs::path file = home.docs() / "d.bmap";
  write_bytes(file, bytes);
  auto doc = bm::load_doc("d");
  if (read_bytes(file) != bytes) fail("load_doc changed the file", bytes);
  if (!doc) return;
  bj::object saved = *doc;
  auto mtime = bm::save_doc("d", saved);
  if (!mtime) {
    if (read_bytes(file) != bytes) fail("a failed save changed the file", bytes);
    return;
  }
  auto again = bm::load_doc("d");
  if (!again) fail("a saved document does not load again: " + again.error(), bytes);
  bj::value a = saved, b = *again;
  // Compared only when all numbers are finite, because infinities are saved as null.
  if (is_finite_everywhere(a) && a != b) fail("save and load changed the document", bytes);
  bm::list_map_summaries();
}

// Main keys are present 85% of the time and the others 40%. Values are mostly plausible (existing
// uids, known formats) and otherwise random JSON of any type.
bj::object random_args(const std::vector<std::string>& uids) {
  bj::object a;
  static const char* keys[] = {"map_id", "node_id", "parent_id", "new_parent_id", "markdown", "texts",
                               "index",  "title",   "layout",    "open",          "format",   "text",
                               "note",   "tags",    "hyperlink", "priority",      "progress", "query"};
  for (const char* k : keys) {
    const std::string key = k;
    const bool main_key = key == "map_id" || key == "node_id" || key == "new_parent_id" || key == "query" ||
                          key == "markdown" || key == "texts";
    if (!chance(main_key ? 85 : 40)) continue;
    if (key == "open") {
      a[key] = false;  // never start an editor from the fuzzer
    } else if (key == "map_id") {
      // "m" is the map this run keeps rewriting and "n" its mutated copy; otherwise the id is a
      // random value of any type.
      a[key] = chance(90) ? bj::value(chance(85) ? "m" : "n") : random_json(1);
    } else if ((key == "node_id" || key == "parent_id" || key == "new_parent_id") && chance(85) &&
               !uids.empty()) {
      // Node ids are usually real uids of map m, so tools reach their deeper paths.
      a[key] = uids[pick(uids.size())];
    } else if (key == "texts" && chance(70)) {
      a[key] = bj::array{"t", " ", random_json(0), "  u  "};
    } else if (key == "query" && chance(70)) {
      a[key] = chance(50) ? "t" : "Σ";
    } else if (key == "markdown" && chance(80)) {
      std::string t = random_text(30);
      a[key] = bm::utf8::lossy(t);
    } else if (key == "layout" && chance(70)) {
      a[key] = chance(50) ? "rightFishbone" : "mindMap ";
    } else if (key == "format" && chance(80)) {
      static const char* f[] = {"json", "markdown", "outline", "JSON"};
      // "JSON" in capitals tests whether format names are matched by case.
      a[key] = f[pick(4)];
    } else {
      a[key] = random_json(2);
    }
  }
  return a;
}

// Collects every string uid in the tree, depth first, and skips nodes, data or children of the
// wrong type.
void collect_uids(const bj::value& n, std::vector<std::string>& out) {
  if (!n.is_object()) return;
  if (const auto* d = n.get_object().if_contains("data"); d && d->is_object())
    if (const auto* u = d->get_object().if_contains("uid"); u && u->is_string())
      out.emplace_back(u->get_string());
  if (const auto* c = n.get_object().if_contains("children"); c && c->is_array())
    for (const auto& ch : c->get_array()) collect_uids(ch, out);
}

// Calls a random tool with random arguments on map m, then passes the same call through the
// message handler, then runs a mutated request line through the line server. The oracles: a failed
// tool leaves m.bmap unchanged, a readable map stays readable, and every reply is one JSON line.
void one_mcp(const TempHome& home, std::size_t iteration) {
  static const char* tools[] = {"list_maps",   "create_map",   "read_map",    "add_nodes",
                                "update_node", "move_node",    "delete_node", "replace_map",
                                "set_layout",  "search_nodes", "open_map",    "bogus"};
  // Now and then a fresh map "m" with colliding uids, and a damaged "n".
  // A map at the depth limit is slow to write and read (seconds each call under the sanitizers): it
  // comes late in each round of 1000, so that a short run makes random calls first, and stays for
  // five calls only.
  if (iteration % 50 == 0 || iteration % 1000 == 955) {
    // Example: iteration 950 matches the first test (950 % 50 == 0) and writes a chain of 1010 to
    // 1029 nodes; iteration 955 overwrites it with a random tree, so the deep map is used for
    // calls 950 to 954.
    bj::value root = iteration % 1000 == 950 ? deep_chain(1010 + pick(20)) : random_json(5);
    bj::object doc{{"title", "m"}, {"mindMap", bj::object{{"root", root}}}};
    write_bytes(home.docs() / "m.bmap", bm::json::pretty(doc));
    // "n" holds a mutated copy of the same document, usually damaged.
    write_bytes(home.docs() / "n.bmap", mutate(bm::json::pretty(doc)));
  }
  std::vector<std::string> uids;
  if (auto d = bm::load_doc("m")) collect_uids((*d)["mindMap"].at("root"), uids);
  // The bytes before the call, to check that a failing tool wrote nothing.
  const std::string before = read_bytes(home.docs() / "m.bmap");
  std::string name = tools[pick(12)];
  // open_map is turned into read_map, so the fuzzer never asks to show a map.
  if (name == "open_map") name = "read_map";
  const bj::object args = random_args(uids);
  auto reply = bm::mcp::execute_mcp_tool(name, args, [](std::string_view) { return bm::Status{}; });
  // Per-tool counts of ok and failed calls, kept across iterations.
  static std::map<std::string, std::pair<std::size_t, std::size_t>> stats;  // tool: ok, failed
  (reply ? stats[name].first : stats[name].second)++;
  // Prints the counts every 2000 iterations.
  if (iteration % 2000 == 1999)
    for (const auto& [tool, counts] : stats)
      std::printf("  %-13s ok %zu failed %zu\n", tool.c_str(), counts.first, counts.second);
  const std::string after = read_bytes(home.docs() / "m.bmap");
  // A tool that reports failure must leave m.bmap byte for byte as it was.
  if (!reply && after != before)
    fail("a failed tool changed the map: " + reply.error(), bm::json::compact(args));
  // If m was valid JSON before and still has content, it must still load after any tool.
  if (!after.empty() && !bm::load_doc("m") && bm::json::parse(before))
    fail("a tool left the map unreadable", bm::json::compact(args));

  // The protocol handler on the same arguments, and the line loop on a mutated request.
  bj::object msg{
      {"jsonrpc", "2.0"},
      {"id", random_json(1)},
      {"method", chance(80) ? "tools/call" : "ping"},
      {"params", bj::object{{"name", name == "create_map" ? "list_maps" : name}, {"arguments", args}}}};
  // Without an id the message is a notification.
  if (chance(10)) msg.erase("id");
  bm::mcp::handle_mcp_message(msg);
  std::string line = bm::json::compact(msg);
  if (chance(60)) line = mutate(line);
  // A line that names either tool is not served, so the line loop never creates or opens a map.
  if (line.find("create_map") != std::string::npos || line.find("open_map") != std::string::npos) return;
  // The same request as a single line (ending in CRLF or LF) and then as a batch of two.
  std::string input = line + (chance(50) ? "\r\n" : "\n") + "[" + line + "," + line + "]\n";
  // Both streams live in memory; open_memstream grows out_buf, which is freed below.
  FILE* in = ::fmemopen(input.data(), input.size(), "r");
  char* out_buf = nullptr;
  std::size_t out_size = 0;
  FILE* out = ::open_memstream(&out_buf, &out_size);
  bm::mcp::serve_mcp_lines(in, out);
  std::fclose(in);
  std::fclose(out);
  std::string_view replies(out_buf, out_size);
  std::size_t start = 0;
  // Each reply must end in a newline and parse as JSON; trailing bytes with no line end fail.
  while (start < replies.size()) {
    std::size_t end = replies.find('\n', start);
    if (end == std::string_view::npos) fail("reply without line end", replies);
    if (!bm::json::parse(replies.substr(start, end - start)))
      fail("reply line is not JSON", replies.substr(start));
    start = end + 1;
  }
  std::free(out_buf);
}

// Places files with odd names in the version and trash folders, and sometimes folders of versions
// in transit. It then calls list, read, snapshot, restore and purge, and round-trips random
// settings and templates files.
void one_store(const TempHome& home) {
  const fs::path vdir = home.docs() / ".버전" / "m";
  const fs::path tdir = home.docs() / ".휴지통";
  fs::create_directories(vdir);
  fs::create_directories(tdir);
  // Leading zeros, signs, the int64 edges and one past them, empty, dots, exponents, and id-dash
  // shapes, all for the stamp and key parsers.
  static const char* names[] = {"5",
                                "05",
                                "+5",
                                "-5",
                                "9223372036854775807",
                                "9223372036854775808",
                                "x",
                                "",
                                "1.2",
                                "-",
                                "+",
                                "1e3",
                                "..",
                                "m-1",
                                "m-",
                                "-9223372036854775808",
                                "가-3"};
  const std::string body = chance(50) ? bm::json::pretty(random_json(4)) : mutate(seeds_json()[0]);
  // Mostly .bmap names; the rest end in .tmp~.
  std::string vname = std::string(names[pick(17)]) + (chance(80) ? ".bmap" : ".tmp~");
  if (chance(20)) vname = bm::utf8::lossy(random_text(3)) + ".bmap";
  // Names with a slash are skipped, as is the bare ".bmap" an empty name gives.
  if (vname.find('/') == std::string::npos && vname != ".bmap") write_bytes(vdir / vname, body);
  std::string tname = std::string(names[pick(17)]) + ".bmap";
  if (tname.find('/') == std::string::npos) write_bytes(tdir / tname, body);
  // Folders named like version files, which the readers must pass over.
  if (chance(30)) fs::create_directories(tdir / (std::string("dir-") + std::to_string(pick(5)) + ".bmap"));
  // Folders of versions on their way: to and from the trash, purged, of any key or id.
  if (chance(30)) {
    static const char* kinds[] = {".휴지통 ", ".지움 ", ".되살림 ", ".되살림 0123456789abcdef "};
    const std::string tail = chance(50) ? std::string(names[pick(17)]) : bm::utf8::lossy(random_text(3));
    // The folder name is one of the kind prefixes followed by a tail.
    const fs::path on_the_way = home.docs() / ".버전" / (std::string(kinds[pick(4)]) + tail);
    std::error_code ec;
    // A file is written only when the folder was newly made; create_directories returns false when
    // the folder existed or the call failed.
    if (tail.find('/') == std::string::npos && fs::create_directories(on_the_way, ec))
      write_bytes(on_the_way / "7.bmap", body);
  }
  (void)bm::list_versions("m");
  (void)bm::read_version("m", static_cast<std::int64_t>(pick(10)) - 5);
  (void)bm::snapshot_doc_at("m", chance(50), static_cast<std::int64_t>(rng()));
  bm::list_trash();
  const std::string key = chance(70) ? std::string(names[pick(17)]) : bm::utf8::lossy(random_text(3));
  if (chance(50)) {
    // A map that restore reports back must load.
    if (auto id = bm::restore_trash(key); id && !bm::load_doc(*id)) fail("restored map does not load", key);
  } else {
    (void)bm::purge_trash(chance(80) ? std::optional<std::string_view>(key) : std::nullopt);
  }
  // Settings and templates files.
  const std::string settings =
      chance(50)
          ? mutate(
                R"({"docsDir":null,"apiKey":"k","model":null,"uiTheme":"dark","lastMap":"m","pinned":["a"],"prefs":{"x":1}})")
          : bm::json::compact(random_json(3));
  write_bytes(home.config() / "settings.json", settings);
  // Settings load from a mutated or random file and are written back with docs_dir cleared. The
  // API key, pinned list and prefs must then read back the same.
  bm::Settings s = bm::load_settings();
  bm::get_settings();
  s.docs_dir.reset();
  if (bm::set_settings(s)) {
    bm::Settings back = bm::load_settings();
    // Compared as written: a number beyond a double's range reads as infinity and is written as null.
    const auto written = [](const std::optional<bj::value>& v) { return v ? bm::json::compact(*v) : ""; };
    if (back.api_key != s.api_key || back.pinned != s.pinned || written(back.prefs) != written(s.prefs))
      fail("settings did not survive a write and a read", settings);
  }
  write_bytes(home.config() / "templates.json",
              chance(50)
                  ? mutate(R"([{"id":"u2","name":"가","markdown":"# 가\n- {b}"},{"id":"u1","name":"b"}])")
                  : random_text(20));
  // Whatever the file holds, the templates must read as an array, and writing them must give the
  // same array back unless it contains non-finite numbers.
  bj::value t = bm::get_user_templates();
  if (!t.is_array()) fail("templates read as no array", bm::json::compact(t));
  if (bm::set_user_templates(t) && bm::get_user_templates() != t && is_finite_everywhere(t))
    fail("templates changed on a round trip", bm::json::compact(t));
  bm::docs_dir();
}

using Target = std::function<void(std::size_t)>;

// Calls body with increasing indexes until the time is up, then prints how many ran.
void run_for(const char* name, double seconds, const Target& body) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::size_t i = 0;
  while (Clock::now() < end) body(i++);
  std::printf("%-8s %zu iterations in %.0f s\n", name, i, seconds);
  std::fflush(stdout);
}

// ---- timing of large inputs -----------------------------------------------------------------

template <typename F>
double seconds_of(F&& f) {
  // Wall-clock seconds of one call to f.
  const auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Times large inputs once each and prints the seconds; no oracle applies, the point is to see slow
// paths.
void timing(const TempHome& home) {
  auto report = [](const char* what, double s) { std::printf("%-55s %8.3f s\n", what, s); };
  const std::string long_line = "- " + std::string(10'000'000, 'x');
  report("parse_outline: one 10 MB line", seconds_of([&] { bm::parse_outline(long_line); }));
  const std::string spaces(10'000'000, ' ');
  report("parse_outline: 10 MB of blanks then x", seconds_of([&] { bm::parse_outline(spaces + "x"); }));
  std::string stars;
  for (int i = 0; i < 2'000'000; ++i) stars += "*_`";
  report("clean_outline_text: 6 MB of markers", seconds_of([&] { bm::clean_outline_text("- " + stars); }));
  std::string siblings;
  for (int i = 0; i < 100'000; ++i) siblings += "- item " + std::to_string(i) + "\n";
  bj::value wide;
  report("parse_outline: 100,000 siblings", seconds_of([&] { wide = bm::markdown_to_tree(siblings, "W"); }));
  std::string deep;
  // 2000 list lines, each indented two blanks more than the one before, so the outline nests 2000
  // deep.
  for (int i = 0; i < 2'000; ++i) deep += std::string(static_cast<std::size_t>(i) * 2, ' ') + "- d\n";
  bj::value deep_tree;
  report("parse_outline: 2,000-deep list", seconds_of([&] { deep_tree = bm::markdown_to_tree(deep, "D"); }));
  report("tree_to_markdown: 2,000-deep", seconds_of([&] { bm::tree_to_markdown(deep_tree); }));
  // As deep as a 10 MB outline can make it: one-blank unit, four levels per tab.
  for (std::size_t levels : {4'000u, 9'000u}) {
    std::string tabs = " - u\n";
    // Line i has i tabs. For 4000 levels that is 1000 lines and for 9000 levels 2250 lines, the
    // last holding 2249 tabs.
    for (std::size_t i = 0; i < levels / 4; ++i) tabs += std::string(i, '\t') + "- t\n";
    std::printf("(outline of %zu bytes)\n", tabs.size());
    report("markdown_to_tree + destroy: deep tab outline",
           seconds_of([&] { bm::markdown_to_tree(tabs, "T"); }));
    report("create_map: deep tab outline", seconds_of([&] {
             auto r = bm::mcp::execute_mcp_tool("create_map", bj::object{{"markdown", tabs}, {"open", false}},
                                                [](std::string_view) { return bm::Status{}; });
             std::printf("(%s)\n", r ? r->substr(0, 60).c_str() : r.error().c_str());
           }));
  }
  std::string notes = "- a\n";
  for (int i = 0; i < 200'000; ++i) notes += "note line\n";
  report("parse_outline: 200,000 note lines", seconds_of([&] { bm::parse_outline(notes); }));
  std::string nested(100'000, '[');
  report("json::parse: 100,000 open brackets", seconds_of([&] { (void)bm::json::parse(nested); }));
  std::string many_keys = "{";
  for (int i = 0; i < 200'000; ++i) many_keys += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // The closing key k0 repeats the first key, so the strict parser finds the repeat only at the
  // very end.
  many_keys += "\"k0\":0}";
  report("json::parse_strict: 200,000 keys", seconds_of([&] { (void)bm::json::parse_strict(many_keys); }));
  std::string dup_keys = "{";
  for (int i = 0; i < 1'000'000; ++i) dup_keys += "\"a\":1,";
  dup_keys += "\"a\":2}";
  report("json::parse: 1,000,000 equal keys", seconds_of([&] { (void)bm::json::parse(dup_keys); }));
  report("json::parse_strict: 1,000,000 equal keys",
         seconds_of([&] { (void)bm::json::parse_strict(dup_keys); }));
  std::string arr = "[";
  for (int i = 0; i < 1'000'000; ++i) arr += "{},";
  arr += "{}]";
  report("json::parse_strict: 1,000,000 empty objects",
         seconds_of([&] { (void)bm::json::parse_strict(arr); }));
  std::string long_string = "\"" + std::string(10'000'000, 'a') + "\"";
  report("json::parse_strict: 10 MB string", seconds_of([&] { (void)bm::json::parse_strict(long_string); }));

  // Documents and tools on the wide and the deep tree.
  bj::object wide_doc = bm::new_doc("W", wide);
  report("save_doc: 100,000 siblings", seconds_of([&] { (void)bm::save_doc("w", wide_doc); }));
  report("load_doc: 100,000 siblings", seconds_of([&] { (void)bm::load_doc("w"); }));
  const auto noop = [](std::string_view) { return bm::Status{}; };
  report("read_map outline: 100,000 siblings", seconds_of([&] {
           (void)bm::mcp::execute_mcp_tool("read_map", bj::object{{"map_id", "w"}}, noop);
         }));
  report(
      "search_nodes: 100,000 hits", seconds_of([&] {
        (void)bm::mcp::execute_mcp_tool("search_nodes", bj::object{{"query", "item"}, {"map_id", "w"}}, noop);
      }));
  report("add_nodes: 100,000 texts", seconds_of([&] {
           bj::array texts;
           for (int i = 0; i < 100'000; ++i) texts.push_back("t");
           (void)bm::mcp::execute_mcp_tool("add_nodes", bj::object{{"map_id", "w"}, {"texts", texts}}, noop);
         }));
  // A chain as deep as a document may be, each node with 10 kB of text.
  bj::value chain = bm::new_node(std::string(10'000, 'q'));
  bj::value* tip = &chain;
  // 600 children plus the root give a chain of 601 nodes, each with 10,000 bytes of text.
  for (int i = 0; i < 600; ++i) {
    bj::array& c = tip->get_object()["children"].get_array();
    c.push_back(bm::new_node(std::string(10'000, 'q')));
    tip = &c.back();
  }
  bj::object chain_doc = bm::new_doc("C", chain);
  auto saved = bm::save_doc("c", chain_doc);
  std::printf("(chain of 600 x 10 kB saved: %s)\n", saved ? "yes" : saved.error().c_str());
  report("search_nodes: 600-deep chain, 10 kB texts", seconds_of([&] {
           (void)bm::mcp::execute_mcp_tool("search_nodes", bj::object{{"query", "q"}, {"map_id", "c"}}, noop);
         }));
  report("read_map json: 600-deep chain", seconds_of([&] {
           (void)bm::mcp::execute_mcp_tool("read_map", bj::object{{"map_id", "c"}, {"format", "json"}}, noop);
         }));
  // A chain of 1015 nodes, the same length the doc target uses for the depth limit.
  bj::object deep_doc = bm::new_doc("D", deep_chain(1015));
  std::size_t deep_bytes = 0;
  report("save_doc: chain at the depth limit", seconds_of([&] { (void)bm::save_doc("deep", deep_doc); }));
  deep_bytes = fs::file_size(home.docs() / "deep.bmap");
  std::printf("(its file: %zu bytes)\n", deep_bytes);
  report("load_doc: chain at the depth limit", seconds_of([&] { (void)bm::load_doc("deep"); }));
  std::string many_lines;
  // 100,000 ping requests, one per line; the replies go to /dev/null.
  for (int i = 0; i < 100'000; ++i) many_lines += "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
  report("serve_mcp_lines: 100,000 pings", seconds_of([&] {
           FILE* in = ::fmemopen(many_lines.data(), many_lines.size(), "r");
           FILE* out = std::fopen("/dev/null", "w");
           bm::mcp::serve_mcp_lines(in, out);
           std::fclose(in);
           std::fclose(out);
         }));
  std::string title(1'000'000, 'a');
  report("title_to_file_stem: 1 MB title", seconds_of([&] { bm::title_to_file_stem(title); }));
  std::string blank_title;
  // U+3000 is three bytes in UTF-8, so 300,000 of them make 900,000 bytes.
  for (int i = 0; i < 300'000; ++i) blank_title += "\u3000";
  report("title_to_file_stem: 900 kB ideographic blanks",
         seconds_of([&] { bm::title_to_file_stem(blank_title); }));
  (void)home;
}

}  // namespace

// Modes: outline-shapes reads standard input and writes shapes; time runs the timings; every other
// target runs for the given seconds with the given seed.
int main(int argc, char** argv) {
  // The tools start "<self> --open <id>" to show a map; as the fuzzer that must do nothing.
  if (argc >= 2 && std::strcmp(argv[1], "--open") == 0) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_core json|outline|doc|mcp|store|all <seconds> [seed] | time\n");
    return 2;
  }
  const std::string target = argv[1];
  if (target == "outline-shapes") {
    // Differential check against a second implementation: reads a JSON array of outline texts on
    // standard input, writes for each the shape parse_outline gives ([text, note, children]).
    const std::string in(std::istreambuf_iterator<char>(std::cin), {});
    bj::array out;
    // The input must be a JSON array of strings; value() and get_string() throw otherwise.
    const bj::value texts = bm::json::parse(in).value();
    for (const bj::value& t : texts.get_array()) {
      // Held in a std::function so the lambda can call itself on the children.
      std::function<bj::value(const bj::value&)> shape = [&](const bj::value& n) -> bj::value {
        bj::array kids;
        for (const auto& c : n.at("children").get_array()) kids.push_back(shape(c));
        const bj::value* note = n.at("data").get_object().if_contains("note");
        return bj::array{bm::node_text(n), note ? *note : bj::value(nullptr), kids};
      };
      bj::array top;
      for (const auto& n : bm::parse_outline(t.get_string())) top.push_back(shape(n));
      out.push_back(top);
    }
    std::cout << bm::json::compact(out);
    return 0;
  }
  TempHome home;
  if (target == "time") {
    timing(home);
    return 0;
  }
  // 60 seconds when no time is given. atof gives 0 on text it cannot read, which makes each loop
  // run no iterations.
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60;
  rng.seed(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  const auto seeds = seeds_json();
  const bool all = target == "all";
  if (all || target == "json")
    run_for("json", seconds, [&](std::size_t) {
      // Half mutated seeds and half random values, plus raw token text 5% of the time; the
      // strict-parser check runs every iteration.
      one_json(chance(50) ? mutate(seeds[pick(seeds.size())]) : bm::json::compact(random_json(5)));
      if (chance(5)) one_json(random_text(40));
      one_strict();
    });
  if (all || target == "outline")
    run_for("outline", seconds, [&](std::size_t) {
      std::string t = random_text(60);
      // 30% of the time the input is a mutated sample outline with headings, nested lists, a code
      // fence, a note and a tab.
      if (chance(30))
        t = mutate("# Plan\n## Goals\n- ship\n  - test\n    1. x\n```\ncode\n```\nnote\n\t- tab\n");
      one_outline(t);
      one_outline_round_trip();
    });
  if (all || target == "doc")
    run_for("doc", seconds, [&](std::size_t) {
      // 3% of documents are chains at the depth limit, which are slow, so they are kept rare.
      if (chance(3)) {
        bj::object doc{{"title", "d"}, {"mindMap", bj::object{{"root", deep_chain(1015 + pick(20))}}}};
        one_doc(home, bm::json::compact(doc));
        return;
      }
      // Otherwise a mutated seed, or a document whose title, root and createdAt are random values
      // and which carries an id field.
      std::string bytes = chance(50)
                              ? mutate(seeds[pick(seeds.size())])
                              : bm::json::pretty(bj::object{{"title", random_json(0)},
                                                            {"mindMap", bj::object{{"root", random_json(6)}}},
                                                            {"createdAt", random_json(0)},
                                                            {"id", "x"}});
      one_doc(home, bytes);
    });
  if (all || target == "mcp") run_for("mcp", seconds, [&](std::size_t i) { one_mcp(home, i); });
  if (all || target == "store") run_for("store", seconds, [&](std::size_t) { one_store(home); });
  return 0;
}
