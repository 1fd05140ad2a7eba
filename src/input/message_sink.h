// Where the input readers send their one message when reading fails, and ask
// whether the user wants the reading to stop. The run monitor implements it
// (the command line prints the message on standard error, the window shows it
// in a modal box); tests record the messages.
#pragma once

#include <string>

namespace tarvek {

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // Shows `text` to the user and returns once it has been acknowledged.
    virtual void show_message(const std::string& text) = 0;
    // True once the user has asked to stop. The readers ask between lines, so
    // that a long reading can be ended; a sink that cannot be asked says no.
    virtual bool stop_requested() { return false; }
};

}  // namespace tarvek
