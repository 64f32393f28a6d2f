/*
 * Checks two things: which cookies go with a request, and how a CookieView answers before and
 * after its store has been read. The first tests build single WebCookie values and ask appliesTo
 * about host, path, scheme and expiry. The later ones fill a CookieView by hand with upsert and
 * markRead, so no browser is needed. Until markRead is called, cookiesFor returns an empty
 * optional and a read stays pending. Tests that need a view make their own, so no cookies pass
 * between them.
 */
#include "base/async.h"
#include "platform/cookie_view.h"

#include "coro_test.h"

#include <QTest>

class CookieViewTest : public QObject {
    Q_OBJECT

    static WebCookie cookie(const QString &name, const QString &domain, const QString &path = QStringLiteral("/"))
    {
        WebCookie c;
        c.name = name;
        c.domain = domain;
        c.path = path;
        // followsAddsReplacementsAndRemovals turns this flag off to tell a replaced entry from the
        // first one.
        c.hasValue = true;
        return c;
    }

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("applies");
        QTest::newRow("domain cookie, sub-domain") << ".provider.test" << "/" << "https://notebook.provider.test/x" << true;
        // The leading dot covers the bare domain too, so comparing the end of the host with
        // ".provider.test" is not enough.
        QTest::newRow("domain cookie, the domain itself") << ".provider.test" << "/" << "https://provider.test/" << true;
        // "evilprovider.test" ends in "provider.test"; the match has to begin at a dot.
        QTest::newRow("domain cookie, look-alike") << ".provider.test" << "/" << "https://evilprovider.test/" << false;
        QTest::newRow("host-only, same host") << "notebook.provider.test" << "/" << "https://notebook.provider.test/" << true;
        // Without a leading dot the host must be equal, so a sub-domain gets nothing.
        QTest::newRow("host-only, sub-domain") << "provider.test" << "/" << "https://notebook.provider.test/" << false;
        QTest::newRow("host in capitals") << ".Provider.test" << "/" << "https://NOTEBOOK.provider.test/" << true;
        QTest::newRow("path prefix at a slash") << ".provider.test" << "/u" << "https://a.provider.test/u/0" << true;
        // "/users" starts with "/u", but the next character is "s" and not a slash.
        QTest::newRow("path prefix mid-segment") << ".provider.test" << "/u" << "https://a.provider.test/users" << false;
        // Here the cookie path brings its own slash, so the character after the prefix may be the
        // "0".
        QTest::newRow("path with trailing slash") << ".provider.test" << "/u/" << "https://a.provider.test/u/0" << true;
        QTest::newRow("deeper path than request") << ".provider.test" << "/u/0" << "https://a.provider.test/" << false;
    }
    void matching()
    {
        QFETCH(QString, domain);
        QFETCH(QString, path);
        QFETCH(QString, url);
        QFETCH(bool, applies);
        QCOMPARE(cookie(QStringLiteral("SID"), domain, path).appliesTo(QUrl(url), QDateTime::currentDateTimeUtc()), applies);
    }

    void secureAndExpiredCookies()
    {
        // One fixed moment serves all the checks, so the offsets of -1 and 60 seconds stay exact
        // however slowly the test runs.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        WebCookie secure = cookie(QStringLiteral("SID"), QStringLiteral(".provider.test"));
        secure.secure = true;
        QVERIFY(secure.appliesTo(QUrl("https://a.provider.test/"), now));
        QVERIFY(!secure.appliesTo(QUrl("http://a.provider.test/"), now));
        WebCookie expired = cookie(QStringLiteral("SID"), QStringLiteral(".provider.test"));
        expired.expiry = now.addSecs(-1);
        QVERIFY(!expired.appliesTo(QUrl("https://a.provider.test/"), now));
        expired.expiry = now.addSecs(60);
        QVERIFY(expired.appliesTo(QUrl("https://a.provider.test/"), now));
    }

    void undecidedUntilTheStoreIsRead()
    {
        CookieView view;
        view.upsert(cookie(QStringLiteral("SID"), QStringLiteral(".provider.test")));
        // An empty optional means "not known yet", which callers must keep apart from an empty
        // list.
        QVERIFY(!view.cookiesFor(QUrl("https://a.provider.test/")));

        // The outer optional tells whether the read has ended, the inner one whether it brought a
        // list or stayed undecided.
        std::optional<std::optional<QList<WebCookie>>> answer;
        view.read(QUrl("https://a.provider.test/")).then([&](std::optional<QList<WebCookie>> v) { answer = v; });
        // Lets the event loop turn, so a read that ended too early would show up here.
        QTest::qWait(10);
        QVERIFY(!answer);
        view.markRead();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        QCOMPARE((*answer)->size(), 1);
    }

    void readEndsWithoutAStore_data()
    {
        QTest::addColumn<bool>("viewDestroyed");
        QTest::newRow("own limit: undecided") << false;
        QTest::newRow("view destroyed: error") << true;
    }
    void readEndsWithoutAStore()
    {
        QFETCH(bool, viewDestroyed);
        auto view = std::make_unique<CookieView>();
        // Ten minutes is far beyond the 2000 ms waited below, so in that row only the destroyed
        // view can end the read. In the other row 20 ms ends it quickly.
        view->setReadLimitMs(viewDestroyed ? 600000 : 20);
        auto outcome = std::make_shared<QString>();
        // The lambda captures nothing on purpose: parameters are copied into the coroutine's
        // frame, and the shared string stays alive there even if the test returns first.
        auto read = [](CookieView *v, std::shared_ptr<QString> out) -> QCoro::Task<void> {
            try {
                const auto cookies = co_await v->read(QUrl(QStringLiteral("https://a.provider.test/")));
                *out = cookies ? QStringLiteral("read") : QStringLiteral("undecided");
            } catch (const OwnerGoneError &) {
                *out = QStringLiteral("owner gone");
            }
        };
        // The task runs up to its first suspension and is not awaited, so the read is already
        // pending when the view is destroyed.
        read(view.get(), outcome);
        if (viewDestroyed)
            view.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*outcome, viewDestroyed ? QStringLiteral("owner gone") : QStringLiteral("undecided"),
                                  2000);
    }

    void followsAddsReplacementsAndRemovals()
    {
        CookieView view;
        view.markRead();
        WebCookie sid = cookie(QStringLiteral("SID"), QStringLiteral(".provider.test"));
        view.upsert(sid);
        sid.hasValue = false;
        view.upsert(sid); // same name, domain and path: replaced
        view.upsert(cookie(QStringLiteral("SID"), QStringLiteral(".provider.test"), QStringLiteral("/u")));
        // Three upserts leave two entries, because the third differs by its path "/u".
        QCOMPARE(view.all().size(), 2);
        QCOMPARE(view.all().first().hasValue, false);
        view.erase(sid);
        QCOMPARE(view.all().size(), 1);
        view.clear();
        // After clear the view still counts as read: the answer is an empty list, which is why it
        // can be dereferenced. Only reset makes it unread again.
        QVERIFY(view.cookiesFor(QUrl("https://a.provider.test/"))->isEmpty());
        view.reset();
        QVERIFY(!view.isRead());
    }
};

QTEST_MAIN(CookieViewTest)
#include "cookie_view_test.moc"
