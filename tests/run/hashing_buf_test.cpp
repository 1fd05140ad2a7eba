/*
 * Checks that a stream buffer hashing what passes through it ends with the digest of the whole
 * source, however much of it a reader took. The expected digest comes from hashing the text in one
 * piece; the test pulls bytes through the buffer, may seek midway, then calls finish before it
 * compares digests.
 */
#include "run/hashing_buf.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <string>

#include "run/file_hash.h"

namespace tarvek {
namespace {

uint64_t whole_hash(const std::string& text) {
    uint64_t h = fnv_offset;
    fnv_add(h, text.data(), text.size());
    return fnv_end(h, text.size());
}

// A source that can neither seek nor tell, as a pipe.
class PipeBuf : public std::stringbuf {
  public:
    explicit PipeBuf(const std::string& text) : std::stringbuf(text, std::ios::in) {}

  protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
};

class NoStop : public MessageSink {
  public:
    void show_message(const std::string&) override {}
};

// The reader takes `taken` bytes, looking at the length of the stream after
// `look_at` of them as the genotype reader does; the hash is of the whole
// stream, each byte once, whatever the reader read and sought.
TEST(HashingBuf, HashesEveryByteOnceWhateverTheReaderReadsAndSeeks) {
    std::string text;
    // The pattern repeats every 23 characters, which divides no power of two, so a block of such a
    // size dropped or read twice would shift the text and show.
    for (int i = 0; i < 200000; ++i) text += static_cast<char>('a' + i % 23);
    struct Case {
        const char* name;
        size_t taken, look_at;
        bool pipe;
    };
    const Case cases[] = {
        {"read whole", text.size(), text.size() + 1, false},
        {"read in part", 1000, text.size() + 1, false},
        {"nothing read", 0, text.size() + 1, false},
        {"length looked at midway", 150000, 70001, false},
        {"from a pipe, read in part", 99999, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringbuf file(text, std::ios::in);
        PipeBuf pipe(text);
        std::streambuf& source = c.pipe ? static_cast<std::streambuf&>(pipe) : file;
        HashingBuf hashing(source);
        std::istream in(&hashing);
        std::string got;
        for (size_t k = 0; k < c.taken; ++k) {
            // The look comes before byte k is taken: at k = 70001 the distance to the end must be
            // 200000 - 70001 = 129999. A look_at beyond the text is never reached.
            if (k == c.look_at) {
                const auto here = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
                if (c.pipe) {
                    EXPECT_EQ(here, std::streampos(-1)) << "a pipe cannot tell";
                } else {
                    const auto end = in.rdbuf()->pubseekoff(0, std::ios::end, std::ios::in);
                    EXPECT_EQ(static_cast<size_t>(end - here), text.size() - k);
                    // Asking for the end moved the position there; without this return the next
                    // byte would not be byte k.
                    in.rdbuf()->pubseekpos(here, std::ios::in);
                }
            }
            got += static_cast<char>(in.rdbuf()->sbumpc());
        }
        EXPECT_EQ(got, text.substr(0, c.taken)) << "the reader gets the bytes in order";
        NoStop never;
        // The reader may have stopped early or read nothing, so the digest covers the whole text
        // only after finish has succeeded.
        ASSERT_TRUE(hashing.finish(never));
        EXPECT_EQ(hashing.digest(), whole_hash(text));
    }
}

}  // namespace
}  // namespace tarvek
