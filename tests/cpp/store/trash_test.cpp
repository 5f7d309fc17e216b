#include "store/trash.hpp"

#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "platform/json.hpp"
#include "store/file_io.hpp"
#include "store/map_commands.hpp"
#include "store/temp_env.hpp"
#include "store/version_folders.hpp"
#include "store/versions.hpp"
#include "support/other_process.hpp"
#include "support/small_disk.hpp"

namespace bm {
namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;
using testing::write_at;

std::string keys() {
  std::string s;
  for (const TrashEntry& e : list_trash_entries()) s += e.key + "=" + std::to_string(e.deleted_at) + " ";
  return s;
}

TEST(Trash, DeleteMovesTheFileUnderAKeyWithTheTime) {
  testing::TempEnv env;
  write_at(env.docs() / "회의.bmap", R"({"title":"회의록","mindMap":{"root":{"children":[{}]}}})", 1000);
  const std::int64_t before = now_ms();
  ASSERT_TRUE(delete_map("회의").ok());
  EXPECT_FALSE(fs::exists(env.docs() / "회의.bmap"));
  const auto entries = list_trash_entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].key, "회의-" + std::to_string(entries[0].deleted_at));
  EXPECT_GE(entries[0].deleted_at, before);  // from the key, not the older file time
  EXPECT_EQ(json::compact(list_trash()), R"([{"key":")" + entries[0].key +
                                             R"(","title":"회의록","deletedAt":)" +
                                             std::to_string(entries[0].deleted_at) + R"(,"nodeCount":2}])");
  Status missing = delete_map("회의");
  EXPECT_EQ(missing.error(), "삭제 실패: No such file or directory (os error 2)");
  EXPECT_EQ(delete_map("a/b").error(), "잘못된 문서 ID: a/b");
}

TEST(Trash, ListingOrderAndTimes) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  fs::create_directories(t);
  write_at(t / "a-b-300.bmap", "{}", 1);
  write_at(t / "handmade.bmap", "{}", 200);  // no time in the key: the file time
  write_at(t / "x-.bmap", "{}", 50);
  write_at(t / "same-300.bmap", "{}", 1);
  write_at(t / "bad-400.bmap", "{", 1);
  write_at(t / "other-500.txt", "{}", 1);
  std::string listed = keys();
  // equal times keep folder order
  std::string folder_order;
  for (const auto& e : fs::directory_iterator(t)) {
    const std::string stem = e.path().stem().string();
    if (stem == "a-b-300" || stem == "same-300") folder_order += stem + "=300 ";
  }
  EXPECT_EQ(listed, folder_order + "handmade=200 x-=50 ");
}

TEST(Trash, KeysAreCheckedBeforeAnyPathIsUsed) {
  testing::TempEnv env;
  const std::pair<std::string, const char*> cases[] = {
      {"", "잘못된 항목입니다"},     {"a/b", "잘못된 항목입니다"},
      {"a:b", "잘못된 항목입니다"},  {"a\\b", "잘못된 항목입니다"},
      {"a..b", "잘못된 항목입니다"}, {std::string("a\0b", 3), "잘못된 항목입니다"},
      {"a\nb", "잘못된 항목입니다"}, {"none-1", "휴지통에 없는 항목입니다"},
  };
  for (const auto& [key, error] : cases) {
    EXPECT_EQ(trash_entry_path(key).error(), error) << key;
    EXPECT_EQ(restore_trash(key).error(), error) << key;
    EXPECT_EQ(purge_trash(key).error(), error) << key;
  }
}

TEST(Trash, RestoreChoosesAFreeIdAndNeverOverwrites) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  fs::create_directories(t);
  write_at(t / "plan-100.bmap", R"({"title":"Plan"})", 5000);
  write_at(t / "plan-200.bmap", R"({"title":"Plan","v":2})", 6000);
  write_at(t / "untitled-300.bmap", R"({"mindMap":{}})", 7000);
  write_at(t / "broken-400.bmap", "{", 7000);
  write_at(env.docs() / "Plan.bmap", "{}", 8000);

  EXPECT_EQ(restore_trash("plan-200").value(), "Plan (2)");
  EXPECT_EQ(read_file(env.docs() / "Plan (2).bmap").value(), R"({"title":"Plan","v":2})");
  EXPECT_EQ(file_mtime_ms(env.docs() / "Plan (2).bmap"), 6000);  // moved, not rewritten
  EXPECT_EQ(read_file(env.docs() / "Plan.bmap").value(), "{}");
  EXPECT_EQ(restore_trash("untitled-300").value(), "untitled-300");
  EXPECT_NE(restore_trash("broken-400").error().find("line 1"), std::string::npos);
  // A dangling link under the title's name is a taken name, not a reason to fail.
  write_at(t / "gone-500.bmap", R"({"title":"Gone"})", 9000);
  fs::create_symlink(env.docs() / "nowhere", env.docs() / "Gone.bmap");
  EXPECT_EQ(restore_trash("gone-500").value(), "Gone (2)");
}

TEST(Trash, RestoredUnderAnotherIdTakesItsVersionsAlongAndLeavesTheNewMapsOwn) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  const fs::path old_versions = env.docs() / ".버전" / "M";
  fs::create_directories(t);
  fs::create_directories(old_versions);
  // M deleted at 1000, its edits held in the version of 900; a new "M" made since kept 1500.
  write_at(t / "M-1000.bmap", R"({"title":"M"})", 1);
  write_at(env.docs() / "M.bmap", R"({"title":"M"})", 1);
  for (const char* ts : {"500", "900", "1500"}) write_at(old_versions / (std::string(ts) + ".bmap"), ts, 1);
  write_at(old_versions / ".held", "900", 1);
  ASSERT_EQ(restore_trash("M-1000").value(), "M (2)");
  const auto stamps = [&](const char* id) {
    std::string s;
    for (std::int64_t ts : list_version_stamps(env.docs() / ".버전" / id)) s += std::to_string(ts) + " ";
    return s;
  };
  ASSERT_EQ(stamps("M (2)"), "900 500 ");
  EXPECT_EQ(read_file(env.docs() / ".버전" / "M (2)" / "900.bmap").value(), "900");
  EXPECT_EQ(read_file(env.docs() / ".버전" / "M (2)" / ".held").value(), "900");
  EXPECT_EQ(stamps("M"), "1500 ");
  EXPECT_FALSE(fs::exists(old_versions / ".held"));

  // An entry whose name has no time (made by hand) moves nothing.
  write_at(t / "handmade.bmap", R"({"title":"H"})", 1);
  fs::create_directories(env.docs() / ".버전" / "handmade");
  write_at(env.docs() / ".버전" / "handmade" / "1.bmap", "1", 1);
  EXPECT_EQ(restore_trash("handmade").value(), "H");
  EXPECT_EQ(stamps("handmade"), "1 ");
  EXPECT_EQ(stamps("H"), "");
}

// The root texts of the versions of `id`, newest first.
std::string version_texts(const fs::path& docs, const std::string& id) {
  std::string s;
  for (std::int64_t ts : list_version_stamps(docs / ".버전" / id)) {
    auto v = read_version(id, ts);
    s += v ? std::string(v->at("mindMap").at("root").at("data").at("text").get_string()) + " " : "? ";
  }
  return s;
}

// The held markers a versions folder has, by name.
std::string markers_in(const fs::path& dir) {
  std::string s;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().starts_with(".held")) s += it->path().filename().string() + " ";
  return s;
}

// Waits for the clock to move on: two steps never share a stamp.
void tick() {
  const std::int64_t t = now_ms();
  while (now_ms() == t) {
  }
}

// Turns a deletion into what an earlier build left: the entry's versions under its id, its held one
// marked `marker`, and no mark that they were ever moved.
void as_an_earlier_build_left_it(const fs::path& versions, const std::string& key,
                                 const std::string& marker) {
  const fs::path trashed = versions / trashed_folder_name(key);
  const fs::path own = versions / key.substr(0, key.rfind('-'));
  fs::create_directories(own);
  for (const auto& e : fs::directory_iterator(trashed)) {
    const std::string name = e.path().filename().string();
    fs::rename(e.path(), own / (name == ".held" ? marker : name));
  }
  fs::remove(trashed);
  fs::remove(versions / ".layout");
}

// Map M goes to the trash with an ordinary version and one holding an edit no save could write (an
// agent kept rewriting its file). What is done meanwhile under its id never takes the held one from
// it, nor gives it another map's, and 되살리기 brings it back with its own, the edit still held.
TEST(Trash, AMapInTheTrashKeepsItsVersionsAndItsHeldEditWhateverIsDoneUnderItsId) {
  const struct {
    const char* name;
    const char* earlier;  // deleted by an earlier build: the versions left under the id, the held
                          // one's marker named so (a trailing "-" takes the key)
    bool new_map_kept;    // a new map of the name saved, then 60 versions of it kept
    const char* renamed;  // the new map renamed so first
    bool full_disk;       // no room left on the disk at the restore
    const char* back_as;
  } cases[] = {
      {"a new map of the name saved, its versions kept past the limit", nullptr, true, nullptr, false,
       "M (2)"},
      {"the same after a deletion by an earlier build", ".held", true, nullptr, false, "M (2)"},
      {"the same, the held one marked apart by an earlier build", ".held-", true, nullptr, false, "M (2)"},
      {"the new map renamed, then its versions kept past the limit", nullptr, true, "N", false, "M"},
      {"a new map of the name, the disk full at the restore", nullptr, false, nullptr, true, "M (2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempEnv env;
    const fs::path versions = env.docs() / ".버전";
    write_at(env.docs() / "M.bmap",
             R"({"title":"M","createdAt":1000,"mindMap":{"root":{"data":{"text":"M"}}}})", 1000);
    ASSERT_TRUE(snapshot_map("M").value());
    tick();
    // The editor holds its user's edit in a version, then is closed.
    ASSERT_TRUE(testing::in_another_process([] {
      auto kept = snapshot_content("M", "M", bj::parse(R"({"root":{"data":{"text":"U1"}}})"));
      return kept && *kept;
    }));
    const std::vector<std::int64_t> own = list_version_stamps(versions / "M");
    ASSERT_EQ(own.size(), 2u);
    ASSERT_TRUE(delete_map("M").ok());
    const std::string key = list_trash_entries().at(0).key;
    if (c.earlier != nullptr) {
      const std::string marker = c.earlier;
      as_an_earlier_build_left_it(versions, key, marker.ends_with('-') ? marker + key : marker);
    }

    ASSERT_EQ(create_map("M", std::nullopt, std::nullopt, {}).value(), "M");
    std::string id = "M";
    if (c.new_map_kept) {
      const auto u2 = bj::parse(R"({"root":{"data":{"text":"M"},"children":[{"data":{"text":"U2"}}]}})");
      ASSERT_TRUE(save_map("M", "M", u2, std::nullopt, {}).ok());
      if (c.renamed != nullptr) id = rename_map("M", c.renamed, {}).value();
      for (int i = 1; i <= 60; ++i) ASSERT_TRUE(snapshot_doc_at(id, true, own.front() + 1000 + i).value());
    }
    if (c.full_disk) {
      ASSERT_TRUE(testing::on_a_full_disk([&] {
        auto back = restore_trash(key);
        return back && *back == c.back_as;
      }));
    } else {
      ASSERT_EQ(restore_trash(key).value(), c.back_as);
    }
    const fs::path back = versions / c.back_as;
    // Both its versions, the ordinary one too: the new map's 50 counted only the new map's own.
    EXPECT_EQ(list_version_stamps(back), own);
    EXPECT_EQ(markers_in(back), ".held ");
    const auto marked = read_file(back / ".held");
    EXPECT_EQ(marked ? *marked : "", std::to_string(own.front()));
    EXPECT_EQ(version_texts(env.docs(), c.back_as), "U1 M ");
    // Nothing of it is left with the new map.
    if (id != c.back_as) {
      EXPECT_EQ(markers_in(versions / id), "");
      for (std::int64_t ts : own) EXPECT_FALSE(fs::exists(versions / id / (std::to_string(ts) + ".bmap")));
    }
  }
}

// The root texts of the versions `list_versions` gives for `id`, newest first.
std::string listed_texts(const std::string& id) {
  std::string s;
  const bj::array listed = list_versions(id).value();
  for (const bj::value& e : listed) {
    auto v = read_version(id, e.at("ts").to_number<std::int64_t>());
    s += v ? std::string(v->at("mindMap").at("root").at("data").at("text").get_string()) + " " : "? ";
  }
  return s;
}

// Two maps of one id went to the trash one after the other, each with a version kept: whichever is
// brought back first, each comes back with its own version and never the other's, also while the
// other is still in the trash.
TEST(Trash, TwoEntriesOfOneIdEachGetBackTheirOwnVersions) {
  for (const bool older_first : {true, false}) {
    SCOPED_TRACE(older_first ? "the older restored first" : "the newer restored first");
    testing::TempEnv env;
    for (const char* text : {"첫", "둘"}) {
      const std::string created = text == std::string("첫") ? "1000" : "2000";
      write_at(env.docs() / "M.bmap",
               R"({"title":"M","createdAt":)" + created + R"(,"mindMap":{"root":{"data":{"text":")" + text +
                   R"("}}}})",
               1000);
      ASSERT_TRUE(snapshot_map("M").value());
      tick();
      ASSERT_TRUE(delete_map("M").ok());
      tick();
    }
    const auto entries = list_trash_entries();
    ASSERT_EQ(entries.size(), 2u);
    const std::string newer = entries[0].key;
    const std::string older = entries[1].key;
    const std::string first = older_first ? older : newer;
    const std::string second = older_first ? newer : older;
    const std::string first_id = restore_trash(first).value();
    EXPECT_EQ(listed_texts(first_id), older_first ? "첫 " : "둘 ");
    const std::string second_id = restore_trash(second).value();
    EXPECT_EQ(first_id, "M");
    EXPECT_EQ(second_id, "M (2)");
    EXPECT_EQ(version_texts(env.docs(), older == first ? first_id : second_id), "첫 ");
    EXPECT_EQ(version_texts(env.docs(), newer == first ? first_id : second_id), "둘 ");
  }
}

// What `list_versions` gives for `id`: each version's root text, "*" after the held one.
std::string history(const std::string& id) {
  std::string s;
  const bj::array listed = list_versions(id).value();
  for (const bj::value& e : listed) {
    auto v = read_version(id, e.at("ts").to_number<std::int64_t>());
    s += v ? std::string(v->at("mindMap").at("root").at("data").at("text").get_string()) : "?";
    s += e.as_object().contains("held") ? "* " : " ";
  }
  return s;
}

std::string doc_text(const char* text, const char* created_at) {
  return std::string(R"({"title":"M",)") +
         (created_at != nullptr ? R"("createdAt":)" + std::string(created_at) + "," : "") +
         R"("mindMap":{"root":{"data":{"text":")" + text + R"("}}}})";
}

// Map M with a version of its file ("M") and, newer, one holding an edit of its editor, now gone,
// that no save could write ("U1"); then M goes to the trash. Returns its key.
std::string trash_a_map_with_a_held_edit(const testing::TempEnv& env, const char* created_at) {
  write_at(env.docs() / "M.bmap", doc_text("M", created_at), 1000);
  EXPECT_TRUE(snapshot_map("M").value());
  tick();
  EXPECT_TRUE(testing::in_another_process([] {
    auto kept = snapshot_content("M", "M", bj::parse(R"({"root":{"data":{"text":"U1"}}})"));
    return kept && *kept;
  }));
  EXPECT_EQ(history("M"), "U1* M ");
  EXPECT_TRUE(delete_map("M").ok());
  return list_trash_entries().at(0).key;
}

// A new map M, its file kept as a version by a save ("N").
void make_a_new_map_of_the_name() {
  ASSERT_EQ(create_map("M", std::nullopt, std::nullopt, {}).value(), "M");
  ASSERT_TRUE(save_map("M", "M", bj::parse(R"({"root":{"data":{"text":"N"}}})"), std::nullopt, {}).ok());
}

// On a disk that refuses new folders and files, 되살리기 under another name still gives the map its
// history and its held edit, and the map that has its old name lists none of them.
TEST(Trash, ARestoreOnAFullDiskGivesTheMapItsHistoryUnderItsNewName) {
  testing::TempEnv env;
  testing::SmallDisk disk(env.docs());
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small disk here";
  const std::string key = trash_a_map_with_a_held_edit(env, "1000");
  make_a_new_map_of_the_name();
  ASSERT_EQ(history("M"), "M ");
  ASSERT_TRUE(disk.fill());
  ASSERT_EQ(restore_trash(key).value(), "M (2)");
  EXPECT_EQ(history("M (2)"), "U1* M ");
  EXPECT_EQ(history("M"), "M ");
}

// A copy of the map in the trash put back under its name (a backup: the same bytes, the same
// createdAt) is a map of its own: it lists none of the trashed map's versions, its own 50 take
// none of them, and the trashed map comes back with them all, its edit still held.
TEST(Trash, ACopyOfAMapInTheTrashIsAMapOfItsOwn) {
  testing::TempEnv env;
  const std::string key = trash_a_map_with_a_held_edit(env, "1000");
  fs::copy_file(env.docs() / ".휴지통" / (key + ".bmap"), env.docs() / "M.bmap");
  EXPECT_EQ(history("M"), "");
  const std::int64_t t = now_ms() + 1000;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(snapshot_doc_at("M", true, t + i).value());
  EXPECT_EQ(list_versions("M").value().size(), 50u);
  ASSERT_EQ(restore_trash(key).value(), "M (2)");
  EXPECT_EQ(history("M (2)"), "U1* M ");
  EXPECT_EQ(list_versions("M").value().size(), 50u);
}

// A map purged from the trash takes its versions with it: no map of its id, made before or after,
// lists them or counts them among its 50.
TEST(Trash, APurgedMapsVersionsBecomeNoOtherMaps) {
  const struct {
    const char* name;
    bool all;            // 휴지통 비우기 rather than 영구 삭제 of the one entry
    bool new_map_first;  // the new map of its name made before the purge
  } cases[] = {
      {"영구 삭제, a new map made before", false, true},
      {"휴지통 비우기, a new map made before", true, true},
      {"영구 삭제, a new map made after", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempEnv env;
    const std::string key = trash_a_map_with_a_held_edit(env, "1000");
    if (c.new_map_first) make_a_new_map_of_the_name();
    ASSERT_TRUE(purge_trash(c.all ? std::nullopt : std::optional<std::string_view>(key)).ok());
    if (!c.new_map_first) make_a_new_map_of_the_name();
    EXPECT_EQ(history("M"), "M ");
  }
}

// A map written by another program has no createdAt: in the trash its versions are still its own,
// never a new map's of its name.
TEST(Trash, AMapWithoutACreationTimeKeepsItsVersionsInTheTrash) {
  testing::TempEnv env;
  const std::string key = trash_a_map_with_a_held_edit(env, nullptr);
  make_a_new_map_of_the_name();
  EXPECT_EQ(history("M"), "M ");
  const std::int64_t t = now_ms() + 1000;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(snapshot_doc_at("M", true, t + i).value());
  ASSERT_EQ(restore_trash(key).value(), "M (2)");
  EXPECT_EQ(history("M (2)"), "U1* M ");
}

// An earlier build crashed while deleting M: the file was in the trash, the marker of its held edit
// still under its id. A new map of the name, deleted and purged since, takes neither the marker nor
// the held edit with it: M comes back with its edit held, also past the pruning.
TEST(Trash, AHeldEditLeftUnderItsIdByACrashedDeleteStaysHeldForItsMap) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  const fs::path v = env.docs() / ".버전" / "M";
  fs::create_directories(t);
  fs::create_directories(v);
  write_at(t / "M-2000.bmap", doc_text("M", "1000"), 2000);
  write_at(v / "1200.bmap", doc_text("M", "1000"), 1200);
  write_at(v / "1500.bmap", doc_text("U1", "1000"), 1500);
  write_at(v / ".held", "1500", 1500);
  ASSERT_EQ(create_map("M", std::nullopt, std::nullopt, {}).value(), "M");
  tick();
  ASSERT_TRUE(delete_map("M").ok());
  for (const TrashEntry& e : list_trash_entries()) {
    if (e.key == "M-2000") continue;
    ASSERT_TRUE(purge_trash(e.key).ok());
  }
  ASSERT_EQ(restore_trash("M-2000").value(), "M");
  const std::int64_t later = now_ms() + 1000;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(snapshot_doc_at("M", true, later + i).value());
  const std::string listed = history("M");
  EXPECT_NE(listed.find("U1* "), std::string::npos) << listed;
}

// A delete, restore or purge stopped at any step (the process killed) leaves each version with its
// map and the held one held: settling, at the next listing, finishes or undoes the step by the
// folders' names and whether the entry is still in the trash.
TEST(Trash, AnInterruptedMoveOfVersionsIsFinishedOrUndone) {
  const std::string key = "M-5000";
  const std::string digest = key_digest(key);
  const struct {
    const char* name;
    std::string folder;  // where the versions were left
    bool entry;          // the entry still in the trash
    const char* m2;      // "M (2)" has a file
    const char* owner;   // whose history they are after settling; nullptr: the entry's, restored
    bool gone;           // they are gone (a purge finished)
  } cases[] = {
      {"delete stopped before its file moved", trashed_folder_name(key), false, nullptr, "M", false},
      {"restore stopped before its file moved", restoring_folder_name(digest, "M (2)"), true, nullptr,
       nullptr, false},
      {"restore stopped after its file moved", restoring_folder_name(digest, "M (2)"), false, "M (2)",
       "M (2)", false},
      {"purge stopped before its entry went", purging_folder_name(key), true, nullptr, nullptr, false},
      {"purge stopped after its entry went", purging_folder_name(key), false, nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempEnv env;
    const fs::path v = env.docs() / ".버전";
    fs::create_directories(v / c.folder);
    fs::create_directories(env.docs() / ".휴지통");
    write_at(v / c.folder / "1000.bmap", doc_text("A", "1"), 1000);
    write_at(v / c.folder / ".held", "1000", 1000);
    write_at(v / ".layout", "2\n", 1000);
    write_at(env.docs() / "M.bmap",
             doc_text("M", c.owner != nullptr && std::string(c.owner) == "M" ? "1" : "2"), 1000);
    if (c.entry) write_at(env.docs() / ".휴지통" / (key + ".bmap"), doc_text("A", "1"), 1000);
    if (c.m2 != nullptr) write_at(env.docs() / (std::string(c.m2) + ".bmap"), doc_text("A", "1"), 1000);
    (void)list_trash();
    EXPECT_FALSE(fs::exists(v / c.folder));
    if (c.gone) {
      EXPECT_EQ(history("M"), "");
      continue;
    }
    const std::string owner = c.owner != nullptr ? std::string(c.owner) : restore_trash(key).value();
    EXPECT_EQ(history(owner), "A* ");
    if (owner != "M") {
      EXPECT_EQ(history("M"), "");
    }
  }
}

// Versions a restore could not bring into the id's folder (it has a held version of its own: no
// marker is replaced) wait beside it, and the map lists, keeps and prunes them as its own.
TEST(Trash, VersionsWaitingForTheirMapAreItsOwn) {
  testing::TempEnv env;
  const fs::path v = env.docs() / ".버전";
  const std::string waiting = restoring_folder_name(key_digest("M-5000"), "M");
  fs::create_directories(v / waiting);
  fs::create_directories(v / "M");
  write_at(v / waiting / "1000.bmap", doc_text("A", "1"), 1000);
  write_at(v / waiting / ".held", "1000", 1000);
  write_at(v / "M" / "2000.bmap", doc_text("B", "1"), 1000);
  write_at(v / "M" / ".held", "2000", 1000);
  write_at(env.docs() / "M.bmap", doc_text("M", "1"), 1000);
  EXPECT_EQ(history("M"), "B* A* ");
  EXPECT_TRUE(fs::exists(v / waiting / ".held"));
  // A save lets both holds go; the pruning then counts them among the map's 50.
  ASSERT_TRUE(save_map("M", "M", bj::parse(R"({"root":{"data":{"text":"M"}}})"), std::nullopt, {}).ok());
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(snapshot_doc_at("M", true, 3000 + i).value());
  EXPECT_EQ(list_versions("M").value().size(), 50u);
  EXPECT_EQ(read_version("M", 1000).error(), "버전을 찾을 수 없습니다");
  // Deleting the map takes them along with its own.
  ASSERT_TRUE(delete_map("M").ok());
  ASSERT_EQ(restore_trash(list_trash_entries().at(0).key).value(), "M");
  EXPECT_EQ(list_versions("M").value().size(), 50u);
  EXPECT_FALSE(fs::exists(v / waiting));
}

// Versions an earlier build left under the id of a map it deleted wait there while the disk refuses
// the folder they are to move to: the map that has the id now still neither lists them nor lets
// their hold go, and once there is room they move, and come back with their map.
TEST(Trash, LeftoversOfAnEarlierBuildKeptApartUntilTheDiskHasRoomToMoveThem) {
  testing::TempEnv env;
  testing::SmallDisk disk(env.docs());
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small disk here";
  const fs::path v = env.docs() / ".버전" / "M";
  fs::create_directories(env.docs() / ".휴지통");
  fs::create_directories(v);
  write_at(env.docs() / ".휴지통" / "M-2000.bmap", doc_text("M", "1000"), 2000);
  write_at(v / "1200.bmap", doc_text("M", "1000"), 1200);
  write_at(v / "1500.bmap", doc_text("U1", "1000"), 1500);
  write_at(v / ".held", "1500", 1500);
  write_at(v / "4000.bmap", doc_text("N", "3000"), 4000);
  write_at(env.docs() / "M.bmap", doc_text("N", "3000"), 4000);
  ASSERT_TRUE(disk.fill());
  EXPECT_EQ(history("M"), "N ");
  release_held_version("M");  // a save of the map that has the id
  disk.empty();
  EXPECT_EQ(history("M"), "N ");
  ASSERT_EQ(restore_trash("M-2000").value(), "M (2)");
  EXPECT_EQ(history("M (2)"), "U1* M ");
}

TEST(Trash, MovingNeverReplacesAnExistingFile) {
  testing::TempEnv env;
  write_at(env.docs() / "a", "a", 1);
  write_at(env.docs() / "b", "b", 1);
  EXPECT_EQ(rename_no_replace(env.docs() / "a", env.docs() / "b"), EEXIST);
  EXPECT_EQ(read_file(env.docs() / "a").value(), "a");
  EXPECT_EQ(read_file(env.docs() / "b").value(), "b");
  EXPECT_EQ(rename_no_replace(env.docs() / "a", env.docs() / "c"), 0);
  EXPECT_EQ(read_file(env.docs() / "c").value(), "a");
}

TEST(Trash, PurgeTakesTheEntrysVersionsAlong) {
  testing::TempEnv env;
  const fs::path t = env.docs() / ".휴지통";
  EXPECT_TRUE(purge_trash(std::nullopt).ok());  // no folder: nothing to do
  fs::create_directories(t);
  write_at(t / "a-1.bmap", "{}", 1);
  write_at(t / "b-2.bmap", "{}", 1);
  write_at(t / "c-3.bmap", "not json", 1);
  // Each entry's versions, held one and all; "a" has a map of its own with one too.
  const fs::path v = env.docs() / ".버전";
  for (const std::string& dir : {trashed_folder_name("a-1"), std::string("a"), trashed_folder_name("b-2"),
                                 trashed_folder_name("c-3")}) {
    fs::create_directories(v / dir);
    write_at(v / dir / "5.bmap", "{}", 1);
    write_at(v / dir / ".held", "5", 1);
  }
  ASSERT_TRUE(purge_trash("a-1").ok());
  EXPECT_EQ(keys(), "b-2=2 ");
  EXPECT_FALSE(fs::exists(v / trashed_folder_name("a-1")));
  EXPECT_TRUE(fs::exists(v / "a" / ".held"));
  EXPECT_TRUE(fs::exists(v / "a" / "5.bmap"));
  ASSERT_TRUE(purge_trash(std::nullopt).ok());
  EXPECT_EQ(keys(), "");
  EXPECT_FALSE(fs::exists(v / trashed_folder_name("b-2")));
  EXPECT_TRUE(fs::exists(t / "c-3.bmap"));  // never listed, so never purged
  EXPECT_TRUE(fs::exists(v / trashed_folder_name("c-3") / "5.bmap"));
}

}  // namespace
}  // namespace bm
