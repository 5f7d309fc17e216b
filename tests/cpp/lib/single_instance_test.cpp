/*
 * Tests the single-instance handshake. The first claim_instance in a private folder gets an
 * InstanceServer. A later claim sends its arguments and working folder to that server and gets
 * HandedOver. A socket file left by a released claim does not block a new server. private_folder
 * tightens a folder to owner-only access and refuses a symlink. The hand-over wire format
 * round-trips, and truncated, extended or nonsense input is refused.
 */
#include "lib/single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

namespace bm {
namespace {
namespace fs = std::filesystem;

class InstanceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("bm-instance-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(InstanceFolder, SecondStartHandsItsArgumentsToTheFirst) {
  auto folder = private_folder(dir_ / "run");
  ASSERT_TRUE(folder) << folder.error();
  auto first = claim_instance(*folder, {{"bm"}, "/"});
  ASSERT_TRUE(first) << first.error();
  auto* server = std::get_if<std::unique_ptr<InstanceServer>>(&*first);
  ASSERT_NE(server, nullptr);
  std::promise<HandOver> received;
  (*server)->serve([&](HandOver h) { received.set_value(std::move(h)); });

  // Arguments that start with a dash and hold non-ASCII text must arrive unchanged.
  auto second = claim_instance(*folder, {{"bm", "--open", "-회의"}, "/home"});
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<HandedOver>(*second));
  const HandOver got = received.get_future().get();
  EXPECT_EQ(got.args, (std::vector<std::string>{"bm", "--open", "-회의"}));
  EXPECT_EQ(got.cwd, "/home");
}

TEST_F(InstanceFolder, AStaleSocketDoesNotStopANewEditor) {
  auto folder = private_folder(dir_ / "run");
  ASSERT_TRUE(folder);
  {
    // Leaving the scope destroys the server, which releases the lock but leaves editor.sock
    // behind.
    auto crashed = claim_instance(*folder, {{"bm"}, "/"});
    ASSERT_TRUE(crashed);
  }  // lock released, socket file left behind
  ASSERT_TRUE(fs::exists(*folder / "editor.sock"));
  auto next = claim_instance(*folder, {{"bm"}, "/"});
  ASSERT_TRUE(next) << next.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceServer>>(*next));
}

TEST_F(InstanceFolder, FolderIsMadePrivateAndLinksAreRefused) {
  const fs::path open_folder = dir_ / "open";
  fs::create_directories(open_folder);
  // The folder starts fully open, so the 0700 check shows that private_folder tightened it.
  fs::permissions(open_folder, fs::perms::all);
  ASSERT_TRUE(private_folder(open_folder));
  struct stat st {};
  ASSERT_EQ(::stat(open_folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  fs::create_directory_symlink(open_folder, dir_ / "link");
  EXPECT_FALSE(private_folder(dir_ / "link"));
}

TEST(HandOverWire, RoundTripAndMalformedInput) {
  // An empty argument and one holding a newline check that argument boundaries survive encoding.
  const HandOver h{{"bm", "", "--open", "a\nb"}, "/tmp"};
  auto back = decode_hand_over(encode_hand_over(h));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, h.args);
  EXPECT_EQ(back->cwd, h.cwd);
  std::string encoded = encode_hand_over(h);
  EXPECT_FALSE(decode_hand_over(encoded.substr(0, encoded.size() - 1)));
  EXPECT_FALSE(decode_hand_over(encoded + "x"));
  // Four 0xff bytes alone must also be refused.
  EXPECT_FALSE(decode_hand_over(std::string("\xff\xff\xff\xff", 4)));
}

}  // namespace
}  // namespace bm
