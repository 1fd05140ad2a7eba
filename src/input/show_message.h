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

namespace tarvek {

// Hands a text file to the desktop's usual viewer for the user to read; does
// not wait. The default does nothing (the command line never opens a viewer);
// the window installs one.
void open_text_file(const std::string& path);
MessageHandler set_text_viewer(MessageHandler viewer);

}  // namespace tarvek
