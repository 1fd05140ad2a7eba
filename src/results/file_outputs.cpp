/*
 * Turns each ResultFile value into an action on its path or on its own slot, a ResultFileBuf with
 * the stream that writes through it. A file goes through open or reopen, then rows put into the
 * returned stream, then end_rows after whole lines, and finally close. The end_rows, sync and
 * close methods skip a slot that is not open and hand the buffer's verdict to check, which marks
 * the stream bad and passes the reason to record_failure.
 */
#include "results/file_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "input/could_not_open.h"

namespace tarvek {

namespace {
size_t slot(ResultFile file) {
    return static_cast<size_t>(file);
}

int64_t file_size(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}
}  // namespace

FileOutputs::FileOutputs(std::string outdir, std::string prefix)
    : outdir_(std::move(outdir)), prefix_(std::move(prefix)) {}

std::string FileOutputs::path(ResultFile file) const {
    return result_path(outdir_, prefix_, file);
}

void FileOutputs::check_folder() const {
    // The folder and the prefix are joined with nothing between them, so the
    // folder that holds the files is the directory part of the joined path,
    // not the folder's text ("results/run" with "output": "results/").
    const std::string main = path(ResultFile::main_results);
    const size_t slash = main.rfind('/');
    // With no slash, as in "run.fst", the folder is the current one. A slash at position 0, as in
    // "/run.fst", needs its own case because the substring before it would be empty.
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : main.substr(0, slash);
    struct stat info {};
    int error = 0;
    // The first test that fails supplies the reason. Creating a file in a folder takes both write
    // and search permission, hence W_OK and X_OK together.
    if (::stat(folder.c_str(), &info) != 0) {
        error = errno;
    } else if (!S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = errno;
    }
    if (error != 0) throw CouldNotOpenFile(path(ResultFile::main_results), std::strerror(error));
}

bool FileOutputs::exists(ResultFile file) {
    std::error_code ec;
    // With an error code passed in, a failed lookup gives false instead of throwing.
    return std::filesystem::exists(path(file), ec);
}

void FileOutputs::remove(ResultFile file) {
    std::remove(path(file).c_str());
}

std::ostream& FileOutputs::open(ResultFile file) {
    Slot& f = files_[slot(file)];
    f.buffer.close();
    // A bad state left by an earlier failed write would make the stream ignore every insertion
    // into the new file.
    f.out.clear();
    if (!f.buffer.open(path(file))) throw_could_not_open(path(file));
    created_[slot(file)] = true;
    return f.out;
}

std::ostream& FileOutputs::reopen(ResultFile file, int64_t length) {
    Slot& f = files_[slot(file)];
    f.buffer.close();
    f.out.clear();
    if (!f.buffer.open_at(path(file), static_cast<off_t>(length))) {
        // open_at sets EINVAL when the file is shorter than the requested length, so this case
        // gets a message with both sizes; other errors go out with the system's reason.
        if (errno == EINVAL) {
            throw CouldNotOpenFile(
                path(file), "the file holds fewer bytes (" + std::to_string(file_size(path(file))) +
                                ") than the run had written (" + std::to_string(length) + ")");
        }
        throw_could_not_open(path(file));
    }
    created_[slot(file)] = true;
    return f.out;
}

int64_t FileOutputs::length(ResultFile file) const {
    const Slot& f = files_[slot(file)];
    // Rows still waiting in the buffer are not counted until end_rows, sync or close commits them.
    return f.buffer.is_open() ? static_cast<int64_t>(f.buffer.committed()) : -1;
}

void FileOutputs::sync(ResultFile file) {
    Slot& f = files_[slot(file)];
    if (f.buffer.is_open()) check(file, f.buffer.sync_to_disk());
}

std::string FileOutputs::lock_path() const {
    return outdir_ + prefix_ + ".lock";
}

bool FileOutputs::created(ResultFile file) const {
    return created_[slot(file)];
}

bool FileOutputs::is_open(ResultFile file) const {
    return files_[slot(file)].buffer.is_open();
}

std::ostream& FileOutputs::stream(ResultFile file) {
    return files_[slot(file)].out;
}

void FileOutputs::check(ResultFile file, bool written) {
    Slot& f = files_[slot(file)];
    if (written) return;
    f.out.setstate(std::ios::badbit);
    const int error = f.buffer.error();
    record_failure(file, error != 0 ? std::strerror(error) : "write error");
}

void FileOutputs::end_rows(ResultFile file) {
    Slot& f = files_[slot(file)];
    if (f.buffer.is_open()) check(file, f.buffer.commit());
}

void FileOutputs::close(ResultFile file) {
    Slot& f = files_[slot(file)];
    if (f.buffer.is_open()) check(file, f.buffer.close());
}

}  // namespace tarvek
