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
    MessageHandler previous = std::move(current_handler());
    current_handler() = std::move(handler);
    return previous;
}

}  // namespace tarvek
