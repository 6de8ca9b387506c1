#pragma once
// Real zip archives made by the tests with minizip's writer, hostile items included.
#include <sys/types.h>

#include <string>
#include <vector>

struct ZipMakerItem {
    std::string name;
    std::string data;
    mode_t mode = 0100644;  // Unix mode; S_IFDIR and S_IFLNK mark directories and links
    // When set, `data` is written as the item's compressed bytes as they are, with this
    // uncompressed size and a zero CRC: a way to store a broken deflate stream.
    bool raw = false;
    unsigned long rawSize = 0;
    // False: made on a system without Unix modes, so the archive gives none.
    bool madeOnUnix = true;
};

// False when the archive could not be written.
bool MakeZip(const std::string& path, const std::vector<ZipMakerItem>& items);
