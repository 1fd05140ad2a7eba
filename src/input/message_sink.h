// Where the input readers send their one message when reading fails. The run
// monitor implements it (the command line prints the message on standard
// error, the window shows it in a modal box); tests record the messages.
#pragma once

#include <string>

namespace tarvek {

class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // Shows `text` to the user and returns once it has been acknowledged.
    virtual void show_message(const std::string& text) = 0;
};

}  // namespace tarvek
