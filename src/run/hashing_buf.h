// Hashing an input file as its reader consumes it, so that the file is read
// once: a pipe gives its bytes only once, and a file read twice could change
// in between.
#pragma once

#include <cstdint>
#include <streambuf>
#include <vector>

#include "input/message_sink.h"

namespace tarvek {

// A stream buffer that hands on the bytes of `source` and hashes each byte of
// it once, in order, whatever the reader looks at twice or seeks past (the
// genotype reader seeks to the end to learn the file's length). Seeking and
// telling are passed on to `source`, so a pipe still cannot tell.
class HashingBuf : public std::streambuf {
  public:
    explicit HashingBuf(std::streambuf& source);

    // Hashes what the reader has left unread, to the end of the stream. False
    // when `stop` asked to stop first (asked between pieces of a mebibyte), or
    // when a stream that cannot seek was read past what is hashed.
    bool finish(MessageSink& stop);
    // The hash of the bytes hashed so far and their count: after finish, the
    // hash of the whole stream (fnv_end).
    uint64_t digest() const;

  protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

  private:
    // Reads the next piece of `source` into the buffer (at offset next_) and
    // hashes what of it was not hashed before; false at the end of the stream.
    bool fill();
    // Hashes the bytes of `source` from hashed_ up to `to` (to its end when
    // `to` is negative), then puts `source` back at next_.
    bool catch_up(int64_t to, MessageSink* stop);
    void drop_buffer(int64_t at);

    std::streambuf& source_;
    std::vector<char> buffer_;
    uint64_t hash_;
    int64_t hashed_ = 0;  // bytes of the stream hashed, from its start
    int64_t next_ = 0;    // offset in the stream of the byte after the buffer
};

}  // namespace tarvek
