// Results files kept in memory, for tests of the run driver: what was written
// to each file, and how much of it had been handed on when.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "input/could_not_open.h"
#include "results/run_outputs.h"

namespace tarvek::testing {

class MemoryOutputs : public RunOutputs {
  public:
    std::set<ResultFile> existing;     // files present, from an earlier run or this one
    std::set<ResultFile> unopenable;   // files whose creation fails
    std::map<ResultFile, int> opened;  // how often each file was created
    // Files whose disk fills up: the hand-ons that still succeed before the
    // next one fails.
    std::map<ResultFile, int> full_after;

    // Everything written to the file.
    std::string text(ResultFile file) const {
        const auto it = files_.find(file);
        return it == files_.end() ? std::string() : it->second.out.str();
    }
    // What had been handed on (by end_rows or close) when it last was.
    std::string handed_on(ResultFile file) const {
        const auto it = files_.find(file);
        return it == files_.end() ? std::string() : it->second.handed_on;
    }

    std::string path(ResultFile file) const override {
        return std::string("memory") + result_suffix(file);
    }
    bool exists(ResultFile file) override { return existing.count(file) != 0; }
    void remove(ResultFile file) override {
        existing.erase(file);
        files_.erase(file);
    }
    std::ostream& open(ResultFile file) override {
        if (unopenable.count(file)) throw CouldNotOpenFile(path(file), "refused by the test");
        File& f = files_[file];
        f = File{};
        f.open = true;
        existing.insert(file);
        ++opened[file];
        return f.out;
    }
    bool is_open(ResultFile file) const override {
        const auto it = files_.find(file);
        return it != files_.end() && it->second.open;
    }
    std::ostream& stream(ResultFile file) override { return files_[file].out; }
    void end_rows(ResultFile file) override { hand_on(file); }
    void close(ResultFile file) override {
        const auto it = files_.find(file);
        if (it == files_.end() || !it->second.open) return;
        hand_on(file);
        it->second.open = false;
    }

  private:
    struct File {
        std::ostringstream out;
        std::string handed_on;
        bool open = false;
        int hand_ons = 0;
        bool failed = false;
    };

    // As a file on disk: what is handed on stays, unless the disk is full.
    void hand_on(ResultFile file) {
        File& f = files_[file];
        if (f.failed) return;
        const auto limit = full_after.find(file);
        if (limit != full_after.end() && f.hand_ons++ >= limit->second) {
            f.failed = true;
            f.out.setstate(std::ios::badbit);
            record_failure(file, "No space left on device");
            return;
        }
        f.handed_on = f.out.str();
    }
    std::map<ResultFile, File> files_;
};

}  // namespace tarvek::testing
