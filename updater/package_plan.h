#pragma once
// What is known of a zip package before anything is unpacked or the browser is stopped: its
// items, whether their names can share one tree, and whether the installation has room for
// them and can be written. Each check returns one log line per finding; none means it passed.
#include <string>
#include <string_view>
#include <vector>

#include "updater/zip_reader.h"

// The name an item has in the installation: "/" between parts, without empty or "." parts
// and without a closing "/".
std::u16string InstallName(std::u16string_view itemName);

// Reads the archive's directory: every item's information, in archive order. kZipOk,
// kZipNotOpenable, or the code of the first failure.
int ReadPackageItems(std::u16string_view archivePath, std::vector<ZipItemInfo>* items);

// Items that cannot be installed side by side: the same name twice, names that differ only
// in (ASCII) case, a file that another item's path runs through, or the installation's work
// area. Items that are refused anyway (unsafe names, links) are left out.
std::vector<std::u16string> FindNameConflicts(const std::vector<ZipItemInfo>& items);

// A file system that lacks the space or the free inodes for the unpacked items: the staging
// directory's, and the installation's when it is another one.
std::vector<std::u16string> FindMissingRoom(const std::vector<ZipItemInfo>& items,
                                            const std::u16string& stagingDir,
                                            const std::u16string& installDir);

// The first directory of the installation that the items go into and that cannot be written.
std::vector<std::u16string> FindUnwritableDirectory(const std::vector<ZipItemInfo>& items,
                                                    const std::u16string& installDir);
