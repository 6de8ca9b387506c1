// The skin archive reader. Whatever the bytes, opening ends; an item it keeps reads back
// the same twice, and any name it keeps is found however its case is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "dui/resources/zip_archive.h"

namespace {

void Require(bool property) {
    if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dui::ZipArchive archive;
    if (!archive.Open(data, size, "")) {
        Require(archive.Empty());
        return 0;
    }
    for (const char* name : {"skin.xml", "main_frame.xml", "a.png", "x"}) {
        QString upper = QString::fromLatin1(name).toUpper();
        Require(archive.Contains(QString::fromLatin1(name)) == archive.Contains(upper));
        QByteArray first;
        QByteArray second;
        if (archive.Read(upper, &first)) {
            Require(archive.Read(QString::fromLatin1(name), &second) && first == second);
        }
    }
    return 0;
}
