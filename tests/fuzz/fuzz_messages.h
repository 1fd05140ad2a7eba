// What the fuzzers of the input readers share: a message sink that counts,
// and the end of a run that broke a rule (a crash, which libFuzzer records).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/message_sink.h"

namespace tarvek::fuzz {

// Counts the messages and keeps the last.
class CountedMessages final : public MessageSink {
  public:
    int count = 0;
    std::string last;
    void show_message(const std::string& text) override {
        ++count;
        last = text;
    }
};

// Stops the fuzzer with `rule` when `kept` is false.
inline void require(bool kept, const char* rule) {
    if (kept) return;
    std::fprintf(stderr, "broken: %s\n", rule);
    std::abort();
}

}  // namespace tarvek::fuzz
