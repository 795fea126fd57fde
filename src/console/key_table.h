// Extended keys bound to the actions of an editor, as a table the editor's key
// loop walks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kori::console {

template <typename Editor>
struct ExtendedBinding {
  std::uint8_t scanCode;
  void (*action)(Editor&);
};

// Runs what the table binds to scanCode; other keys do nothing.
template <typename Editor, std::size_t Count>
void runExtendedKey(const ExtendedBinding<Editor> (&table)[Count], std::uint8_t scanCode,
                    Editor& editor) {
  for (const ExtendedBinding<Editor>& binding : table)
    if (binding.scanCode == scanCode) binding.action(editor);
}

}  // namespace kori::console
