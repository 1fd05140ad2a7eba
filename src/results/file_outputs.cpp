#include "results/file_outputs.h"

#include <cstdio>
#include <filesystem>

#include "input/could_not_open.h"

namespace tarvek {

namespace {
size_t slot(ResultFile file) {
    return static_cast<size_t>(file);
}
}  // namespace

FileOutputs::FileOutputs(std::string outdir, std::string prefix)
    : outdir_(std::move(outdir)), prefix_(std::move(prefix)) {}

std::string FileOutputs::path(ResultFile file) const {
    return result_path(outdir_, prefix_, file);
}

bool FileOutputs::exists(ResultFile file) {
    std::error_code ec;
    return std::filesystem::exists(path(file), ec);
}

void FileOutputs::remove(ResultFile file) {
    std::remove(path(file).c_str());
}

std::ostream& FileOutputs::open(ResultFile file) {
    std::ofstream& out = files_[slot(file)];
    out.close();
    out.clear();
    out.open(path(file), std::ios::binary | std::ios::trunc);
    if (!out) throw_could_not_open(path(file));
    created_[slot(file)] = true;
    return out;
}

bool FileOutputs::created(ResultFile file) const {
    return created_[slot(file)];
}

bool FileOutputs::is_open(ResultFile file) const {
    return files_[slot(file)].is_open();
}

std::ostream& FileOutputs::stream(ResultFile file) {
    return files_[slot(file)];
}

void FileOutputs::end_rows(ResultFile file) {
    files_[slot(file)].flush();
}

void FileOutputs::close(ResultFile file) {
    std::ofstream& out = files_[slot(file)];
    if (out.is_open()) out.close();
}

}  // namespace tarvek
