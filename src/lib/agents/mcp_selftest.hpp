#pragma once
// Command `mcp_selftest`: starts this executable in server mode as an agent application would,
// performs the MCP handshake, asks for the tool list and reports how many tools came back and how
// long it took.
#include <boost/json/value.hpp>

#include <chrono>
#include <filesystem>

#include "platform/result.hpp"

namespace bm::agents {

inline constexpr const char* kSelftestTimeoutText = "MCP 서버가 5초 안에 응답하지 않았습니다";

// The three request lines written to the server.
extern const char* const kSelftestRequests;

// {ok, tools, ms}, or an error text. `limit` is how long to wait for the tool list after the
// requests were written (5 seconds for the command; shorter in tests).
Result<boost::json::value> run_mcp_selftest(const std::filesystem::path& exe,
                                            std::chrono::milliseconds limit = std::chrono::seconds(5));

// The command body: the self-test of the own executable.
Result<boost::json::value> mcp_selftest();

}  // namespace bm::agents
