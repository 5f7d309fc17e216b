#include "lib/commands/open_request.hpp"

#include <gtest/gtest.h>

#include "lib/fake_app.hpp"

namespace bm {
namespace {

TEST(FindOpenArgument, Table) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> id;
  } cases[] = {
      {{"bm", "--open", "plan.bmap"}, "plan"},
      {{"bm", "--open", "plan"}, "plan"},
      {{"bm", "--open"}, std::nullopt},
      {{"bm"}, std::nullopt},
      {{"bm", "--open", "--open", "a"}, "--open"},
      {{"bm", "--open", "-x"}, "-x"},
      {{"bm", "--OPEN", "a"}, std::nullopt},
      {{"bm", "--open=a"}, std::nullopt},
      {{"bm", "-open", "a"}, std::nullopt},
      {{"bm", "--open", "a", "--open", "b"}, "a"},
      {{"bm", "--open", ".bmap"}, ".bmap"},
      {{"bm", "--open", "plan.BMAP"}, "plan.BMAP"},
      {{"bm", "--open", "plan.final.bmap"}, "plan.final"},
      {{"bm", "--open", "/home/u/maps/회의 준비.bmap"}, "회의 준비"},
      {{"bm", "--open", "C:\\Maps\\회의 준비.bmap"}, "회의 준비"},
      {{"bm", "--open", "C:\\Maps.d\\plan"}, "C:\\Maps.d\\plan"},
      {{"bm", "--open", "dir/.bmap"}, "dir/.bmap"},
      {{"bm", "--open", ""}, ""},
      {{"bm", "--open", "/home/u/plan.bmap/"}, "plan"},
      {{"bm", "--open", "C:\\Maps\\plan.bmap\\"}, "plan"},
      {{"bm", "--open", "/"}, "/"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_EQ(find_open_argument(c.args), c.id) << joined;
  }
}

TEST(SecondInstance, EmitsOpenMapThenBringsTheWindowBack) {
  testing::FakeApp app;
  on_second_instance(app, {"bm", "--open", "/x/plan.bmap"}, "/tmp");
  EXPECT_EQ(app.events, (std::vector<std::string>{"open-map \"plan\""}));
  EXPECT_EQ(app.window->log, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST(SecondInstance, WithoutOpenOnlyBringsTheWindowBack) {
  testing::FakeApp app;
  on_second_instance(app, {"bm"}, "/tmp");
  EXPECT_TRUE(app.events.empty());
  EXPECT_EQ(app.window->log, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST(SecondInstance, WithoutMainWindowStillEmits) {
  testing::FakeApp app;
  app.window = nullptr;
  on_second_instance(app, {"bm", "--open", "a"}, "/tmp");
  EXPECT_EQ(app.events, (std::vector<std::string>{"open-map \"a\""}));
}

}  // namespace
}  // namespace bm
