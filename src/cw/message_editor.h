// The on-screen editor of the stored messages, saved to Texts.lst.
#pragma once

namespace kori::cw {

void editMessages();

}  // namespace kori::cw
