#pragma once
#include <string>
#include <string_view>

#include "updater/update_view.h"

// Unpacks the archive below the target directory, on every core, and appends one entry per
// unpacked item to the session, in archive order. Returns 0, kZipNotOpenable, or the zip code that
// stopped it; an inflate failure of an empty item is tolerated and recorded in the entry. An item
// whose name would leave the target directory, or a link item, is refused: not unpacked, no entry,
// and a log line naming it.
int UnZip(std::u16string_view archivePath, std::u16string_view targetDir,
          std::u16string_view password, UpdateSession& session, IUpdateView& view);
