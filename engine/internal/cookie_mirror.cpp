/*
 * Keeps a QNetworkCookieJar in step with the engine's cookie store by following its added and
 * removed signals, and builds Cookie header values from it.
 */
#include "engine/internal/cookie_mirror.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

CookieMirror::CookieMirror(QWebEngineCookieStore& store, QObject* parent)
    : QNetworkCookieJar(parent) {
    // The signals are connected before loadAllCookies, so the stored cookies arriving as additions
    // are all caught.
    connect(&store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
    connect(&store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
    // The cookies stored before this start come as additions too.
    store.loadAllCookies();
}

std::u16string CookieMirror::CookieHeader(const QUrl& url) const {
    QByteArray header;
    // The jar's own matching picks the cookies for the address.
    for (const QNetworkCookie& cookie : cookiesForUrl(url)) {
        if (!header.isEmpty()) header += "; ";
        // Each cookie adds its name and value, joined by "; ": a=1 and b=2 give "a=1; b=2". No
        // cookies give an empty string.
        header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    }
    return QString::fromUtf8(header).toStdU16String();
}
