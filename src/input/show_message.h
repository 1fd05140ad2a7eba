// Messages to the user. The command line prints them on standard error; the
// window shows a modal message box with OK. Either installs its handler at
// start-up; tests install one that records the messages.
#pragma once

#include <functional>
#include <string>

namespace tarvek {

using MessageHandler = std::function<void(const std::string&)>;

// Shows `text` to the user and returns once it has been acknowledged.
void show_message(const std::string& text);

// Replaces the handler and returns the previous one. The default handler
// writes the text and a line end to standard error.
MessageHandler set_message_handler(MessageHandler handler);

}  // namespace tarvek
