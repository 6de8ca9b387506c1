#pragma once
// What the engine's cookie store holds, kept in step with it, so that the program's own client
// can send a page's cookies with a download the page started. UI thread only.
#include <QNetworkCookieJar>
#include <string>

class QWebEngineCookieStore;

class CookieMirror : public QNetworkCookieJar {
public:
    CookieMirror(QWebEngineCookieStore& store, QObject* parent);

    // The cookies the engine would send to the address, as a Cookie header's value.
    std::u16string CookieHeader(const QUrl& url) const;
};
