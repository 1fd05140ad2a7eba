// The buffer a results file is written through. It writes with the system's
// calls so that a failing write (a full disk, a quota) is seen with its reason,
// and it remembers where the last whole row ended, so that after a failure the
// file is cut back to whole rows.
#pragma once

#include <sys/types.h>

#include <streambuf>
#include <string>
#include <vector>

namespace tarvek {

class ResultFileBuf : public std::streambuf {
  public:
    ResultFileBuf();
    ResultFileBuf(const ResultFileBuf&) = delete;
    ResultFileBuf& operator=(const ResultFileBuf&) = delete;
    ~ResultFileBuf() override;

    // Creates the file (an old one is emptied). False with errno set when it
    // cannot be created.
    bool open(const std::string& path);
    // Opens an existing file to go on writing it after its first `length`
    // bytes, cutting off what follows. False with errno set when it cannot be
    // opened or cut, or holds fewer bytes (EINVAL).
    bool open_at(const std::string& path, off_t length);
    bool is_open() const { return fd_ >= 0; }

    // Writes out what is buffered, which ends with a whole row: after a later
    // failure the file is cut back to here. False once a write has failed.
    bool commit();
    // Bytes up to the end of the last whole row committed.
    off_t committed() const { return committed_; }
    // Commits and asks the system to put the file on the disk. False when a
    // write or the flush to disk failed.
    bool sync_to_disk();
    // Commits and closes the file. False when a write or the closing failed.
    bool close();

    // The errno of the first failure since the file was opened, 0 when none.
    int error() const { return error_; }

  protected:
    int_type overflow(int_type ch) override;
    int sync() override;

  private:
    bool write_out();
    void fail(int error);

    int fd_ = -1;
    int error_ = 0;
    off_t written_ = 0;    // bytes the file holds
    off_t committed_ = 0;  // bytes up to the end of the last whole row
    std::vector<char> buffer_;
};

}  // namespace tarvek
