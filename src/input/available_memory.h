// How much memory the process can still be given. Linux over-commits, so the
// machine's physical memory says little: what counts is the memory the system
// has available, the address-space limit of the process and the memory limit
// of its control group, the smallest of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvek {

// Bytes the process can still be given: the least of MemAvailable of
// /proc/meminfo, the room left under RLIMIT_AS and the room left under the
// memory limit of the process's control group and of every group above it
// (cgroup v2 memory.max, or v1 memory.limit_in_bytes). The physical memory
// when none of them is told; the largest 64-bit value when nothing is.
uint64_t available_memory_bytes();

// MemAvailable of a /proc/meminfo text, in bytes; none when it is not there.
std::optional<uint64_t> meminfo_available(std::string_view meminfo);

// The path of the process's group in a /proc/self/cgroup text: the line of
// cgroup v2 ("0::/path") when `controller` is empty, else the v1 line whose
// controllers include `controller`; none when there is no such line.
std::optional<std::string> cgroup_path(std::string_view self_cgroup, std::string_view controller);

// The least room (the limit less the usage) under the limits of the group at
// `group` and of every group above it, read from the files `limit_file` and
// `usage_file` in the group's folder under `root`. A level without a limit
// file, or whose limit is "max", adds nothing; none when no level has a limit.
std::optional<uint64_t> cgroup_room(const std::string& root, std::string group,
                                    const char* limit_file, const char* usage_file);

}  // namespace tarvek
