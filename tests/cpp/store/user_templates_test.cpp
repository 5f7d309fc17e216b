#include "store/user_templates.hpp"

#include <gtest/gtest.h>

#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/temp_env.hpp"

namespace bm {
namespace {

TEST(UserTemplates, StoredAndReturnedWhole) {
  testing::TempEnv env;
  EXPECT_EQ(json::compact(get_user_templates()), "[]");
  const auto list = json::parse(R"([{"id":"u1","name":"회의","cat":"mine","createdAt":1}])").value();
  ASSERT_TRUE(set_user_templates(list).ok());
  EXPECT_EQ(read_file(env.config() / "templates.json").value(),
            "[\n  {\n    \"id\": \"u1\",\n    \"name\": \"회의\",\n    \"cat\": \"mine\",\n    "
            "\"createdAt\": 1\n  }\n]");
  EXPECT_EQ(get_user_templates(), list);
  ASSERT_TRUE(set_user_templates(json::parse(R"({"any":"value"})").value()).ok());
  EXPECT_EQ(json::compact(get_user_templates()), R"({"any":"value"})");
  testing::write_at(env.config() / "templates.json", "[1,", 1);
  EXPECT_EQ(json::compact(get_user_templates()), "[]");
}

}  // namespace
}  // namespace bm
