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
    // How long read() waits for the store before it answers undecided, so a
    // store that never reports does not keep readers for ever.
    static constexpr int kReadLimitMs = 10000;

    using QObject::QObject;

    bool isRead() const { return m_read; }
    // The cookies a request to url would carry, or nullopt while undecided.
    std::optional<QList<WebCookie>> cookiesFor(const QUrl &url) const;
    // Waits until the store has been read, then answers cookiesFor(url);
    // nullopt after readLimitMs. Throws OwnerGoneError when the view is
    // destroyed first. Callers may put a shorter limit around it.
    virtual QCoro::Task<std::optional<QList<WebCookie>>> read(QUrl url);
    void setReadLimitMs(int ms) { m_readLimitMs = ms; }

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
    int m_readLimitMs = kReadLimitMs;
};
