#include "model/node.hpp"

#include <pthread.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/random.hpp"

namespace bm {

namespace bj = boost::json;

namespace {

// Random bytes drawn from the secure source in blocks: one system call per node would dominate
// the cost of parsing a large outline. The block is dropped after a fork, so that two processes
// never hand out the same bytes.
std::atomic<unsigned> fork_generation{0};

unsigned current_generation() {
  static const bool registered = [] {
    ::pthread_atfork(nullptr, nullptr, [] { fork_generation.fetch_add(1); });
    return true;
  }();
  (void)registered;
  return fork_generation.load(std::memory_order_relaxed);
}

class RandomPool {
 public:
  void take(unsigned char* out, std::size_t n) {
    const unsigned generation = current_generation();
    if (generation != generation_ || used_ + n > sizeof bytes_) {
      secure_random_bytes(bytes_);
      generation_ = generation;
      used_ = 0;
    }
    std::memcpy(out, bytes_ + used_, n);
    std::memset(bytes_ + used_, 0, n);  // handed out once only
    used_ += n;
  }

 private:
  unsigned char bytes_[4096] = {};
  std::size_t used_ = sizeof bytes_;
  unsigned generation_ = 0;
};

}  // namespace

std::string new_uid() {
  // The first twelve hex digits of a version-4 UUID are its first six bytes, all random (the
  // version and variant bits lie beyond them).
  static thread_local RandomPool pool;
  unsigned char b[6];
  pool.take(b, sizeof b);
  static constexpr char hex[] = "0123456789abcdef";
  std::string uid(12, '0');
  for (std::size_t i = 0; i < 6; ++i) {
    uid[2 * i] = hex[b[i] >> 4];
    uid[2 * i + 1] = hex[b[i] & 0x0F];
  }
  return uid;
}

bj::value new_node(std::string_view text) {
  bj::object data;
  data["text"] = text;
  data["uid"] = new_uid();
  bj::object node;
  node["data"] = std::move(data);
  node["children"] = bj::array();
  return node;
}

namespace {

// Repairs one node's own keys; its children are visited by the caller.
void repair_one(bj::value& v) {
  if (!v.is_object()) {
    v = new_node("");
    return;
  }
  bj::object& node = v.get_object();
  bj::value& data = node["data"];
  if (!data.is_object()) data = bj::object();
  bj::object& d = data.get_object();
  bj::value& uid = d["uid"];
  if (!uid.is_string() || uid.get_string().empty()) uid = new_uid();
  bj::value& text = d["text"];
  if (!text.is_string()) text = "";
  bj::value& children = node["children"];
  if (!children.is_array()) children = bj::array();
}

}  // namespace

void normalize_node(bj::value& root) {
  // Depth first with an explicit stack: trees as deep as the reader allows never exhaust the stack.
  // Children are pushed in reverse so that they are repaired first to last.
  std::vector<bj::value*> todo{&root};
  while (!todo.empty()) {
    bj::value* v = todo.back();
    todo.pop_back();
    repair_one(*v);
    bj::array& children = v->get_object()["children"].get_array();
    for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(&*it);
  }
}

std::size_t count_nodes(const bj::value& root) {
  std::size_t count = 0;
  std::vector<const bj::value*> todo{&root};
  while (!todo.empty()) {
    const bj::value* v = todo.back();
    todo.pop_back();
    ++count;
    if (const bj::array* children = node_children(*v)) {
      for (const auto& child : *children) todo.push_back(&child);
    }
  }
  return count;
}

std::string node_text(const bj::value& node) { return std::string(node_data_text(node, "text")); }

}  // namespace bm
