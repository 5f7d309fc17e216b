#pragma once
// Calls one command of the program's table as the shell would and waits for its one reply.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "lib/commands/commands.hpp"
#include "platform/json.hpp"

namespace bm::testing {

// The reply as compact JSON, "error: " and the text for a failure, or "unknown" for a name the
// table does not hold.
inline std::string call_command(AppHandle& app, std::string name, std::string_view args) {
  auto parsed = json::parse(args);
  EXPECT_TRUE(parsed.ok()) << args;
  if (!parsed) return "bad test arguments";
  auto promise = std::make_shared<std::promise<std::string>>();
  auto future = promise->get_future();
  CommandCall call{
      std::move(name), std::move(parsed).value(),
      [promise](CommandReply r) { promise->set_value(r ? json::compact(*r) : "error: " + r.error()); }, &app};
  if (!dispatch_command(std::move(call))) return "unknown";
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "no reply";
  return future.get();
}

// The reply parsed back, for checks on its parts.
inline boost::json::value call_value(AppHandle& app, std::string name, std::string_view args) {
  const std::string reply = call_command(app, std::move(name), args);
  auto v = json::parse(reply);
  EXPECT_TRUE(v.ok()) << reply;
  return v ? std::move(v).value() : boost::json::value();
}

}  // namespace bm::testing
