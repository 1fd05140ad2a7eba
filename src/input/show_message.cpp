/*
 * Keeps two replaceable callbacks, one for messages and one for opening text files, each in a
 * static variable inside a function, so that it exists before its first use.
 */
#include "input/show_message.h"

#include <iostream>

namespace tarvek {

namespace {
MessageHandler& current_handler() {
    static MessageHandler handler = [](const std::string& text) { std::cerr << text << '\n'; };
    return handler;
}
}  // namespace

void show_message(const std::string& text) {
    current_handler()(text);
}

MessageHandler set_message_handler(MessageHandler handler) {
    // The old handler is moved out before the new one takes its place, so the caller can put it
    // back later.
    MessageHandler previous = std::move(current_handler());
    current_handler() = std::move(handler);
    return previous;
}

}  // namespace tarvek

namespace tarvek {

namespace {
MessageHandler& current_viewer() {
    // Does nothing, but is not empty: calling an empty std::function would throw.
    static MessageHandler viewer = [](const std::string&) {};
    return viewer;
}
}  // namespace

void open_text_file(const std::string& path) { current_viewer()(path); }

MessageHandler set_text_viewer(MessageHandler viewer) {
    MessageHandler previous = std::move(current_viewer());
    current_viewer() = std::move(viewer);
    return previous;
}

}  // namespace tarvek
