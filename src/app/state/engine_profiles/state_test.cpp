/*
 * Tests the profile list through its public methods, with a runtime that runs each coroutine to
 * its end and a fetcher that only records what it was asked to start. Most tests walk a table of
 * cases: a list is built from stored records, an entry's info is forced with set_info where
 * needed, one operation runs, and a snapshot and the captured log are compared with the case.
 * Since the recording fetcher never ends a fetch, a started profile stays Fetching. The test of
 * simultaneous checks uses worker threads and a counting fetcher of its own.
 */
#include "src/app/state/engine_profiles/state.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "src/app/state/engine_profiles/builtin_profile_options.hpp"
#include "src/app/state/engine_profiles/testing.hpp"
#include "src/record/core/usi_protocol.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::state::engine_profiles {
namespace {
namespace state_test {

using tavum::shogi::usi::OptionValue;
using tavum::shogi::usi::OptionWarning;
using testing::eight_cores_16_gib;
using testing::key;
using testing::stored;
using usi_protocol::OptionKind;
using Name = EngineProfilesState::Name;

// Need not exist on the test machine: the list only stores and compares it, and the search for a
// book beside it is meant to find none.
const std::filesystem::path kBuiltinPath = "/opt/tavum/engines/TavumEngine-v1/TavumEngine";

// Drops the slot and the notifier it is given, so no outcome ever arrives. The vector has no lock,
// which suits the fixture's runtime but not starts from several threads.
class RecordingFetcher final : public EngineInfoFetcher {
 public:
  void start(ProfileSlot, std::filesystem::path engine_path, EngineProfilesNotifier) override {
    started.push_back(std::move(engine_path));
  }
  // In order of the calls. It outlives a single list, so a test that checks it in a loop has to
  // clear it first.
  std::vector<std::filesystem::path> started;
};

// The built-in profile's values on the test machine, where no book lies beside kBuiltinPath.
OptionValues machine_defaults() {
  // On the eight-core, 16 GiB test machine the defaults come to 7 threads and a hash of 1024.
  // Tests compare this map whole, so a default that is added or dropped must be changed here too.
  return {{key("Threads"), OptionValue::integer(7)},
          {key("USI_Hash"), OptionValue::integer(1024)},
          {key("USI_OwnBook"), OptionValue::boolean(false)},
          {key("NetworkDelay"), OptionValue::integer(0)},
          {key("NetworkDelay2"), OptionValue::integer(kBuiltinNetworkDelay2Milliseconds)},
          {key("BookFile"), OptionValue::text("no_book")}};
}

// Indexed by the variant's alternative number, so the names must stand in the order in which
// EngineInfo declares its alternatives; a new alternative needs its name at the same place.
std::string info_name(const EngineInfo& info) {
  static constexpr const char* kNames[] = {"PathNotSet", "NotFetched", "Fetching", "Fetched", "FailedToFetch"};
  return kNames[info.variant().index()];
}

// "id name info" per profile, "; " between them: the list at a glance.
std::string outline(const EngineProfilesSnapshot& snapshot) {
  std::string text;
  for (const EngineProfileEntry& entry : snapshot.profiles) {
    // The separator goes before every profile but the first, so the text has none at its end.
    if (!text.empty()) text += "; ";
    text += entry.id.text() + " " + entry.name.text() + " " + info_name(entry.info);
  }
  return text;
}

// The framework builds a new fixture for each test, but the cases inside one test share its
// runtime, channel and fetcher.
class EngineProfilesStateTest : public ::testing::Test {
 protected:
  // Every list gets a sender of the same channel and the same fetcher. Without arguments it makes
  // the list of a first start: no stored records and a known engine path.
  EngineProfilesState make(PersistedEngineProfiles stored_list = {},
                           std::optional<std::filesystem::path> builtin_path = kBuiltinPath) {
    return EngineProfilesState(std::move(stored_list), channel.first, std::move(builtin_path), fetcher,
                               eight_cores_16_gib());
  }
  // Blocks until the coroutine is done, so references and temporaries passed to it in the same
  // expression stay valid throughout.
  template <class T>
  T run(async::Task<T> task) {
    return *runtime.block_on(std::move(task));
  }
  EngineProfilesSnapshot snapshot(const EngineProfilesState& list) { return run(list.snapshot()); }
  EngineProfileEntry entry(const EngineProfilesState& list, const EngineProfileId& id) {
    // Binding the loop to the member keeps the whole temporary snapshot alive. The entry is
    // returned as a copy, so later changes to the list do not show in it.
    for (EngineProfileEntry& e : snapshot(list).profiles) {
      if (e.id == id) return e;
    }
    // Records a failure without leaving the function, because the framework's fatal assertions
    // work only in functions that return void; the empty entry then lets the test go on.
    ADD_FAILURE() << "no profile " << id.text();
    return {};
  }
  // Puts a profile in a state directly, without the operation that leads there, so a test can also
  // set up combinations such as NotFetched without a path. The id must be in the list, since the
  // slot is used unchecked.
  void set_info(EngineProfilesState& list, const EngineProfileId& id, EngineInfo info) {
    // The slot and the value are parameters taken by value, so they live in the coroutine's own
    // frame; the lambda captures nothing that could go out of scope.
    run([](ProfileSlot slot, EngineInfo value) -> async::Task<bool> {
      auto guard = co_await slot->write();
      guard->info = std::move(value);
      co_return true;
    }(list.find(id), std::move(info)));
  }

  async::TestRuntime runtime;
  // The pair keeps the receiving end alive for as long as the fixture. These tests never read from
  // it: they look at the entries themselves.
  std::pair<EngineProfilesNotifier, async::Receiver<ProfilesChanged>> channel =
      async::unbounded_channel<ProfilesChanged>();
  // Shared with every list that make builds, so the test can still read what was started.
  std::shared_ptr<RecordingFetcher> fetcher = std::make_shared<RecordingFetcher>();
};

TEST_F(EngineProfilesStateTest, LoadingPutsTheBuiltInFirstAndKeepsTheStoredProfiles) {
  const EngineProfileId builtin_id(kBuiltinEngineId);
  // The outline covers ids, names, infos and order; the values and warnings are compared apart
  // from it. An empty warnings list means that loading must be quiet.
  struct Case {
    const char* name;
    PersistedEngineProfiles stored_list;
    bool builtin_found;
    std::string outline;
    OptionValues builtin_values;
    std::vector<std::string> warnings;
  };
  // The built-in opens every outline, whatever the stored records say.
  const std::string builtin = "tavum-builtin Tavum Engine v1 NotFetched";
  // Starts from the defaults and changes two keys, so the case also proves that USI_OwnBook stays
  // false and that MultiPV from the stored record is not taken in.
  OptionValues user_builtin = machine_defaults();
  user_builtin[key("Threads")] = OptionValue::integer(4);
  user_builtin[key("USI_Hash")] = OptionValue::integer(2048);
  // In the repeated-id case the last u1 has no path, so the result is PathNotSet although the
  // first had "/a": the record is replaced whole, not merged. In the last case "(2)" belongs to u2
  // from the start, so u1 gets 3 and u3, finding 2 and 3 taken, gets 4.
  const Case cases[] = {
      {"no stored file", {}, true, builtin, machine_defaults(), {}},
      {"the resource folder unknown", {}, false, "tavum-builtin Tavum Engine v1 PathNotSet", machine_defaults(), {}},
      {"user profiles with and without a path",
       {{stored("u1", "gps", "/usr/games/gpsusi"), stored("u2", "新規プロファイル 1")}},
       true,
       builtin + "; u1 gps NotFetched; u2 新規プロファイル 1 PathNotSet",
       machine_defaults(),
       {}},
      // Only Threads and USI_Hash of a stored built-in record count; its name and path are the program's.
      {"a built-in record after user records",
       {{stored("u1", "gps", "/usr/games/gpsusi"),
         stored("tavum-builtin", "renamed", "/elsewhere",
                {{key("Threads"), OptionValue::integer(4)},
                 {key("USI_Hash"), OptionValue::integer(2048)},
                 {key("USI_OwnBook"), OptionValue::boolean(true)},
                 {key("MultiPV"), OptionValue::integer(3)}})}},
       true,
       builtin + "; u1 gps NotFetched",
       user_builtin,
       {}},
      {"a repeated id keeps its first place with the last content",
       {{stored("u1", "first", "/a"), stored("u2", "other"), stored("u1", "last")}},
       true,
       builtin + "; u1 last PathNotSet; u2 other PathNotSet",
       machine_defaults(),
       {}},
      {"two user profiles named like the built-in",
       {{stored("u1", "Tavum Engine v1"), stored("u2", "Tavum Engine v1")}},
       true,
       builtin + "; u1 Tavum Engine v1 (2) PathNotSet; u2 Tavum Engine v1 (3) PathNotSet",
       machine_defaults(),
       {"renaming user profile that collides with the builtin engine name: Tavum Engine v1 -> Tavum Engine v1 (2)",
        "renaming user profile that collides with the builtin engine name: Tavum Engine v1 -> Tavum Engine v1 (3)"}},
      {"user profiles named like the built-in, (2) taken",
       {{stored("u1", "Tavum Engine v1"), stored("u2", "Tavum Engine v1 (2)"), stored("u3", "Tavum Engine v1")}},
       true,
       builtin + "; u1 Tavum Engine v1 (3) PathNotSet; u2 Tavum Engine v1 (2) PathNotSet; "
                 "u3 Tavum Engine v1 (4) PathNotSet",
       machine_defaults(),
       {"renaming user profile that collides with the builtin engine name: Tavum Engine v1 -> Tavum Engine v1 (3)",
        "renaming user profile that collides with the builtin engine name: Tavum Engine v1 -> Tavum Engine v1 (4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must exist before the list is made, because the renaming is logged by the constructor.
    log::ScopedLogCapture logs;
    // Both branches are spelled as optionals of a path, so that the conditional has one type.
    EngineProfilesState list =
        make(c.stored_list, c.builtin_found ? std::optional(kBuiltinPath) : std::optional<std::filesystem::path>());
    const EngineProfilesSnapshot got = snapshot(list);
    EXPECT_EQ(outline(got), c.outline);
    // The debug text is added to the message because the value map would otherwise be hard to read
    // on a failure.
    EXPECT_EQ(got.profiles[0].option_values, c.builtin_values) << json::debug_text(got.profiles[0].option_values);
    // Even the case with a stored built-in record at "/elsewhere" must show the program's own path
    // here.
    EXPECT_EQ(got.profiles[0].path, c.builtin_found ? std::optional(kBuiltinPath) : std::nullopt);
    EXPECT_TRUE(got.profiles[0].builtin);
    for (std::size_t i = 1; i < got.profiles.size(); ++i) EXPECT_FALSE(got.profiles[i].builtin);
    std::vector<std::string> warnings;
    // Only warnings are collected, so debug lines may change freely; those collected must match in
    // text, number and order.
    for (const log::Record& record : logs.records()) {
      if (record.level == log::Level::Warn) warnings.push_back(record.message);
    }
    EXPECT_EQ(warnings, c.warnings);
  }
}

TEST_F(EngineProfilesStateTest, TheStoredListHasTheBuiltInFirstWithoutAPathAndTheUsersInOrder) {
  // u2 is stored before u1, so a list sorted by id would fail.
  EngineProfilesState list = make({{stored("u2", "B", "/b", {{key("Hash"), OptionValue::integer(16)}}),
                                    stored("u1", "A")}});
  const PersistedEngineProfiles got = run(list.to_persisted());
  // The built-in is expected although no record of it was stored, and without a path although the
  // list was made with one.
  const PersistedEngineProfiles expected{{
      stored("tavum-builtin", "Tavum Engine v1", std::nullopt, machine_defaults()),
      stored("u2", "B", "/b", {{key("Hash"), OptionValue::integer(16)}}),
      stored("u1", "A"),
  }};
  EXPECT_EQ(got, expected) << json::debug_text(got);
}

TEST_F(EngineProfilesStateTest, TheBuiltInsStoredOptionsSurviveARestartWithTheNewDefaults) {
  const tavum::testing::TempFolder folder;
  const std::filesystem::path with_book = folder / "engines/TavumEngine-v1/TavumEngine";
  // Makes the engine's folder as well, since all missing parents are created.
  std::filesystem::create_directories(with_book.parent_path() / "book");
  // An empty file is enough, as it is its presence that changes the defaults. The temporary stream
  // is closed at the end of the statement, so the file is there before any list is built.
  std::ofstream(with_book.parent_path() / kBuiltinBookRelativePath) << "";

  // Only Threads and USI_Hash differ from the defaults: the 120 and 1120 stored for the two delays
  // in the matching case must not come back.
  OptionValues user = machine_defaults();
  user[key("Threads")] = OptionValue::integer(4);
  user[key("USI_Hash")] = OptionValue::integer(2048);
  // The old record holds just Threads and USI_OwnBook; every other key is expected to come from
  // the defaults.
  OptionValues old_user = machine_defaults();
  old_user[key("Threads")] = OptionValue::integer(2);
  // With a book present the defaults hold no BookFile at all, so the key is erased here rather
  // than given another text.
  OptionValues book_defaults = machine_defaults();
  book_defaults.erase(key("BookFile"));
  struct Case {
    const char* name;
    std::optional<OptionValues> stored_builtin;  // none: no stored file
    std::filesystem::path builtin_path;
    OptionValues expected;
  };
  // Each case is checked twice, after the first load and after loading what that one saved. A
  // merge that added or lost a value on each start would show in the second check.
  const Case cases[] = {
      {"fresh", std::nullopt, kBuiltinPath, machine_defaults()},
      {"the user's values kept, the time and book values the program's",
       OptionValues{{key("Threads"), OptionValue::integer(4)},
                    {key("USI_Hash"), OptionValue::integer(2048)},
                    {key("NetworkDelay"), OptionValue::integer(120)},
                    {key("NetworkDelay2"), OptionValue::integer(1120)},
                    {key("BookFile"), OptionValue::text("standard_book.db")}},
       kBuiltinPath, user},
      {"an old file that lacks the new values",
       OptionValues{{key("Threads"), OptionValue::integer(2)}, {key("USI_OwnBook"), OptionValue::boolean(false)}},
       kBuiltinPath, old_user},
      {"a book installed beside the engine: the engine's own book name", std::nullopt, with_book, book_defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PersistedEngineProfiles stored_list;
    // A case without stored values leaves the list empty, which differs from a built-in record
    // without values.
    if (c.stored_builtin) stored_list.profiles.push_back(stored("tavum-builtin", "Tavum Engine v1", std::nullopt, *c.stored_builtin));
    EngineProfilesState first = make(stored_list, c.builtin_path);
    const PersistedEngineProfiles saved = run(first.to_persisted());
    // Stops the test here when the count is wrong, since the next line indexes the vector.
    ASSERT_EQ(saved.profiles.size(), 1u);
    EXPECT_EQ(saved.profiles[0].option_values, c.expected) << json::debug_text(saved.profiles[0].option_values);
    // The next start reads what was saved and comes to the same values.
    EngineProfilesState restarted = make(saved, c.builtin_path);
    EXPECT_EQ(entry(restarted, EngineProfileId(kBuiltinEngineId)).option_values, c.expected);
  }
}

TEST_F(EngineProfilesStateTest, NewAndCopyNamesTakeTheFirstFreeNumber) {
  // A case with a name to copy tests copy_name, one without it tests new_profile_name.
  struct Case {
    const char* name;
    std::optional<Name> copied;  // none: a new profile's name
    std::vector<Name> existing;
    Name expected;
  };
  // With 1 and 3 taken the answer is 2, not 4: gaps are filled. For copies the plain suffix is
  // tried first and the numbers begin at 2, so three taken names A, the copy and copy (2) lead to
  // (3).
  const Case cases[] = {
      {"new, no names", std::nullopt, {}, "新規プロファイル 1"},
      {"new, 1 and 3 taken", std::nullopt, {"新規プロファイル 1", "新規プロファイル 3"}, "新規プロファイル 2"},
      {"new, a name without the blank is not taken", std::nullopt, {"新規プロファイル1"}, "新規プロファイル 1"},
      {"copy, the plain copy free", Name("A"), {"A"}, "Aのコピー"},
      {"copy, the plain copy taken", Name("A"), {"A", "Aのコピー"}, "Aのコピー (2)"},
      {"copy, (2) taken too", Name("A"), {"A", "Aのコピー", "Aのコピー (2)"}, "Aのコピー (3)"},
      {"copy of a copy", Name("Aのコピー"), {"A", "Aのコピー"}, "Aのコピーのコピー"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both functions are static and take the names as an argument, so no list and no runtime are
    // needed.
    const Name got = c.copied ? EngineProfilesState::copy_name(*c.copied, c.existing)
                              : EngineProfilesState::new_profile_name(c.existing);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(EngineProfilesStateTest, ReorderMovesOnlyThePermutationsOfTheUserProfiles) {
  struct Case {
    const char* name;
    std::vector<std::string> users;
    std::vector<std::string> given;
    bool changed;
    std::string order;  // the user ids after
    const char* warning;
  };
  // The refusals follow the order of the checks. The built-in together with both users makes three
  // ids against two and fails on length; put in place of B it passes the length test and is
  // refused by its id. The current order and the empty list give false without a warning.
  const Case cases[] = {
      {"swapped", {"A", "B"}, {"B", "A"}, true, "B A", nullptr},
      {"rotated", {"A", "B", "C"}, {"C", "A", "B"}, true, "C A B", nullptr},
      {"the current order", {"A", "B"}, {"A", "B"}, false, "A B", nullptr},
      {"no user profiles, nothing given", {}, {}, false, "", nullptr},
      {"the built-in among the right number", {"A", "B"}, {"tavum-builtin", "A"}, false, "A B",
       "reorder: builtin engine cannot be reordered"},
      {"every id with the built-in's", {"A", "B"}, {"tavum-builtin", "A", "B"}, false, "A B",
       "reorder: length mismatch (given=3, current=2)"},
      {"one missing", {"A", "B"}, {"A"}, false, "A B", "reorder: length mismatch (given=1, current=2)"},
      {"a duplicate", {"A", "B"}, {"A", "A"}, false, "A B", "reorder: duplicate id: A"},
      {"an unknown id", {"A", "B"}, {"A", "Z"}, false, "A B", "reorder: unknown id: Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PersistedEngineProfiles stored_list;
    // The name repeats the id, so that a slot which ended up under another id can be recognised.
    for (const std::string& id : c.users) stored_list.profiles.push_back(stored(id, "name " + id));
    EngineProfilesState list = make(stored_list);
    std::vector<EngineProfileId> given;
    for (const std::string& id : c.given) given.emplace_back(id);
    // Begins after the list is built, so only the lines of the reorder itself are captured.
    log::ScopedLogCapture logs;
    EXPECT_EQ(list.reorder(given), c.changed);
    std::string order;
    const EngineProfilesSnapshot got = snapshot(list);
    // A reorder leaves the built-in in front, whether it was carried out or refused.
    EXPECT_EQ(got.profiles[0].id.text(), kBuiltinEngineId);
    // Starts at 1 to leave the built-in out, and puts a blank before every id but the first.
    for (std::size_t i = 1; i < got.profiles.size(); ++i) order += (i > 1 ? " " : "") + got.profiles[i].id.text();
    EXPECT_EQ(order, c.order);
    // Each lookup still finds its own profile.
    for (const std::string& id : c.users) EXPECT_EQ(entry(list, EngineProfileId(id)).name.text(), "name " + id);
    // A case without an expected text must produce no warning at all, which separates an unchanged
    // order from a refused one.
    if (c.warning) {
      EXPECT_TRUE(logs.contains(log::Level::Warn, c.warning));
    } else {
      for (const log::Record& record : logs.records()) EXPECT_NE(record.level, log::Level::Warn) << record.message;
    }
  }
}

TEST_F(EngineProfilesStateTest, TheRegisteredEngineIsFoundByTheSamePathOnly) {
  // u2 has no path and u3 has one that is empty. Neither may be found, and both lie in the way of
  // the search.
  EngineProfilesState list = make({{stored("u1", "gps", "/usr/games/gpsusi"), stored("u2", "none"),
                                    stored("u3", "empty", std::filesystem::path())}});
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::optional<RegisteredEngine> expected;
  };
  const RegisteredEngine gps{EngineProfileId(std::string("u1")), "gps", "/usr/games/gpsusi"};
  const RegisteredEngine builtin{EngineProfileId(kBuiltinEngineId), "Tavum Engine v1", kBuiltinPath};
  // The trailing-separator case also shows which path comes back: as path values
  // "/usr/games/gpsusi/" and "/usr/games/gpsusi" differ, so returning the requested one would
  // fail. The doubled separator cannot show this, since the two compare equal.
  const Case cases[] = {
      {"the same text", "/usr/games/gpsusi", gps},
      {"a trailing separator", "/usr/games/gpsusi/", gps},
      {"a doubled separator", "/usr//games/gpsusi", gps},
      {"the built-in's path", kBuiltinPath, builtin},
      {"another case", "/usr/games/GPSUSI", std::nullopt},
      {"an unregistered path", "/usr/bin/sh", std::nullopt},
      {"an empty path, though a profile holds one", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile's own path is what is launched, whatever the form asked for.
    EXPECT_EQ(run(list.find_registered_engine(c.path)), c.expected);
  }
}

TEST_F(EngineProfilesStateTest, AddCopyRenameAndRemove) {
  EngineProfilesState list = make({{stored("u1", "A", "/a", {{key("Hash"), OptionValue::integer(16)}})}});
  // Makes the source Fetching before it is copied below, the one info that a copy does not take
  // over.
  set_info(list, EngineProfileId(std::string("u1")), EngineInfo(EngineInfo::Fetching{}));

  // Two additions in a row must get different ids, and names numbered 1 and 2, the second seeing
  // the first.
  const EngineProfileId first = run(list.add_profile());
  const EngineProfileId second = run(list.add_profile());
  EXPECT_NE(first, second);
  // A UUID's text has 32 hex digits and 4 hyphens, 36 characters. Its version digit opens the
  // third group, after 8 + 1 + 4 + 1 characters, which is index 14.
  EXPECT_EQ(first.text().size(), 36u);
  EXPECT_EQ(first.text()[14], '4') << "a version 4 UUID";
  const EngineProfileEntry added = entry(list, first);
  // Compares the whole entry, so the missing path, the empty values and the flag are checked along
  // with the name.
  EXPECT_EQ(added, (EngineProfileEntry{first, "新規プロファイル 1", std::nullopt, EngineInfo(EngineInfo::PathNotSet{}),
                                       {}, {}, false}));
  EXPECT_EQ(entry(list, second).name, Name("新規プロファイル 2"));

  // A copy of a profile being fetched is not fetched itself; it goes last, without warnings.
  set_info(list, first, EngineInfo(EngineInfo::Fetching{}));
  // The source has the path "/a" and is Fetching, so the copy is expected to start at NotFetched.
  const std::optional<EngineProfileId> copy = run(list.copy_profile(EngineProfileId(std::string("u1"))));
  ASSERT_TRUE(copy.has_value());
  const EngineProfileEntry copied = entry(list, *copy);
  EXPECT_EQ(copied.name, Name("Aのコピー"));
  EXPECT_EQ(copied.path, std::filesystem::path("/a"));
  EXPECT_EQ(copied.info, EngineInfo(EngineInfo::NotFetched{}));
  EXPECT_EQ(copied.option_values, (OptionValues{{key("Hash"), OptionValue::integer(16)}}));
  EXPECT_TRUE(copied.option_warnings.empty());
  // The copy goes to the end of the list, not next to its source.
  EXPECT_EQ(snapshot(list).profiles.back().id, *copy);
  // This source is Fetching without a path, a state forced above; the copy's info follows from the
  // path and becomes PathNotSet, not NotFetched.
  const std::optional<EngineProfileId> pathless_copy = run(list.copy_profile(first));
  ASSERT_TRUE(pathless_copy.has_value());
  EXPECT_EQ(entry(list, *pathless_copy).info, EngineInfo(EngineInfo::PathNotSet{}));
  EXPECT_EQ(entry(list, *pathless_copy).name, Name("新規プロファイル 1のコピー"));

  // Each act runs against the same list, so a refusal that changed something would also disturb
  // the ones after it.
  struct Refusal {
    const char* name;
    std::function<void()> act;
    const char* warning;  // nullptr: a quiet no-op
  };
  const EngineProfileId builtin_id(kBuiltinEngineId);
  const EngineProfileId unknown(std::string("nobody"));
  const EngineProfileId u1(std::string("u1"));
  // The new name in "rename to another's name" is held by the second added profile, and the
  // built-in's name is refused by the same check. Renaming u1 to A, which it already bears, has no
  // warning, as nothing is refused.
  const Refusal refusals[] = {
      {"copy the built-in", [&] { EXPECT_EQ(run(list.copy_profile(builtin_id)), std::nullopt); },
       "copy_profile: builtin engine cannot be copied"},
      {"copy an unknown id", [&] { EXPECT_EQ(run(list.copy_profile(unknown)), std::nullopt); },
       "copy_profile: source not found: id=nobody"},
      {"rename the built-in", [&] { run(list.rename_profile(builtin_id, "X")); },
       "rename_profile: builtin engine cannot be renamed"},
      {"rename an unknown id", [&] { run(list.rename_profile(unknown, "X")); },
       "rename_profile: profile not found: id=nobody"},
      {"rename to another's name", [&] { run(list.rename_profile(u1, "新規プロファイル 2")); },
       "rename_profile: name already exists: 新規プロファイル 2"},
      {"rename to the built-in's name", [&] { run(list.rename_profile(u1, "Tavum Engine v1")); },
       "rename_profile: name already exists: Tavum Engine v1"},
      {"rename to its own name", [&] { run(list.rename_profile(u1, "A")); }, nullptr},
      {"remove the built-in", [&] { list.remove_profile(builtin_id); }, "remove_profile: builtin engine cannot be removed"},
      {"remove an unknown id", [&] { list.remove_profile(unknown); }, "remove_profile: profile not found: id=nobody"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // Taken anew for each refusal and compared whole afterwards, so any change in any entry or in
    // the order is noticed.
    const EngineProfilesSnapshot before = snapshot(list);
    log::ScopedLogCapture logs;
    r.act();
    EXPECT_EQ(snapshot(list), before);
    std::vector<std::string> warnings;
    for (const log::Record& record : logs.records()) {
      if (record.level == log::Level::Warn) warnings.push_back(record.message);
    }
    // Exactly one warning or none: a refusal logged twice fails as well.
    EXPECT_EQ(warnings, r.warning ? std::vector<std::string>{r.warning} : std::vector<std::string>{});
  }

  // Case counts; the empty name is a name like any other.
  run(list.rename_profile(u1, "a"));
  // No other profile is called "a", so the change of case alone is a real rename.
  EXPECT_EQ(entry(list, u1).name, Name("a"));
  run(list.rename_profile(u1, ""));
  EXPECT_EQ(entry(list, u1).name, Name(""));
  list.remove_profile(first);
  EXPECT_EQ(list.find(first), nullptr);
  // The list had six entries: the built-in, u1, two added and two copies. Removing one added
  // profile leaves five.
  EXPECT_EQ(snapshot(list).profiles.size(), 5u);
  // With the first added profile gone, the second moves from position 3 to 2. Comparing the slots
  // themselves shows that ids and slots still match after the removal.
  EXPECT_EQ(list.find(second), list.profiles()[2]);
}

TEST_F(EngineProfilesStateTest, PathUpdatesByInfoAndPath) {
  const EngineInfo fetched(EngineInfo::Fetched{"gps", std::nullopt, {}});
  const OptionValues values{{key("Hash"), OptionValue::integer(16)}};
  // Put in beforehand, so that a test can tell warnings that were kept from warnings that were
  // cleared.
  const OptionWarnings warnings{{key("Hash"), OptionWarning::Unsupported}};
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> path_before;
    EngineInfo info_before;
    std::filesystem::path given;
    std::optional<std::filesystem::path> path_after;
    EngineInfo info_after;
    bool values_kept;
  };
  // The choice depends on the path and on FailedToFetch. Given "/a/" for "/a", the stored spelling
  // stays "/a". Given an empty path where there was none, the two differ, so the profile ends with
  // a present but empty path, NotFetched, and its values are dropped.
  const Case cases[] = {
      {"another path drops a fetched info and the values", "/a", fetched, "/b", "/b",
       EngineInfo(EngineInfo::NotFetched{}), false},
      {"another path while fetching", "/a", EngineInfo(EngineInfo::Fetching{}), "/b", "/b",
       EngineInfo(EngineInfo::NotFetched{}), false},
      {"the same path changes nothing", "/a", fetched, "/a", "/a", fetched, true},
      {"a trailing separator is the same path", "/a", EngineInfo(EngineInfo::NotFetched{}), "/a/", "/a",
       EngineInfo(EngineInfo::NotFetched{}), true},
      {"the same path while fetching", "/a", EngineInfo(EngineInfo::Fetching{}), "/a", "/a",
       EngineInfo(EngineInfo::Fetching{}), true},
      {"the same path after a failed fetch is tried again", "/a", EngineInfo(EngineInfo::FailedToFetch{}), "/a", "/a",
       EngineInfo(EngineInfo::NotFetched{}), true},
      {"an empty path for a profile without one", std::nullopt, EngineInfo(EngineInfo::PathNotSet{}), "", "",
       EngineInfo(EngineInfo::NotFetched{}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineProfilesState list = make({{stored("u1", "A", c.path_before, values)}});
    const EngineProfileId id(std::string("u1"));
    // Sets info and warnings under one lock, since set_info covers only the info.
    run([](ProfileSlot slot, EngineInfo info, OptionWarnings w) -> async::Task<bool> {
      auto guard = co_await slot->write();
      guard->info = std::move(info);
      guard->option_warnings = std::move(w);
      co_return true;
    }(list.find(id), c.info_before, warnings));
    run(list.update_profile_path(id, c.given));
    const EngineProfileEntry got = entry(list, id);
    EXPECT_EQ(got.path, c.path_after);
    EXPECT_EQ(got.info, c.info_after);
    // Values and warnings stand or fall together, so one flag decides both expectations.
    EXPECT_EQ(got.option_values, c.values_kept ? values : OptionValues{});
    EXPECT_EQ(got.option_warnings, c.values_kept ? warnings : OptionWarnings{});
    EXPECT_TRUE(fetcher->started.empty()) << "a path change starts no fetch";
  }

  // A fresh list for the two refusals, since those of the cases ended with the loop.
  EngineProfilesState list = make({{stored("u1", "A", "/a")}});
  const EngineProfilesSnapshot before = snapshot(list);
  log::ScopedLogCapture logs;
  run(list.update_profile_path(EngineProfileId(kBuiltinEngineId), "/usr/bin/sh"));
  run(list.update_profile_path(EngineProfileId(std::string("nobody")), "/usr/bin/sh"));
  EXPECT_EQ(snapshot(list), before);
  EXPECT_TRUE(logs.contains(log::Level::Warn, "update_profile_path: builtin engine path cannot be changed"));
  EXPECT_TRUE(logs.contains(log::Level::Warn, "update_profile_path: profile not found: id=nobody"));
  // The call is logged before the id is examined, so even a refused one leaves this line, with the
  // path in quotes.
  EXPECT_TRUE(logs.contains(log::Level::Debug, R"(update_profile_path: id=nobody, path=Some("/usr/bin/sh"))"));
}

TEST_F(EngineProfilesStateTest, OptionValuesOfTheBuiltInAndOfAUserProfile) {
  EngineProfilesState list = make({{stored("u1", "A", "/a", {{key("Hash"), OptionValue::integer(16)}})}});
  const EngineProfileId builtin_id(kBuiltinEngineId);
  const EngineProfileId u1(std::string("u1"));

  // Of the built-in's values only Threads and USI_Hash can be set; keys compare byte for byte.
  run(list.update_profile_option_values(builtin_id, {{key("Threads"), OptionValue::integer(8)},
                                                     {key("USI_OwnBook"), OptionValue::boolean(true)},
                                                     {key("MultiPV"), OptionValue::integer(3)},
                                                     {key("threads"), OptionValue::integer(2)}}));
  // Only Threads changes to 8: the own-book and MultiPV values are not for the user to set, and
  // "threads" in lower case is a different key, so its 2 must not win.
  OptionValues expected = machine_defaults();
  expected[key("Threads")] = OptionValue::integer(8);
  EXPECT_EQ(entry(list, builtin_id).option_values, expected);
  // An empty map takes nothing away from the built-in, whose values are merged. The same call on
  // u1 further down clears everything.
  run(list.update_profile_option_values(builtin_id, {}));
  EXPECT_EQ(entry(list, builtin_id).option_values, expected);
  // Brings Threads from 8 back to the computed 7.
  run(list.reset_profile_option_values(builtin_id));
  EXPECT_EQ(entry(list, builtin_id).option_values, machine_defaults());

  // A user profile's values are replaced whole.
  run(list.update_profile_option_values(u1, {{key("MultiPV"), OptionValue::integer(2)}}));
  // The Hash of 16 that was loaded is gone, because the new map does not contain it.
  EXPECT_EQ(entry(list, u1).option_values, (OptionValues{{key("MultiPV"), OptionValue::integer(2)}}));
  run(list.update_profile_option_values(u1, {}));
  EXPECT_EQ(entry(list, u1).option_values, OptionValues{});
  // Gives the profile a value again, so that the reset has something to clear.
  run(list.update_profile_option_values(u1, {{key("MultiPV"), OptionValue::integer(2)}}));
  run(list.reset_profile_option_values(u1));
  EXPECT_EQ(entry(list, u1).option_values, OptionValues{});

  log::ScopedLogCapture logs;
  // Includes the built-in and u1, so a write that landed on the wrong profile would be seen.
  const EngineProfilesSnapshot before = snapshot(list);
  run(list.update_profile_option_values(EngineProfileId(std::string("nobody")), {{key("A"), OptionValue::integer(1)}}));
  run(list.reset_profile_option_values(EngineProfileId(std::string("nobody"))));
  EXPECT_EQ(snapshot(list), before);
  EXPECT_TRUE(logs.contains(log::Level::Warn, "update_profile_option_values: profile not found: id=nobody"));
  EXPECT_TRUE(logs.contains(log::Level::Warn, "reset_profile_option_values: profile not found: id=nobody"));
}

// Against an engine that declares "Hash" as a spin from 1 to 1024: the values are kept whatever they
// raise; a profile not fetched keeps the warnings it had.
TEST_F(EngineProfilesStateTest, WarningsOfTheValuesAgainstTheFetchedOptions) {
  tavum::shogi::usi::Options options;
  // Hash is the only option declared, so any other key counts as Unsupported.
  options.declare(key("Hash"), OptionKind(OptionKind::Spin{16, 1, 1024}));
  struct Case {
    const char* name;
    OptionValues values;
    OptionWarnings warnings;
  };
  // 1024 is the upper bound and still valid. The text "16" is refused although it reads as a
  // number inside the range, because the kind of the value counts.
  const Case cases[] = {
      {"in range", {{key("Hash"), OptionValue::integer(1024)}}, {}},
      {"above the range", {{key("Hash"), OptionValue::integer(2048)}}, {{key("Hash"), OptionWarning::InvalidValue}}},
      {"a text for a spin", {{key("Hash"), OptionValue::text("16")}}, {{key("Hash"), OptionWarning::InvalidValue}}},
      {"undeclared", {{key("Threads"), OptionValue::integer(2)}}, {{key("Threads"), OptionWarning::Unsupported}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineProfilesState list = make({{stored("u1", "A", "/a")}});
    const EngineProfileId u1(std::string("u1"));
    // Warnings are worked out only against fetched options, so the info has to be in place before
    // the values are set.
    set_info(list, u1, EngineInfo(EngineInfo::Fetched{"E", std::nullopt, options}));
    run(list.update_profile_option_values(u1, c.values));
    EXPECT_EQ(entry(list, u1).option_values, c.values);
    EXPECT_EQ(entry(list, u1).option_warnings, c.warnings);
    // Not fetched: new values leave the warnings as they were.
    set_info(list, u1, EngineInfo(EngineInfo::FailedToFetch{}));
    // The declared options do not contain "Other", so a new computation would report it as
    // Unsupported; unchanged warnings show that none took place.
    run(list.update_profile_option_values(u1, {{key("Other"), OptionValue::integer(1)}}));
    EXPECT_EQ(entry(list, u1).option_warnings, c.warnings);
    // A reset of a fetched user profile leaves no warnings.
    set_info(list, u1, EngineInfo(EngineInfo::Fetched{"E", std::nullopt, options}));
    // Runs with the info back at Fetched: while it was FailedToFetch, a change of values left the
    // old warnings standing, as the step above shows.
    run(list.reset_profile_option_values(u1));
    EXPECT_TRUE(entry(list, u1).option_warnings.empty());
  }
}

TEST_F(EngineProfilesStateTest, CheckAndRetryByInfo) {
  // The retry flag picks the method under test; the remaining fields tell what it must return,
  // leave behind and log.
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> path;
    EngineInfo before;
    bool retry;
    bool started;
    EngineInfo after;
    std::string log_line;
  };
  const EngineInfo fetched(EngineInfo::Fetched{"E", std::nullopt, {}});
  const EngineInfo not_fetched(EngineInfo::NotFetched{});
  const EngineInfo fetching(EngineInfo::Fetching{});
  const EngineInfo failed(EngineInfo::FailedToFetch{});
  const EngineInfo not_set(EngineInfo::PathNotSet{});
  // The rows for check and retry differ only at FailedToFetch: a check leaves it, a retry starts
  // the fetch. NotFetched without a path can be reached here only by set_info and is the one row
  // whose line is a warning.
  const Case cases[] = {
      {"check, path not set", std::nullopt, not_set, false, false, not_set, "check_profile_info: skip (PathNotSet): id=u1"},
      {"check, not fetched", "/a", not_fetched, false, true, fetching, "check_profile_info: id=u1"},
      {"check, fetching", "/a", fetching, false, false, fetching, "check_profile_info: skip (already Fetching): id=u1"},
      {"check, fetched", "/a", fetched, false, false, fetched, "check_profile_info: skip (already Fetched): id=u1"},
      {"check, failed", "/a", failed, false, false, failed,
       "check_profile_info: skip (FailedToFetch, will not retry automatically): id=u1"},
      {"check, not fetched without a path", std::nullopt, not_fetched, false, false, not_fetched,
       "check_profile_info: path is None for: id=u1"},
      {"retry, path not set", std::nullopt, not_set, true, false, not_set, "check_profile_info: skip (PathNotSet): id=u1"},
      {"retry, not fetched", "/a", not_fetched, true, true, fetching, "check_profile_info: id=u1"},
      {"retry, fetching", "/a", fetching, true, false, fetching, "check_profile_info: skip (already Fetching): id=u1"},
      {"retry, fetched", "/a", fetched, true, false, fetched, "check_profile_info: skip (already Fetched): id=u1"},
      {"retry, failed", "/a", failed, true, true, fetching, "check_profile_info: id=u1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fetcher is shared by all cases, so earlier starts must be dropped before the comparison
    // below.
    fetcher->started.clear();
    EngineProfilesState list = make({{stored("u1", "A", c.path)}});
    const EngineProfileId u1(std::string("u1"));
    set_info(list, u1, c.before);
    log::ScopedLogCapture logs;
    // Only the chosen branch creates a task; the other method is not called.
    const bool started = run(c.retry ? list.retry_profile_info(u1) : list.check_profile_info(u1));
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(entry(list, u1).info, c.after);
    // Compares the whole list of starts, so a second start or one with another path fails too.
    EXPECT_EQ(fetcher->started, c.started ? std::vector<std::filesystem::path>{*c.path}
                                          : std::vector<std::filesystem::path>{});
    // Either level is accepted, because one table holds both debug and warning lines.
    EXPECT_TRUE(logs.contains(log::Level::Debug, c.log_line) || logs.contains(log::Level::Warn, c.log_line));
    for (const log::Record& record : logs.records()) EXPECT_NE(record.level, log::Level::Trace) << record.message;
  }

  // Drops the start left by the last case, so that the final comparison sees only the built-in's.
  fetcher->started.clear();
  EngineProfilesState list = make();
  log::ScopedLogCapture logs;
  EXPECT_FALSE(run(list.check_profile_info(EngineProfileId(std::string("nobody")))));
  // A retry of an unknown id stops at its own lookup and warns under its own name.
  EXPECT_FALSE(run(list.retry_profile_info(EngineProfileId(std::string("nobody")))));
  EXPECT_TRUE(logs.contains(log::Level::Warn, "check_profile_info: profile not found: id=nobody"));
  EXPECT_TRUE(logs.contains(log::Level::Warn, "retry_profile_info: profile not found: id=nobody"));
  // A second check right after the first finds the fetch running.
  EXPECT_TRUE(run(list.check_profile_info(EngineProfileId(kBuiltinEngineId))));
  // The first check left the profile Fetching, and the recording fetcher never ends that, so the
  // second has nothing to start.
  EXPECT_FALSE(run(list.check_profile_info(EngineProfileId(kBuiltinEngineId))));
  EXPECT_EQ(fetcher->started, std::vector<std::filesystem::path>{kBuiltinPath});
}

// Two checks asked for at once (the list shown twice, a retry beside the check at start), on worker
// threads of their own: one fetch starts, since the second finds the first's Fetching when it comes
// to mark its own.
TEST_F(EngineProfilesStateTest, TwoChecksAtOnceStartOneFetch) {
  // Starts may come from several worker threads, hence the atomic counter in place of the
  // recording vector.
  struct CountingFetcher final : EngineInfoFetcher {
    void start(ProfileSlot, std::filesystem::path, EngineProfilesNotifier) override { ++started; }
    std::atomic<int> started{0};
  };
  async::Runtime threads(async::RuntimeOptions{4, 1});
  // Whether the two checks overlap depends on the scheduler, so one round proves little; many
  // rounds, each with a new list, give them the chance to meet between the read and the write
  // lock.
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    auto counting = std::make_shared<CountingFetcher>();
    EngineProfilesState list({{stored("u1", "A", std::filesystem::path("/a"))}}, channel.first, kBuiltinPath,
                             counting, eight_cores_16_gib());
    // The checks take the id by reference and use the list while they run, so both must outlive
    // them. Both tasks are joined before the round ends.
    const EngineProfileId u1(std::string("u1"));
    auto first = threads.spawn(list.check_profile_info(u1));
    auto second = threads.spawn(list.check_profile_info(u1));
    const auto first_started = threads.block_on(first.join());
    const auto second_started = threads.block_on(second.join());
    // A result is wrapped twice, once by the blocking call and once by the join. Both layers are
    // tested before the values are read.
    ASSERT_TRUE(first_started && *first_started && second_started && *second_started);
    // One check must say true and the other false; which of them wins is left open.
    EXPECT_NE(**first_started, **second_started);
    EXPECT_EQ(counting->started.load(), 1);
  }
}

TEST_F(EngineProfilesStateTest, ResetToBuiltinDefaultsLeavesOnlyTheBuiltInWithItsDefaults) {
  // The built-in's record comes last and holds Threads 2, which sets its values apart from the
  // defaults after the users are removed.
  EngineProfilesState list = make({{stored("u1", "A", "/a"), stored("u2", "B"),
                                    stored("tavum-builtin", "x", std::nullopt,
                                           {{key("Threads"), OptionValue::integer(2)}})}});
  const EngineProfileId builtin_id(kBuiltinEngineId);
  set_info(list, builtin_id, EngineInfo(EngineInfo::Fetched{"TavumEngine", std::nullopt, {}}));
  // An ordinary function, not a coroutine: it shortens the lists without taking any entry's lock.
  list.retain_builtin_profile();
  EngineProfilesSnapshot got = snapshot(list);
  ASSERT_EQ(got.profiles.size(), 1u);
  EXPECT_EQ(got.profiles[0].option_values.at(key("Threads")), OptionValue::integer(2)) << "values unchanged";
  // The lookup must fail too, which shows that the ids were cut along with the slots.
  EXPECT_EQ(list.find(EngineProfileId(std::string("u1"))), nullptr);

  // A second list for the full reset. Its hash of 64 differs from the default 1024, so keeping the
  // old value would be noticed.
  EngineProfilesState other = make({{stored("u1", "A", "/a"), stored("tavum-builtin", "x", std::nullopt,
                                                                      {{key("USI_Hash"), OptionValue::integer(64)}})}});
  run(other.reset_to_builtin_defaults());
  got = snapshot(other);
  ASSERT_EQ(got.profiles.size(), 1u);
  EXPECT_EQ(got.profiles[0].option_values, machine_defaults());
  // The reset changes values, not the info, which is still the one given at loading.
  EXPECT_EQ(got.profiles[0].info, EngineInfo(EngineInfo::NotFetched{}));
  // What would be saved after the reset equals what a first start would save: the built-in alone,
  // under its own name instead of the stored "x".
  EXPECT_EQ(run(other.to_persisted()),
            (PersistedEngineProfiles{{stored("tavum-builtin", "Tavum Engine v1", std::nullopt, machine_defaults())}}));
}

}  // namespace state_test
}  // namespace
}  // namespace tavum::app::state::engine_profiles
