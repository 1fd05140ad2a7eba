/*
 * Checks the reading of text by lines and by keys, which works through a TextCursor holding the
 * stream, the file name for messages, the current line number and a flag for failure. The tests
 * read from memory and collect the messages in a RecordedMessages, which can also ask for a stop.
 * Calls on one cursor go on from where the last one ended, so the order of reads within a test
 * matters. The last test covers not_text_problem, which judges a text already in memory without a
 * cursor.
 */
#include "input/text_scan.h"

#include <gtest/gtest.h>

#include <sstream>

#include "input/input_fixture.h"

namespace tarvek {
namespace {

using testing::PipeStream;
using testing::RecordedMessages;

// Each whole line of `text` with the cursor's line number after it, as
// "text@line|"; then the messages, if any.
std::string lines_of(const std::string& text, size_t longest = max_line_bytes,
                     int64_t asks_before_stop = -1) {
    std::istringstream in(text);
    RecordedMessages recorded;
    recorded.asks_before_stop = asks_before_stop;
    TextCursor cursor{in, "f.txt", recorded};
    cursor.longest_line = longest;
    std::string out;
    // The line number moves on when a line end is read: "a\nb\n" gives a@2 and b@3, while a last
    // line without an end keeps its own number.
    for (std::string line; read_whole_line(cursor, line);) {
        out += line + "@" + std::to_string(cursor.line) + "|";
    }
    for (const std::string& message : recorded.texts) out += " " + message;
    return out;
}

TEST(TextScan, LineEnds) {
    struct Case {
        const char* text;
        const char* lines;
    };
    const Case cases[] = {
        {"a\nb\n", "a@2|b@3|"},
        {"a\r\nb\r\n", "a@2|b@3|"},
        {"a\rb\r", "a@2|b@3|"},
        {"a\rb\nc\r\nd", "a@2|b@3|c@4|d@4|"},
        {"a\r\rb\n\nc", "a@2|@3|b@4|@5|c@5|"},
        {"a\n\r\nb", "a@2|@3|b@3|"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.text;
}

TEST(TextScan, KeyTextAcrossLines) {
    std::istringstream in("title\rnote\r\n[loci]=2 loci\r[pop]");
    RecordedMessages recorded;
    TextCursor cursor{in, "f.txt", recorded};
    std::string key, rest;
    int32_t key_line = 0;
    ASSERT_TRUE(read_key_text(cursor, key, key_line));
    // The key text is everything before the "=", with CR and CR LF turned into "\n"; key_line is
    // the line on which the key itself stands, not the first line of the text.
    EXPECT_EQ(key, "title\nnote\n[loci]");
    EXPECT_EQ(key_line, 3);
    ASSERT_TRUE(read_rest_of_line(cursor, rest));
    EXPECT_EQ(rest, "2 loci");
    EXPECT_FALSE(read_key_text(cursor, key, key_line));  // no "=" follows
    // A false result with `failed` unset means that the text simply ran out; a refusal sets the
    // flag and leaves a message, as the next test shows.
    EXPECT_FALSE(cursor.failed);
    EXPECT_TRUE(recorded.texts.empty());
}

// A NUL byte, a line beyond the bound or a stop request ends the reading at
// once with one message naming the line.
TEST(TextScan, WhatEndsTheReading) {
    struct Case {
        std::string text;
        size_t longest;
        int64_t asks_before_stop;
        std::string read;
    };
    // The bound itself is allowed: with a longest line of 5, "12345" is read and "123456" refused.
    // Lines read before the problem are still handed out, so they stand ahead of the message in
    // the expected text. The line of 3 MiB is far below max_line_bytes, so it is the stop request
    // that ends it.
    const Case cases[] = {
        {std::string("a\nb\n\0c\nd\n", 9), max_line_bytes, -1,
         "a@2|b@3| f.txt, line 3: the file holds a NUL byte: it is not a text file"},
        {std::string("\0\0\0\0", 4), max_line_bytes, -1,
         " f.txt, line 1: the file holds a NUL byte: it is not a text file"},
        {"1234\r12345\r123456\r1", 5, -1,
         "1234@2|12345@3| f.txt, line 3: the line is longer than 5 characters: it is not a text "
         "file of this kind"},
        {"a\nb\nc\nd\n", max_line_bytes, 2,
         "a@2|b@3| f.txt, line 3: reading was stopped before the end of the file"},
        // Within one long line the stop request is asked every mebibyte.
        {std::string(3 << 20, 'x'), max_line_bytes, 1,
         " f.txt, line 1: reading was stopped before the end of the file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(c.text, c.longest, c.asks_before_stop), c.read) << c.read;
    }

    // Key text is bounded in the same way, also across lines.
    std::istringstream in(std::string("[a]\n[b]\0=", 9));
    RecordedMessages recorded;
    TextCursor cursor{in, "f.txt", recorded};
    std::string key;
    int32_t key_line = 0;
    EXPECT_FALSE(read_key_text(cursor, key, key_line));
    EXPECT_TRUE(cursor.failed);
    EXPECT_EQ(recorded.texts,
              std::vector<std::string>{
                  "f.txt, line 2: the file holds a NUL byte: it is not a text file"});
}

// Lines without "=" before a key never pile up: only the end of a long key
// text is kept.
TEST(TextScan, LongKeyTextKeepsItsEnd) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "a comment\n";
    std::istringstream in(text + "[loci]=5");
    RecordedMessages recorded;
    TextCursor cursor{in, "f.txt", recorded};
    std::string key;
    int32_t key_line = 0;
    ASSERT_TRUE(read_key_text(cursor, key, key_line));
    EXPECT_TRUE(key.ends_with("a comment\na comment\n[loci]"));
    EXPECT_LE(key.size(), 5000u);
    EXPECT_EQ(key_line, 100001);
}

TEST(TextScan, BytesLeft) {
    std::istringstream in("[loci]=2\nrest\n");
    RecordedMessages recorded;
    TextCursor cursor{in, "f.txt", recorded};
    std::string text;
    // The first line takes 9 of the 14 bytes with its line end, which leaves 5 for "rest" and its
    // own.
    EXPECT_EQ(bytes_left(cursor), 14);
    ASSERT_TRUE(read_whole_line(cursor, text));
    EXPECT_EQ(bytes_left(cursor), 5);
    ASSERT_TRUE(read_whole_line(cursor, text));  // the look did not move the reading
    EXPECT_EQ(text, "rest");
    EXPECT_EQ(bytes_left(cursor), 0);

    PipeStream pipe("[loci]=2\n");
    TextCursor piped{pipe, "f.txt", recorded};
    // Here -1 stands for an unknown size, unlike the 0 of a text read to its end, and asking must
    // not disturb the read that follows.
    EXPECT_EQ(bytes_left(piped), -1);
    ASSERT_TRUE(read_whole_line(piped, text));
    EXPECT_EQ(text, "[loci]=2");
}

TEST(TextScan, TextInMemory) {
    EXPECT_EQ(not_text_problem("a\r\nb\n", "r.fst"), "");
    EXPECT_EQ(not_text_problem(std::string("a\nb\nc\0d\n", 8), "r.fst"),
              "r.fst, line 3: the file holds a NUL byte: it is not a text file");
    // One character beyond the bound, on the second line, so that the message also shows that
    // lines are counted.
    const std::string long_line = "a\n" + std::string(max_line_bytes + 1, 'x');
    EXPECT_EQ(not_text_problem(long_line, "r.fst"),
              "r.fst, line 2: the line is longer than 67108864 characters: it is not a text file "
              "of this kind");
}

}  // namespace
}  // namespace tarvek
