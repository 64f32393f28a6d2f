#pragma once

#include "platform/web_cookie.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

// A value-free mirror of the web-view store's cookies. It answers "undecided"
// (nullopt) until the store has been read once; after that it follows every
// change the store announces.
class CookieView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRead() const { return m_read; }
    // The cookies a request to url would carry, or nullopt while undecided.
    std::optional<QList<WebCookie>> cookiesFor(const QUrl &url) const;
    // Waits until the store has been read, then answers cookiesFor(url).
    // Callers put their own limit around it.
    virtual QCoro::Task<std::optional<QList<WebCookie>>> read(QUrl url);

    QList<WebCookie> all() const { return m_cookies; }

    // Fed by the store.
    void upsert(const WebCookie &cookie);
    void erase(const WebCookie &cookie);
    void clear();
    void markRead();
    // Back to undecided (a fresh store).
    void reset();

signals:
    void becameRead();

private:
    QList<WebCookie> m_cookies;
    bool m_read = false;
};
