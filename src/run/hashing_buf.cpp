/*
 * Hands a source stream to a reader in 64 KiB pieces while hashing its bytes in stream order. Two
 * offsets drive it: hashed_ is how far the hash has got, and next_ is where the source stands
 * after the buffered piece. Seeks move only next_; the next fill then hashes a skipped gap first,
 * or leaves out bytes already hashed. Call finish before digest when the hash must cover the whole
 * stream.
 */
#include "run/hashing_buf.h"

#include <algorithm>

#include "run/file_hash.h"

namespace tarvek {

namespace {

constexpr std::ios_base::openmode in = std::ios_base::in;

const std::streambuf::pos_type no_position(std::streambuf::off_type(-1));

// Bytes hashed between two looks at the stop request while finishing.
constexpr size_t finish_piece = size_t{1} << 20;

}  // namespace

HashingBuf::HashingBuf(std::streambuf& source)
    : source_(source), buffer_(size_t{1} << 16), hash_(fnv_offset) {
    drop_buffer(0);
}

bool HashingBuf::finish(MessageSink& stop) {
    const bool done = catch_up(-1, &stop);
    drop_buffer(hashed_);
    return done;
}

uint64_t HashingBuf::digest() const {
    return fnv_end(hash_, static_cast<uint64_t>(hashed_));
}

HashingBuf::int_type HashingBuf::underflow() {
    if (gptr() == egptr() && !fill()) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

HashingBuf::pos_type HashingBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                         std::ios_base::openmode which) {
    if (!(which & in)) return no_position;
    if (dir == std::ios_base::cur) {
        // Only a stream that can tell its position may be told one.
        if (source_.pubseekoff(0, std::ios_base::cur, in) == no_position) return no_position;
        // The source stands at the end of the buffer, so the unread bytes are taken off: with
        // next_ at 65536 and 65000 bytes unread, the reader is at 536.
        const off_type here = next_ - (egptr() - gptr());
        if (off == 0) return pos_type(here);
        return seekpos(pos_type(here + off), which);
    }
    const pos_type to = source_.pubseekoff(off, dir, in);
    // The buffered bytes belong to the old place. A failed seek keeps them, so reading can go on
    // from there.
    if (to != no_position) drop_buffer(to);
    return to;
}

HashingBuf::pos_type HashingBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    if (!(which & in)) return no_position;
    const pos_type to = source_.pubseekpos(pos, in);
    if (to != no_position) drop_buffer(to);
    return to;
}

bool HashingBuf::fill() {
    const int64_t start = next_;
    // A seek forward left bytes unhashed before `start`.
    if (start > hashed_ && !catch_up(start, nullptr)) return false;
    const std::streamsize n =
        source_.sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (n <= 0) {
        drop_buffer(start);
        return false;
    }
    next_ = start + n;
    if (next_ > hashed_) {
        // After a seek back to 60000 with 65536 bytes hashed, a full piece ends at 125536: its
        // first 5536 bytes are skipped and the other 60000 hashed.
        const int64_t seen = hashed_ - start;  // read before a seek back
        fnv_add(hash_, buffer_.data() + seen, static_cast<size_t>(next_ - hashed_));
        hashed_ = next_;
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return true;
}

bool HashingBuf::catch_up(int64_t to, MessageSink* stop) {
    // When both offsets agree, the source is already in place and no seek is made, which lets a
    // pipe read straight through be finished.
    const bool moved = hashed_ != next_;
    if (moved && source_.pubseekpos(pos_type(hashed_), in) == no_position) return false;
    std::vector<char> piece(finish_piece);
    bool done = true;
    while (to < 0 || hashed_ < to) {
        if (stop && stop->stop_requested()) {
            done = false;
            break;
        }
        size_t want = piece.size();
        if (to >= 0) want = std::min(want, static_cast<size_t>(to - hashed_));
        const std::streamsize n = source_.sgetn(piece.data(), static_cast<std::streamsize>(want));
        if (n <= 0) break;
        fnv_add(hash_, piece.data(), static_cast<size_t>(n));
        hashed_ += n;
    }
    if (moved) source_.pubseekpos(pos_type(next_), in);
    return done;
}

void HashingBuf::drop_buffer(int64_t at) {
    next_ = at;
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

}  // namespace tarvek
