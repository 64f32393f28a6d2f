/*
 * Mirrors the store's cookies and withholds answers until markRead is called. Before that,
 * cookiesFor gives nullopt and read waits; afterwards an empty list means that no cookie applies.
 */
#include "platform/cookie_view.h"

#include "base/async.h"

#include <QPointer>

std::optional<QList<WebCookie>> CookieView::cookiesFor(const QUrl &url) const
{
    if (!m_read)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<WebCookie> out;
    for (const WebCookie &c : m_cookies)
        if (c.appliesTo(url, now))
            out << c;
    return out;
}

QCoro::Task<std::optional<QList<WebCookie>>> CookieView::read(QUrl url)
{
    if (!m_read) {
        // The view may be destroyed during the wait, so self is checked before members are touched
        // again. After a timeout cookiesFor still gives nullopt.
        QPointer<CookieView> self(this);
        const zq::WaitEnd end = co_await zq::waitForSignal(this, &CookieView::becameRead, m_readLimitMs);
        if (!self || end == zq::WaitEnd::OwnerGone)
            throw OwnerGoneError();
    }
    co_return cookiesFor(url);
}

void CookieView::upsert(const WebCookie &cookie)
{
    for (WebCookie &c : m_cookies) {
        if (c.sameCookie(cookie)) {
            c = cookie;
            return;
        }
    }
    m_cookies << cookie;
}

void CookieView::erase(const WebCookie &cookie)
{
    m_cookies.removeIf([&](const WebCookie &c) { return c.sameCookie(cookie); });
}

void CookieView::clear() { m_cookies.clear(); }

void CookieView::markRead()
{
    // Only the first call after construction or reset emits becameRead.
    if (m_read)
        return;
    m_read = true;
    emit becameRead();
}

void CookieView::reset()
{
    m_cookies.clear();
    m_read = false;
}
