/*
 * Collects output in memory and passes it to a file descriptor, keeping two positions: written_
 * for the bytes the system accepted and committed_ for the end of the last whole row. A full
 * buffer may be written out in the middle of a row, which moves only written_; commit then brings
 * committed_ level. The first failed write sets error_, which blocks further writing until the
 * next open or open_at.
 */
#include "results/result_file_buf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarvek {

namespace {
constexpr size_t buffer_size = size_t{1} << 16;
}

ResultFileBuf::ResultFileBuf() : buffer_(buffer_size) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

ResultFileBuf::~ResultFileBuf() {
    close();
}

bool ResultFileBuf::open(const std::string& path) {
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    error_ = 0;
    written_ = 0;
    committed_ = 0;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return fd_ >= 0;
}

bool ResultFileBuf::open_at(const std::string& path, off_t length) {
    close();
    error_ = 0;
    written_ = 0;
    committed_ = 0;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    int error = 0;
    if (size < 0) {
        error = errno;
    } else if (size < length) {
        error = EINVAL;
    } else if (::ftruncate(fd_, length) != 0 || ::lseek(fd_, length, SEEK_SET) != length) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd_);
        fd_ = -1;
        // Closing the descriptor may change errno, and the caller reads the reason from it.
        errno = error;
        return false;
    }
    written_ = committed_ = length;
    return true;
}

bool ResultFileBuf::sync_to_disk() {
    if (!commit()) return false;
    // EINVAL and EROFS mean that the descriptor does not support syncing, which is not counted as
    // a failed write.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        fail(errno);
        return false;
    }
    return true;
}

bool ResultFileBuf::write_out() {
    const char* data = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    // The buffer is emptied before the outcome is known, so bytes that cannot be written are
    // dropped. The data itself stays in place for the loop below.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (fd_ < 0 || error_ != 0) return false;
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno and would repeat forever, so it is treated as a
            // full disk.
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
        written_ += n;
    }
    return true;
}

void ResultFileBuf::fail(int error) {
    // With 200 bytes committed and 230 written, the file is cut back to 200.
    error_ = error;
    // Whatever part of a row reached the file goes again: only whole rows stay.
    if (written_ != committed_ && ::ftruncate(fd_, committed_) == 0) written_ = committed_;
}

ResultFileBuf::int_type ResultFileBuf::overflow(int_type ch) {
    if (!write_out()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int ResultFileBuf::sync() {
    return write_out() ? 0 : -1;
}

bool ResultFileBuf::commit() {
    if (!write_out()) return false;
    committed_ = written_;
    return true;
}

bool ResultFileBuf::close() {
    if (fd_ < 0) return error_ == 0;
    commit();
    // An earlier write error is kept in preference to one from closing.
    if (::close(fd_) != 0 && errno != EINTR && error_ == 0) error_ = errno;
    fd_ = -1;
    return error_ == 0;
}

}  // namespace tarvek
