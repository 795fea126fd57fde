// SPDX-License-Identifier: GPL-3.0-or-later
// The editing keys every one-line field answers alike: Home, End, Left,
// Right, Del and Backspace. An editor tries its own table first and hands
// the key here when the table leaves it.
#pragma once

#include "console/line_field.h"
#include "console/typed_key.h"

namespace kori::console {

enum class FieldKey {
  unbound,  // not an editing key
  moved,    // the cursor moved
  edited,   // Del or Backspace removed a character (Del is counted even past the end)
};

FieldKey editField(LineField& field, TypedKey key);

}  // namespace kori::console
