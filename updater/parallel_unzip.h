#pragma once
// Unpacking the items of an archive on every core.
#include <string>
#include <string_view>
#include <vector>

#include "updater/zip_reader.h"

// Unpacks each listed item (as GetItem gave it, in archive order) below the base directory,
// as CZipReader::UnzipItem does: directory items first, then the files spread over one
// thread per core, each with a reader of its own. Returns each item's code, in the same order.
std::vector<int> UnzipInParallel(std::u16string_view archivePath, const std::string& password,
                                 std::u16string_view baseDir,
                                 const std::vector<ZipItemInfo>& items);
