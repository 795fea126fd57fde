// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/field_keys.h"

#include "platform/keys.h"

namespace kori::console {

FieldKey editField(LineField& field, TypedKey key) {
  namespace keys = platform::keys;
  if (!key.extended) {
    if (key.code != keys::kBackspace) return FieldKey::unbound;
    return field.backspace() ? FieldKey::edited : FieldKey::moved;
  }
  switch (key.code) {
    case keys::kHome:
      field.home();
      return FieldKey::moved;
    case keys::kEnd:
      field.end();
      return FieldKey::moved;
    case keys::kLeft:
      field.left();
      return FieldKey::moved;
    case keys::kRight:
      field.right();
      return FieldKey::moved;
    case keys::kDel:
      field.deleteAtCursor();
      return FieldKey::edited;
    default:
      return FieldKey::unbound;
  }
}

}  // namespace kori::console
