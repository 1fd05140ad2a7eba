/*
 * Checks how available memory is worked out from the text of meminfo and from the limit and usage
 * files of nested groups. The parsing tests use fixed texts. The test of the limits builds a
 * folder tree and alters it step by step, so each expectation rests on the writes before it. The
 * last test looks at the real system and is skipped where /proc/meminfo cannot be opened.
 */
#include "input/available_memory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarvek {
namespace {

namespace fs = std::filesystem;

TEST(AvailableMemory, MemAvailableOfMeminfo) {
    const char* meminfo =
        "MemTotal:       24576000 kB\n"
        "MemFree:         1000000 kB\n"
        "MemAvailable:    2048000 kB\n";
    EXPECT_EQ(meminfo_available(meminfo), uint64_t{2048000} * 1024);
    // The name must match from the start of its line, and a missing entry gives no value instead
    // of 0.
    EXPECT_EQ(meminfo_available("MemTotal: 100 kB\nXMemAvailable: 5 kB\n"), std::nullopt);
    EXPECT_EQ(meminfo_available(""), std::nullopt);
}

TEST(AvailableMemory, GroupOfTheProcess) {
    const char* hybrid =
        "5:devices:/\n"
        "4:cpu,memory:/jobs/one\n"
        "0::/user.slice/session\n";
    // An empty controller name selects the "0::" line; a named one must equal a whole entry of the
    // comma-separated list, so memory_x does not count as memory.
    EXPECT_EQ(cgroup_path(hybrid, ""), "/user.slice/session");
    EXPECT_EQ(cgroup_path(hybrid, "memory"), "/jobs/one");
    EXPECT_EQ(cgroup_path("0::/\n", "memory"), std::nullopt);
    EXPECT_EQ(cgroup_path("4:memory_x:/a\n", "memory"), std::nullopt);
}

// The least room of the group and every group above it counts; a level
// without a limit, or with "max", adds nothing.
TEST(AvailableMemory, RoomUnderTheGroupLimits) {
    const fs::path root = fs::path(::testing::TempDir()) / "tarvek_cgroup";
    // Files left by an interrupted run would add limits of their own.
    fs::remove_all(root);
    fs::create_directories(root / "a" / "b" / "c");
    const auto write = [&](const fs::path& file, const char* text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before cgroup_room reads it.
        std::ofstream(root / file) << text;
    };
    write("a/memory.max", "2000\n");
    write("a/memory.current", "500\n");
    write("a/b/memory.max", "max\n");
    write("a/b/memory.current", "400\n");
    const std::string folder = root.string();
    // Only group a sets a limit: 2000 - 500 = 1500. Group b has "max" and c has no files yet.
    EXPECT_EQ(cgroup_room(folder, "/a/b/c", "memory.max", "memory.current"), 1500u);
    EXPECT_EQ(cgroup_room(folder, "/a/b/c/", "memory.max", "memory.current"), 1500u);

    write("a/b/c/memory.max", "1000\n");
    write("a/b/c/memory.current", "1200\n");
    // Usage above the limit gives 0; the unsigned difference 1000 - 1200 would wrap to a huge
    // room.
    EXPECT_EQ(cgroup_room(folder, "/a/b/c", "memory.max", "memory.current"), 0u);
    write("a/b/c/memory.current", "100\n");
    // Group c now leaves 1000 - 100 = 900, less than the 1500 of a.
    EXPECT_EQ(cgroup_room(folder, "/a/b/c", "memory.max", "memory.current"), 900u);

    // No level has files of these names, so there is no limit to report, which differs from a room
    // of 0.
    EXPECT_EQ(cgroup_room(folder, "/a/b", "memory.limit_in_bytes", "memory.usage_in_bytes"),
              std::nullopt);
    write("memory.max", "100\n");  // the root of a group namespace
    // The root has no usage file, so its whole limit of 100 counts as room, and it is the least
    // for the deeper group too.
    EXPECT_EQ(cgroup_room(folder, "/", "memory.max", "memory.current"), 100u);
    EXPECT_EQ(cgroup_room(folder, "/a/b/c", "memory.max", "memory.current"), 100u);
    fs::remove_all(root);
}

TEST(AvailableMemory, NeverAboveWhatTheSystemHasAvailable) {
    std::ifstream in("/proc/meminfo");
    if (!in) GTEST_SKIP() << "no /proc/meminfo";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<uint64_t> available = meminfo_available(text);
    ASSERT_TRUE(available.has_value());
    // MemAvailable moves between the two looks; the guard must not exceed it by much.
    EXPECT_LE(available_memory_bytes(), *available + (uint64_t{1} << 30));
    EXPECT_GT(available_memory_bytes(), 0u);
}

}  // namespace
}  // namespace tarvek
