// The lock a run holds on the files of its output prefix, so that a second
// run or resume of the same prefix (a job started twice by a scheduler, a
// command repeated) cannot write into them at the same time: an exclusive
// flock(2) on <outdir><prefix>.lock, a file that names the process holding
// it and is removed when the lock is let go. The kernel lets the lock go when
// the process ends, however it ends; a file left by a killed run is taken
// over by the next.
#pragma once

#include <string>

namespace tarvek {

class RunLock {
  public:
    RunLock() = default;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
    ~RunLock() { release(); }

    // Takes the lock on the file `path`. An empty string when it is held now,
    // or when the file system cannot lock at all (`warning` then says that
    // the run goes on without a lock); else the message that another process
    // holds it, naming the process.
    std::string take(const std::string& path, std::string& warning);
    // Removes the file and lets the lock go; nothing when none is held.
    void release();

  private:
    int fd_ = -1;       // the locked file, or -1
    std::string path_;  // its path
};

}  // namespace tarvek
