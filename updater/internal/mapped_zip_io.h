#pragma once
// minizip's file functions over a file mapped into memory: reading an item's header or data
// costs no system call, where the standard ones seek and read through stdio for each.
#include <ioapi.h>

#include "updater/internal/mapped_file.h"

// For unzOpen2_64: every file it opens reads the mapped file, whatever the path; the mapping
// must outlive the archive.
zlib_filefunc64_def MappedZipFunctions(const CMappedFile& file);
