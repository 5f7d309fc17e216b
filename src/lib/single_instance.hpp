#pragma once
// One editor per user: the first start holds a lock file and listens on a Unix socket in a private
// folder; a later start hands its arguments over through the socket and ends.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/result.hpp"

namespace bm {

struct HandOver {
  std::vector<std::string> args;  // executable path first
  std::string cwd;
};

// The folder of the lock and the socket: "kr.brellowmarsh.app" in $XDG_RUNTIME_DIR, else in the
// user's cache folder; created 0700 and refused when it is a link or belongs to someone else.
Result<std::filesystem::path> instance_folder();
// The same check for a given folder (created when missing).
Result<std::filesystem::path> private_folder(const std::filesystem::path& folder);

// The running editor's side: accepts hand-overs from later starts of the same user.
class InstanceServer {
 public:
  InstanceServer(int lock_fd, int listen_fd);
  ~InstanceServer();
  InstanceServer(const InstanceServer&) = delete;
  InstanceServer& operator=(const InstanceServer&) = delete;

  // Starts accepting on a thread of its own; `on_hand_over` runs on that thread.
  void serve(std::function<void(HandOver)> on_hand_over);

 private:
  void accept_loop();

  int lock_fd_;
  int listen_fd_;
  std::function<void(HandOver)> on_hand_over_;
  std::thread thread_;
};

struct HandedOver {};
using InstanceClaim = std::variant<std::unique_ptr<InstanceServer>, HandedOver>;

// Becomes the running editor (the server) or hands `mine` to the one that runs (HandedOver).
Result<InstanceClaim> claim_instance(const std::filesystem::path& folder, const HandOver& mine);

// The wire form of a hand-over (length-prefixed texts), and its reading with limits.
std::string encode_hand_over(const HandOver& h);
Result<HandOver> decode_hand_over(std::string_view bytes);

}  // namespace bm
