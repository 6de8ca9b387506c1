#pragma once
// A zip archive held in memory (the skin), read whole when it is opened.
#include <QByteArray>
#include <QString>
#include <map>
#include <string>

namespace dui {

class ZipArchive {
public:
    // False, with the reason on standard error, when the bytes are not a readable archive.
    bool Open(const void* data, size_t size, const std::string& password);
    // Names compare without case and with either slash, as skins are written on systems that
    // do not tell them apart.
    bool Read(const QString& name, QByteArray* content) const;
    bool Contains(const QString& name) const;
    bool Empty() const { return m_files.empty(); }

    static QString NormalName(const QString& name);

private:
    std::map<QString, QByteArray> m_files;
};

}  // namespace dui
