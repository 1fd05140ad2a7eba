/*
 * Estimates how much memory is left from /proc, sysconf, getrlimit and the control group files.
 * Each source gives an optional number, empty when it cannot be read or sets no limit, and
 * available_memory_bytes combines them through least, so a silent source does not lower the
 * result. The parsers of meminfo and cgroup text work on strings alone, apart from any file
 * access.
 */
#include "input/available_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

namespace tarvek {

namespace {

// The text of a small system file; none when it cannot be read.
std::optional<std::string> file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // A file that opens but is empty gives an empty string, which is not the same as none.
    text << in.rdbuf();
    return text.str();
}

// The unsigned number at the start of `text` after blanks; none when there is
// none ("max" among them).
std::optional<uint64_t> leading_number(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    // A number too large for 64 bits also gives none. Whatever follows the digits is ignored, so
    // "2048 kB" gives 2048.
    if (error != std::errc() || end == text.data() + start) return std::nullopt;
    return value;
}

uint64_t page_bytes() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<uint64_t>(size) : 4096;
}

std::optional<uint64_t> physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    if (pages <= 0) return std::nullopt;
    return static_cast<uint64_t>(pages) * page_bytes();
}

// The room left under the address-space limit: the limit less the address
// space the process holds now.
std::optional<uint64_t> address_space_room() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    const uint64_t cap = limit.rlim_cur;
    // The first field of statm is the size of the address space in pages: 25600 pages of 4096
    // bytes are 100 MiB held. When it cannot be read, held is 0 and the whole limit counts as
    // room.
    const std::optional<std::string> statm = file_text("/proc/self/statm");
    const std::optional<uint64_t> pages = statm ? leading_number(*statm) : std::nullopt;
    const uint64_t held = pages ? *pages * page_bytes() : 0;
    return cap > held ? cap - held : 0;
}

// Empty means that no limit is known, so the other value wins. std::min on the optionals
// themselves would not do, because an empty optional compares as less than any number.
std::optional<uint64_t> least(std::optional<uint64_t> a, std::optional<uint64_t> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

std::optional<uint64_t> control_group_room() {
    const std::optional<std::string> self = file_text("/proc/self/cgroup");
    if (!self) return std::nullopt;
    std::optional<uint64_t> room;
    if (const std::optional<std::string> v2 = cgroup_path(*self, "")) {
        // The unified hierarchy is mounted alone, or beside v1 as "unified".
        for (const char* root : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
            room = least(room, cgroup_room(root, *v2, "memory.max", "memory.current"));
        }
    }
    // Looked up even when a v2 line was found, since both hierarchies can be in use on one
    // machine; the smaller room counts.
    if (const std::optional<std::string> v1 = cgroup_path(*self, "memory")) {
        room = least(room, cgroup_room("/sys/fs/cgroup/memory", *v1, "memory.limit_in_bytes",
                                       "memory.usage_in_bytes"));
    }
    return room;
}

}  // namespace

std::optional<uint64_t> meminfo_available(std::string_view meminfo) {
    const std::string_view key = "MemAvailable:";
    size_t at = meminfo.find(key);
    // A match counts only at the start of the text or of a line, so the key inside a longer name
    // is passed over.
    while (at != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n') {
        at = meminfo.find(key, at + 1);
    }
    if (at == std::string_view::npos) return std::nullopt;
    const std::optional<uint64_t> kib = leading_number(meminfo.substr(at + key.size()));
    // The value is in units of 1024 bytes; one that would overflow when multiplied is treated as
    // not told.
    if (!kib || *kib > std::numeric_limits<uint64_t>::max() / 1024) return std::nullopt;
    return *kib * 1024;
}

std::optional<std::string> cgroup_path(std::string_view self_cgroup, std::string_view controller) {
    while (!self_cgroup.empty()) {
        // The last line may lack a newline. The two min calls then keep the line end and the
        // removed prefix within the text.
        const size_t end = std::min(self_cgroup.find('\n'), self_cgroup.size());
        const std::string_view line = self_cgroup.substr(0, end);
        self_cgroup.remove_prefix(std::min(end + 1, self_cgroup.size()));
        // Only the first two colons split the line, so the path may hold colons itself:
        // "4:cpu,memory:/a" gives the controllers "cpu,memory" and the path "/a".
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        bool match = controllers.empty() && controller.empty();
        // Compares whole names between commas, so a controller whose name merely contains the
        // wanted one does not match. The loop ends because start moves past the size after the
        // last name.
        for (size_t start = 0; !controller.empty() && start <= controllers.size();) {
            const size_t comma = std::min(controllers.find(',', start), controllers.size());
            match = match || controllers.substr(start, comma - start) == controller;
            start = comma + 1;
        }
        if (match) return std::string(line.substr(second + 1));
    }
    return std::nullopt;
}

std::optional<uint64_t> cgroup_room(const std::string& root, std::string group,
                                    const char* limit_file, const char* usage_file) {
    std::optional<uint64_t> room;
    // Climbs one level each round: "/a/b" is read first, then "/a", then the root folder itself,
    // where the empty group ends the loop. Trailing slashes are removed first, so the path "/"
    // counts as the root.
    for (;;) {
        while (!group.empty() && group.back() == '/') group.pop_back();
        const std::string folder = root + group + "/";
        const std::optional<std::string> limit_text = file_text(folder + limit_file);
        const std::optional<uint64_t> limit =
            limit_text ? leading_number(*limit_text) : std::nullopt;
        if (limit) {
            const std::optional<std::string> usage_text = file_text(folder + usage_file);
            // An unreadable usage counts as 0, which leaves the whole limit as room.
            const uint64_t usage = usage_text ? leading_number(*usage_text).value_or(0) : 0;
            room = least(room, *limit > usage ? *limit - usage : 0);
        }
        if (group.empty()) return room;
        const size_t slash = group.rfind('/');
        group.erase(slash == std::string::npos ? 0 : slash);
    }
}

uint64_t available_memory_bytes() {
    const std::optional<std::string> meminfo = file_text("/proc/meminfo");
    std::optional<uint64_t> room = meminfo ? meminfo_available(*meminfo) : std::nullopt;
    // Physical memory only replaces a missing MemAvailable. The limits of the process and its
    // group still apply to it below.
    if (!room) room = physical_memory();
    room = least(room, address_space_room());
    room = least(room, control_group_room());
    return room.value_or(std::numeric_limits<uint64_t>::max());
}

}  // namespace tarvek
