#include "cw/messages.h"

namespace kori::cw {

MessageTexts messageTexts;
SendingState sending;

void loadMessageTexts() {}
void sendMessage(std::string_view) {}

}  // namespace kori::cw
