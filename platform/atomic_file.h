#pragma once
// Files that a crash leaves whole: the old content or the new one, never a mix.
#include <string_view>

// Writes the bytes to a unique file beside `path`, flushes them to the disk and renames it
// over `path`. False (and `path` untouched) when any step fails.
bool WriteFileAtomically(std::u16string_view path, std::string_view bytes);
