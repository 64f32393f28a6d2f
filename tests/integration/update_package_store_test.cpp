/*
 * Runs UpdatePackageStore against a scripted HTTP server on the loopback address and checks the
 * outcome text, the files left in the updates folder and the number of requests made. Each test
 * builds its own temporary folder, so what one leaves on disk cannot reach another. In the
 * download tests the reply is scripted first, then the package is obtained, which runs the event
 * loop until the task ends, and the disk and the server's counters are checked last. A request
 * count of zero or one is often the real proof, since it shows that a refusal or a reuse came
 * before the network was touched. Slots ending in _data supply the rows for the slot of the same
 * name.
 */
#include "test_files.h"
#include "fake_http_server.h"
#include "services/update/update_errors.h"
#include "services/update/update_files.h"
#include "services/update/update_package_store.h"
#include "task_outcome.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Lets a whole scripted reply travel as a cell of a test table through QVariant. The macro has to
// stand at global scope, outside the unnamed namespace below, and before the first addColumn or
// QFETCH of this type.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Small limits keep the packages quick to make and send. Both ends are inclusive: 4000 and 64000
// bytes are accepted, 3999 and 64001 are not, and the tests derive their edge cases from these two
// constants.
constexpr qint64 kMin = 4000;
constexpr qint64 kMax = 64000;

// The fixed seed makes the bytes repeatable: a _data slot and its test slot can each call
// packageBytes(8000) and get the same package, hence the same digest. Another seed gives other
// content of the same length, for cases where only the digest can tell two packages apart.
QByteArray packageBytes(qint64 size, quint32 seed = 7)
{
    // The buffer starts uninitialized because the loop writes each byte before anything reads it.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Returns void because QVERIFY leaves the function with a plain return when a check fails.
void setModified(const QString &path, const QDateTime &time)
{
    QFile f(path);
    // Setting a file time needs an open file. ReadWrite opens it without truncating, so the
    // content written earlier survives.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

ScriptedReply packageReply(const QByteArray &body)
{
    ScriptedReply r;
    r.body = body;
    r.headers = {{"Content-Type", "application/x-apple-diskimage"}};
    return r;
}

// A store over a temporary updates folder that trusts only the local server.
struct StoreStage {
    TestEnvironment env;
    QTemporaryDir dir;
    FakeHttpServer server;
    UpdatePackageStore store;

    explicit StoreStage(int requestTimeoutMs = 3000, int totalTimeoutMs = 20000)
        : store(options(requestTimeoutMs, totalTimeoutMs))
    {
    }
    QString updates() const { return dir.filePath(QStringLiteral("updates")); }
    QString path(const QString &name) const { return QDir(updates()).filePath(name); }
    QUrl url(const QString &name) const { return server.url(name); }
    // Hidden and system entries are included so that a leftover partial shows up whatever its
    // name, and so does a dangling link. A folder that does not exist gives an empty list, so
    // tests that expect no files also pass when the folder was never made.
    QStringList files() const
    {
        return QDir(updates()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // The digest comes from the package the caller expects, not from what the server sends. A test
    // can therefore script different bytes under the same address and see the store refuse them. A
    // caller that passes a progress list must keep it alive until this returns, as the callback
    // appends through the pointer.
    TaskOutcome<QString> obtain(const QByteArray &package, const QString &file = QStringLiteral("/Zarqelin-42.dmg"),
                                QList<double> *progress = nullptr, qint64 build = 42)
    {
        std::function<void(double)> report = [progress](double f) {
            if (progress)
                progress->append(f);
        };
        // The 30 second wait is longer than the store's default total limit of 20 seconds, so a
        // stuck download ends with the store's own error rather than the wait's.
        return awaitOutcome(store.obtain(build, sha256(package), std::move(report), QStringLiteral("macos"), url(file)),
                            30000);
    }

private:
    UpdatePackageStore::Options options(int requestTimeoutMs, int totalTimeoutMs)
    {
        UpdatePackageStore::Options o;
        o.directory = dir.filePath(QStringLiteral("updates"));
        o.minBytes = kMin;
        o.maxBytes = kMax;
        o.requestTimeoutMs = requestTimeoutMs;
        o.totalTimeoutMs = totalTimeoutMs;
        const quint16 port = server.port();
        // The host is compared as text, so "localhost" with the same port is refused although it
        // names the same machine. The redirect tests use exactly that as their untrusted address.
        // The port is copied into the lambda, which then needs nothing from the stage.
        o.isTrusted = [port](const QUrl &url) { return url.host() == QLatin1String("127.0.0.1") && url.port() == port; };
        return o;
    }
};

// Goes through the store's own naming, so tests that place or look for a file follow the rule the
// store uses. The literal form is pinned once, in the first test: for build 42 it is
// Zarqelin_macos_standard_42_, the digest in lower case, then .dmg.
QString targetName(const QByteArray &package, qint64 build = 42)
{
    return UpdatePackageStore::targetName(QStringLiteral("macos"), build, sha256(package), QStringLiteral(".dmg"));
}

} // namespace

class UpdatePackageStoreTest : public QObject {
    Q_OBJECT

private slots:
    void downloadsVerifiesAndNamesTheTarget()
    {
        StoreStage s;
        const QByteArray package = packageBytes(20000);
        // 20000 bytes in chunks of 4000 arrive as five pieces 5 ms apart, which gives the store
        // the chance to report progress more than once.
        ScriptedReply reply = packageReply(package);
        reply.chunkSize = 4000;
        reply.chunkIntervalMs = 5;
        s.server.setReply("GET", "/Zarqelin-42.dmg", reply);
        QList<double> progress;
        // The digest is passed in capitals while the file name is expected to carry it in lower
        // case, so the store has to normalize it both for the comparison and for the name.
        const QString upper = sha256(package).toUpper();
        std::function<void(double)> report = [&progress](double f) { progress.append(f); };
        const TaskOutcome<QString> out = awaitOutcome(
            s.store.obtain(42, upper, std::move(report), QStringLiteral("macos"), s.url(QStringLiteral("/Zarqelin-42.dmg"))),
            30000);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QCOMPARE(QFileInfo(*out.value).fileName(),
                 QStringLiteral("Zarqelin_macos_standard_42_%1.dmg").arg(sha256(package)));
        QCOMPARE(TestFiles::read(*out.value), package);
        QCOMPARE(s.files(), QStringList{QFileInfo(*out.value).fileName()}); // no partial left
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last(), 1.0);
        // Equal neighbours pass; what this rules out is progress that goes backwards.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        // Without content coding the declared length, the size limits and the digest all refer to
        // the same bytes.
        QCOMPARE(s.server.lastRequest().header("accept-encoding"), QByteArray("identity"));
        QVERIFY(!s.store.isBusy());
    }

    void reusesAVerifiedPackageWithoutAnyRequest()
    {
        StoreStage s;
        const QByteArray package = packageBytes(5000);
        QVERIFY(QDir().mkpath(s.updates()));
        // The right content already lies under the target name and no reply is scripted, so
        // success can only come from checking the file on disk.
        TestFiles::write(s.path(targetName(package)), package);
        // Two older packages: only the newest of them stays.
        const QString older = s.path(QStringLiteral("Zarqelin_macos_standard_40_%1.dmg").arg(QString(64, QLatin1Char('1'))));
        const QString oldest = s.path(QStringLiteral("Zarqelin_macos_standard_39_%1.dmg").arg(QString(64, QLatin1Char('2'))));
        TestFiles::write(older, "x");
        TestFiles::write(oldest, "y");
        // The first of the two keeps the current time and this one is set back two days, so their
        // order by age is certain even on a file system with coarse timestamps.
        setModified(oldest, QDateTime::currentDateTime().addDays(-2));
        QList<double> progress;
        const TaskOutcome<QString> out = s.obtain(package, QStringLiteral("/Zarqelin-42.dmg"), &progress);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QCOMPARE(s.server.requestCount(), 0);
        // No transfer takes place, yet the caller still gets one final 1.0, so a progress display
        // can finish.
        QCOMPARE(progress, QList<double>{1.0});
        QVERIFY(QFile::exists(older));
        QVERIFY(!QFile::exists(oldest));
    }

    // Replies that end in an error, or in the package: the error's text (empty
    // for success). Nothing but a verified package is ever left behind.
    void replies_data()
    {
        // A cell must have exactly its column's type, hence the qint64 casts on plain numbers in
        // the rows. String literals are taken as QString.
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<qint64>("packageSize");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("onlyFinalProgress");

        const QByteArray package = packageBytes(8000);
        ScriptedReply html = packageReply(package);
        html.headers = {{"Content-Type", "text/html; charset=utf-8"}};
        QTest::newRow("an HTML page") << html << qint64(8000) << "Update download was rejected" << false;
        ScriptedReply untyped = packageReply(package);
        untyped.headers.clear();
        QTest::newRow("no media type") << untyped << qint64(8000) << "" << false;
        ScriptedReply missing = packageReply(package);
        missing.status = 404;
        QTest::newRow("not found") << missing << qint64(8000) << "Update download was rejected" << false;
        ScriptedReply tooLong = packageReply(package);
        // Declares 64001 bytes over an 8000 byte body. The text is that of a rejected reply, not
        // of an exceeded limit, so the header alone decides.
        tooLong.declaredLength = kMax + 1;
        QTest::newRow("declared past the largest size") << tooLong << qint64(8000) << "Update download was rejected" << false;
        ScriptedReply undeclared = packageReply(package);
        // Without a total there is no fraction to compute, so the only report is the 1.0 at the
        // end. The download itself is still accepted.
        undeclared.omitContentLength = true;
        QTest::newRow("no declared length") << undeclared << qint64(8000) << "" << true;
        ScriptedReply shortBody = packageReply(package);
        // 8000 of 8500 promised bytes arrive. The digest of what came would match, so it is the
        // missing 500 bytes that make this fail.
        shortBody.declaredLength = 8500;
        QTest::newRow("body shorter than declared")
            << shortBody << qint64(8000) << "Update package integrity check failed" << false;
        ScriptedReply endless = packageReply(packageBytes(kMax + 1));
        // With no declared length the limit can only be noticed while reading: the body is one
        // byte over, 64001.
        endless.omitContentLength = true;
        QTest::newRow("more than the largest size")
            << endless << qint64(8000) << "Update download exceeded its limit" << false;
        ScriptedReply other = packageReply(packageBytes(8000, 99));
        QTest::newRow("another package") << other << qint64(8000) << "Update package integrity check failed" << false;
        // The test slot rebuilds these 3999 bytes from the row's size, so the digest matches and
        // only the lower limit can refuse them.
        const QByteArray small = packageBytes(kMin - 1);
        QTest::newRow("smaller than the smallest size")
            << packageReply(small) << qint64(kMin - 1) << "Update package integrity check failed" << false;
        ScriptedReply stalled = packageReply(package);
        // The pause comes after 3000 of 8000 bytes, so the request limit has to cover a body that
        // stops, not just the wait for headers as in the next row.
        stalled.stallAfterBytes = 3000;
        QTest::newRow("body stops") << stalled << qint64(8000) << "timeout" << false;
        ScriptedReply silent = packageReply(package);
        silent.hang = true;
        QTest::newRow("no answer") << silent << qint64(8000) << "timeout" << false;
        ScriptedReply noLocation;
        noLocation.status = 302;
        QTest::newRow("redirect without a location") << noLocation << qint64(8000) << "Invalid update redirect" << false;
    }
    void replies()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(qint64, packageSize);
        QFETCH(QString, error);
        QFETCH(bool, onlyFinalProgress);
        // A short request limit only where the row waits for it: the others
        // must not run into it on a busy machine.
        StoreStage s(error == QStringLiteral("timeout") ? 400 : 3000);
        const QByteArray package = packageBytes(packageSize);
        s.server.setReply("GET", "/Zarqelin-42.dmg", reply);
        QList<double> progress;
        const TaskOutcome<QString> out = s.obtain(package, QStringLiteral("/Zarqelin-42.dmg"), &progress);
        QCOMPARE(out.message, error);
        if (error.isEmpty()) {
            QCOMPARE(s.files(), QStringList{targetName(package)});
            if (onlyFinalProgress)
                QCOMPARE(progress, QList<double>{1.0});
        } else {
            // Covers partial files too, since files() lists every file in the folder whatever its
            // name.
            QCOMPARE(s.files(), QStringList());
        }
        QVERIFY(!s.store.isBusy());
    }

    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("error");
        QTest::newRow("five redirects") << 5 << "";
        QTest::newRow("a sixth redirect") << 6 << "Invalid update redirect";
    }
    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(QString, error);
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        // Absolute and relative locations alternate; each resolves against the
        // address that sent it.
        for (int i = 0; i < hops; ++i) {
            // Builds a chain: /Zarqelin-42.dmg leads to /hop1/Zarqelin-42.dmg, that to
            // /hop2/Zarqelin-42.dmg, and so on. Even steps send a relative location: from
            // /hop2/Zarqelin-42.dmg, "../hop3/Zarqelin-42.dmg" becomes /hop3/Zarqelin-42.dmg.
            // Resolved against the first address's host alone or the wrong hop, the chain would
            // have no sound meaning, so each step depends on the one before.
            const QByteArray next = "/hop" + QByteArray::number(i + 1) + "/Zarqelin-42.dmg";
            const QByteArray path = i == 0 ? QByteArray("/Zarqelin-42.dmg") : "/hop" + QByteArray::number(i) + "/Zarqelin-42.dmg";
            const QByteArray location = i % 2 ? s.server.url(QString::fromLatin1(next)).toEncoded() : ".." + next;
            s.server.setReply("GET", path, ScriptedReply::redirect(i % 2 ? 307 : 302, location));
        }
        // With six hops the package waits at /hop6 and is never asked for, because the sixth
        // redirect is already the error.
        s.server.setReply("GET", "/hop" + QByteArray::number(hops) + "/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QCOMPARE(out.message, error);
        QCOMPARE(s.server.requestCount(), 6); // five redirects and the package, or six redirects
        QCOMPARE(s.files(), error.isEmpty() ? QStringList{targetName(package)} : QStringList());
    }

    void untrustedRedirectIsNeverFollowed()
    {
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        // Only the host name differs from a trusted address; the port is the same. The refusal
        // therefore rests on the trust test and not on a failed connection, and the count of one
        // request shows that the address was not tried.
        const QByteArray elsewhere = "http://localhost:" + QByteArray::number(s.server.port()) + "/Zarqelin-42.dmg";
        s.server.setReply("GET", "/Zarqelin-42.dmg", ScriptedReply::redirect(302, elsewhere));
        const TaskOutcome<QString> out = s.obtain(package);
        QCOMPARE(out.message, QStringLiteral("Untrusted update redirect"));
        QCOMPARE(s.server.requestCount(), 1);
        QCOMPARE(s.files(), QStringList());
    }

    // Qt's HTTP stack keeps only the last of several Location headers, so a
    // second value cannot be told apart; whichever is used passes the trust test.
    void twoLocationsNeverLeadToAnUntrustedAddress()
    {
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        ScriptedReply twice = ScriptedReply::redirect(302, "/ok/Zarqelin-42.dmg");
        // The order of the two values matters. The trusted one comes first and the untrusted one
        // last, so the value Qt keeps is the one that must be refused. The package is scripted
        // under /ok, so following the first value would end in success and fail the test.
        twice.headers.append({"Location", "http://localhost:" + QByteArray::number(s.server.port()) + "/Zarqelin-42.dmg"});
        s.server.setReply("GET", "/Zarqelin-42.dmg", twice);
        s.server.setReply("GET", "/ok/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QCOMPARE(out.message, QStringLiteral("Untrusted update redirect"));
        QCOMPARE(s.server.requestCount(), 1);
    }

    // The whole download's limit runs through its redirects too.
    void deadlineCoversRedirects()
    {
        // The request limit of 5000 ms is far above any single hop, which leaves the total limit
        // of 600 ms as the only one that can end this download.
        StoreStage s(5000, 600);
        const QByteArray package = packageBytes(6000);
        for (int i = 0; i < 4; ++i) {
            ScriptedReply hop = ScriptedReply::redirect(302, "/hop" + QByteArray::number(i + 1) + "/Zarqelin-42.dmg");
            // Each hop takes 250 ms, so replies come at about 250, 500 and 750 ms. The limit
            // passes during the third request, and the package, which would be the fifth, is never
            // reached. A limit restarted at each hop would let the download succeed.
            hop.delayMs = 250;
            s.server.setReply("GET", i == 0 ? QByteArray("/Zarqelin-42.dmg") : "/hop" + QByteArray::number(i) + "/Zarqelin-42.dmg", hop);
        }
        s.server.setReply("GET", "/hop4/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QCOMPARE(out.message, QStringLiteral("Update download exceeded its limit"));
        QVERIFY(s.server.requestCount() < 5);
        QCOMPARE(s.files(), QStringList());
    }

    void invalidRequests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("error");
        const QString sha(64, QLatin1Char('a'));
        // In each row one argument is wrong and the rest are valid, so the error can be traced to
        // that argument. An empty url stands for a valid address on the local server.
        QTest::newRow("untrusted address") << "http://localhost:1/a.dmg" << qint64(42) << sha << "macos" << "Invalid update package";
        QTest::newRow("build zero") << "" << qint64(0) << sha << "macos" << "Invalid update package";
        QTest::newRow("short digest") << "" << qint64(42) << sha.mid(1) << "macos" << "Invalid update package";
        QTest::newRow("platform with a space") << "" << qint64(42) << sha << "mac os" << "Invalid update package";
        QTest::newRow("platform with capitals") << "" << qint64(42) << sha << "macOS" << "Invalid update package";
        QTest::newRow("package format") << "/a.pkg" << qint64(42) << sha << "macos" << "Unsupported update package format";
    }
    void invalidRequests()
    {
        QFETCH(QString, url);
        QFETCH(qint64, build);
        QFETCH(QString, digest);
        QFETCH(QString, platform);
        QFETCH(QString, error);
        StoreStage s;
        // Full addresses are used as they are, a bare path is placed on the local server, and an
        // empty cell becomes /a.dmg there.
        const QUrl address = url.startsWith(QLatin1String("http")) ? QUrl(url) : s.url(url.isEmpty() ? QStringLiteral("/a.dmg") : url);
        const TaskOutcome<QString> out = awaitOutcome(s.store.obtain(build, digest, {}, platform, address));
        QCOMPARE(out.message, error);
        // No reply is scripted for these addresses; a count of zero shows that the arguments are
        // checked before any connection is made.
        QCOMPARE(s.server.requestCount(), 0);
        QVERIFY(!s.store.isBusy());
    }

    void aSecondDownloadIsRefusedWhileOneRuns()
    {
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        ScriptedReply slow = packageReply(package);
        // Holds back the first answer for 300 ms, so the first download is still running when the
        // second is asked for.
        slow.delayMs = 300;
        s.server.setReply("GET", "/Zarqelin-42.dmg", slow);
        auto first = captureOutcome(s.store.obtain(42, sha256(package), {}, QStringLiteral("macos"),
                                                   s.url(QStringLiteral("/Zarqelin-42.dmg"))));
        // Lets the event loop run until the store reports itself busy, so the second call cannot
        // come too early.
        QTRY_VERIFY(s.store.isBusy());
        const TaskOutcome<QString> second = s.obtain(package);
        QCOMPARE(second.message, QStringLiteral("An update download is already running"));
        // The first download must still succeed, which shows that refusing the second one leaves
        // the running transfer alone.
        const TaskOutcome<QString> done = awaitTask(std::move(first), 10000);
        QVERIFY2(!done.failed(), qPrintable(done.message));
    }

    void damagedTargetIsReplaced()
    {
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        QVERIFY(QDir().mkpath(s.updates()));
        // Same name and same size as the real package but other content, so only the digest can
        // reveal the damage. Trusting the name or the size would skip the download and leave the
        // request count at zero.
        TestFiles::write(s.path(targetName(package)), packageBytes(6000, 3));
        s.server.setReply("GET", "/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QCOMPARE(TestFiles::read(s.path(targetName(package))), package);
        QCOMPARE(s.server.requestCount(), 1);
    }

    // The updates folder the store makes, and the package in it, are the
    // user's alone, also under a umask that lets everyone in.
    void packageAndFolderAreTheUsersOwn()
    {
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        s.server.setReply("GET", "/Zarqelin-42.dmg", packageReply(package));
        // With a umask of 0 the system removes no permission bits, so 700 and 600 can only come
        // from modes the store sets itself. The mask belongs to the whole process, so it is put
        // back before the first check, which could leave the function early.
        const mode_t before = ::umask(0);
        const TaskOutcome<QString> out = s.obtain(package);
        ::umask(before);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QCOMPARE(TestFiles::modeOf(s.updates()), QStringLiteral("700"));
        QCOMPARE(TestFiles::modeOf(*out.value), QStringLiteral("600"));
    }

    // An updates folder that is a link, or another user's, is not used:
    // nothing is downloaded into it or where the link leads.
    void foreignUpdatesFolderIsRefused_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link") << true;
        QTest::newRow("another user's folder") << false;
    }
    void foreignUpdatesFolderIsRefused()
    {
        QFETCH(bool, link);
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        const QString elsewhere = s.dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        if (link) {
            // The link leads to a folder that exists and can be written, so a store that followed
            // it would succeed and leave its files there.
            QVERIFY(QFile::link(elsewhere, s.updates()));
        } else {
            QVERIFY(QDir().mkpath(s.updates()));
            if (!TestFiles::giveToAnotherUser(s.updates()))
                QSKIP("only root can give a folder to another user");
        }
        s.server.setReply("GET", "/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QVERIFY(out.failedWith<UpdateFileSystemError>());
        // The folder is checked before the network is used, so a refused folder costs no request.
        QCOMPARE(s.server.requestCount(), 0);
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(s.files(), QStringList());
    }

    // Links under the names the store writes are replaced, never followed.
    void linksAreNeverFollowed_data()
    {
        QTest::addColumn<bool>("atTarget");
        QTest::newRow("target name") << true;
        QTest::newRow("partial name") << false;
    }
    void linksAreNeverFollowed()
    {
        QFETCH(bool, atTarget);
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        QVERIFY(QDir().mkpath(s.updates()));
        const QString victim = s.dir.filePath(QStringLiteral("victim.dat"));
        // The victim even holds the same package: a link to it must not count.
        TestFiles::write(victim, atTarget ? package : QByteArray("keep me"));
        const QString target = s.path(targetName(package));
        // The partial's path is derived from the target and the process id, so the test can put a
        // link in advance at the very place this process is about to write.
        const QString link = atTarget ? target : UpdatePackageStore::partialPath(target, QCoreApplication::applicationPid());
        QVERIFY(QFile::link(victim, link));
        s.server.setReply("GET", "/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        // One request in both rows. For the target row this proves that the link was not taken for
        // a verified package, although the content behind it matches.
        QCOMPARE(s.server.requestCount(), 1);
        QVERIFY(UpdateFiles::isPlainFile(target));
        // In the partial row, writing through the link would have replaced "keep me" with the
        // package.
        QCOMPARE(TestFiles::read(victim), atTarget ? package : QByteArray("keep me"));
        QCOMPARE(s.files(), QStringList{targetName(package)});
    }

    // Partial files of this process and of processes that are gone (a
    // crashed download) are removed before a download; a running process's
    // partial stays.
    void stalePartialsAreRemoved()
    {
        StoreStage s;
        const QByteArray package = packageBytes(6000);
        QVERIFY(QDir().mkpath(s.updates()));
        const QString target = s.path(targetName(package));
        const QString older = s.path(QStringLiteral("Zarqelin_macos_standard_41_%1.dmg").arg(QString(64, QLatin1Char('c'))));
        QFile pidMax(QStringLiteral("/proc/sys/kernel/pid_max"));
        QVERIFY(pidMax.open(QIODevice::ReadOnly));
        const qint64 deadPid = pidMax.readAll().trimmed().toLongLong() + 1; // no process can have it
        // This name and the running one belong to build 41, while the download is for build 42.
        // The crashed file can therefore only vanish through a sweep of the folder, not by being
        // overwritten.
        const QString crashed = UpdatePackageStore::partialPath(older, deadPid);
        const QString own = UpdatePackageStore::partialPath(target, QCoreApplication::applicationPid());
        const QString running = UpdatePackageStore::partialPath(older, qint64(::getppid()));
        TestFiles::write(crashed, "half");
        TestFiles::write(own, "half");
        TestFiles::write(running, "half");
        s.server.setReply("GET", "/Zarqelin-42.dmg", packageReply(package));
        const TaskOutcome<QString> out = s.obtain(package);
        QVERIFY2(!out.failed(), qPrintable(out.message));
        QVERIFY(!QFile::exists(crashed));
        QVERIFY(!QFile::exists(own));
        QVERIFY(QFile::exists(running));
    }

    void verified_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("upperCase");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one byte short of the smallest") << kMin - 1 << false << false;
        QTest::newRow("the smallest") << kMin << false << true;
        QTest::newRow("the largest") << kMax << false << true;
        QTest::newRow("one byte past the largest") << kMax + 1 << false << false;
        QTest::newRow("digest in capitals") << kMin + 10 << true << true;
    }
    void verified()
    {
        QFETCH(qint64, size);
        QFETCH(bool, upperCase);
        QFETCH(bool, expected);
        StoreStage s;
        const QByteArray bytes = packageBytes(size);
        const QString file = s.dir.filePath(QStringLiteral("p.dmg"));
        TestFiles::write(file, bytes);
        const QString digest = upperCase ? sha256(bytes).toUpper() : sha256(bytes);
        QCOMPARE(awaitTask(s.store.verified(file, digest)), expected);
        // A digest of 63 characters is answered with false, even though it is a prefix of the
        // right one.
        QVERIFY(!awaitTask(s.store.verified(file, digest.left(63))));
        const QString link = s.dir.filePath(QStringLiteral("link.dmg"));
        QVERIFY(QFile::link(file, link));
        // The link leads to the file accepted above in the rows that expect true, so there the
        // refusal is due to the link itself.
        QVERIFY(!awaitTask(s.store.verified(link, digest)));
    }

    // The limits the service gives the store, at their real size.
    void verifiedAtTheBuildsSmallestSize()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        UpdatePackageStore::Options o;
        // Only the folder is set; the limits checked below are the defaults of Options, 5 MiB and
        // 512 MiB.
        o.directory = dir.path();
        UpdatePackageStore store(o);
        QCOMPARE(store.options().minBytes, qint64(5242880));
        QCOMPARE(store.options().maxBytes, qint64(536870912));
        const QByteArray exact(5242880, 'z');
        const QString file = dir.filePath(QStringLiteral("p.dmg"));
        TestFiles::write(file, exact);
        QVERIFY(awaitTask(store.verified(file, sha256(exact)), 20000));
        const QByteArray shorter(5242879, 'z');
        TestFiles::write(file, shorter);
        // The digest is that of the shorter content, so the one missing byte of size is the only
        // ground for refusal.
        QVERIFY(!awaitTask(store.verified(file, sha256(shorter)), 20000));
    }

    void digestLetsTheWindowBreathe()
    {
        TestEnvironment env;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.dmg"));
        // 8 MiB is large enough that the file has to be read in several pieces for the loop to get
        // its turns.
        const QByteArray bytes(8 * 1024 * 1024, 'q');
        TestFiles::write(file, bytes);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        // A timer with interval 0 fires once per pass of the event loop, so the ticks count how
        // often the digest gave control back. Hashing the file in one go would leave the count
        // near zero.
        timer.start(0);
        const QString digest = awaitTask(UpdatePackageStore::digest(file), 20000);
        QCOMPARE(digest, sha256(bytes));
        QVERIFY(ticks >= 4); // the event loop ran between the pieces
    }

    void prune_data()
    {
        QTest::addColumn<QString>("record"); // content of pending_install.json; empty: none
        QTest::addColumn<QStringList>("survivors");
        // The survivors are keys of the name map in prune(). "other" lacks a real digest in its
        // name and "link" is not a plain file, so neither is deleted in any row. A third key,
        // "keep", is the current package handed to prune().
        QTest::newRow("only the newest older package stays") << QString() << QStringList{"A", "keep", "other", "link"};
        // Keeping the pending package does not use up the place of the newest older one: A stays
        // by its age and B by the record, and only C goes.
        QTest::newRow("the pending package stays however old")
            << QStringLiteral("{\"package\":\"%1\"}") << QStringList{"A", "B", "keep", "other", "link"};
        // When the record cannot be understood, the pending package is unknown, so nothing at all
        // is deleted. The next row does the same for an object whose package is a number.
        QTest::newRow("a record that is not an object ends the prune")
            << QStringLiteral("[1]") << QStringList{"A", "B", "C", "keep", "other", "link"};
        QTest::newRow("a package that is not text ends the prune")
            << QStringLiteral("{\"package\":5}") << QStringList{"A", "B", "C", "keep", "other", "link"};
    }
    void prune()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, survivors);
        StoreStage s;
        QVERIFY(QDir().mkpath(s.updates()));
        const QString prefix = UpdatePackageStore::packagePrefix(QStringLiteral("macos"));
        const QMap<QString, QString> names{
            {"A", prefix + "40_" + QString(64, QLatin1Char('a')) + ".dmg"},
            {"B", prefix + "39_" + QString(64, QLatin1Char('b')) + ".dmg"},
            {"C", prefix + "38_" + QString(64, QLatin1Char('c')) + ".exe"},
            {"keep", prefix + "42_" + QString(64, QLatin1Char('d')) + ".dmg"},
            {"other", prefix + "37_notadigest.dmg"},
            {"link", prefix + "36_" + QString(64, QLatin1Char('e')) + ".dmg"},
        };
        const QDateTime now = QDateTime::currentDateTime();
        int age = 0;
        for (const QString &key : {QStringLiteral("keep"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("other")}) {
            TestFiles::write(s.path(names[key]), "package");
            // Ages grow by an hour along the list: keep is 0 hours old, A 1, B 2, C 3 and other 4.
            // That makes A the newest package besides the current one.
            setModified(s.path(names[key]), now.addSecs(-3600 * age++));
        }
        const QString victim = s.dir.filePath(QStringLiteral("victim.dmg"));
        TestFiles::write(victim, "not ours");
        QVERIFY(QFile::link(victim, s.path(names["link"])));
        if (!record.isEmpty())
            TestFiles::write(s.path(QStringLiteral("pending_install.json")),
                      record.contains(QLatin1String("%1")) ? record.arg(s.path(names["B"])).toUtf8() : record.toUtf8());
        s.store.prune(prefix, s.path(names["keep"]));
        QStringList left;
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            if (UpdateFiles::exists(s.path(it.value())))
                left << it.key();
        // QMap yields its keys in sorted order, so the expected list is sorted as well; the rows
        // name "other" before "link".
        std::sort(survivors.begin(), survivors.end());
        QCOMPARE(left, survivors);
        // Removing or changing the link must not reach the file behind it.
        QCOMPARE(TestFiles::read(victim), QByteArray("not ours"));
    }
};

// Supplies main() with an application object, whose event loop the tasks and timers need. The
// class is declared in a .cpp file, so its generated moc code has to be included here, after the
// class.
QTEST_MAIN(UpdatePackageStoreTest)
#include "update_package_store_test.moc"
