/*
 * Builds a small profile folder in a temporary directory and applies the pending wipe to it twice.
 * Without the marker file the call must return false and leave the storage alone; with it, the
 * call must return true and remove the three storage folders but not the cookies.
 */
#include "qt_web_view_platform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The next start removes a signed-out session's page storage before the
// profile exists; cookies (already deleted at sign-out) are left to the engine.
class WebStorageWipeTest : public QObject {
    Q_OBJECT

    static void touch(const QString &path)
    {
        // Opening a file for writing does not create missing parent folders, so they are made
        // first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private slots:
    void pendingWipeRemovesPageStorageOnly()
    {
        QTemporaryDir root;
        const QDir dir(root.path());
        touch(dir.filePath("profile/Local Storage/leveldb/000003.log"));
        touch(dir.filePath("profile/IndexedDB/https_notebook.test_0.indexeddb.leveldb/LOG"));
        touch(dir.filePath("profile/Session Storage/LOG"));
        touch(dir.filePath("profile/Cookies"));

        QVERIFY(!QtWebViewPlatform::applyPendingStorageWipe(root.path()));
        QVERIFY(dir.exists("profile/Local Storage"));

        touch(dir.filePath(QString::fromLatin1(QtWebViewPlatform::kClearStorageMarker)));
        QVERIFY(QtWebViewPlatform::applyPendingStorageWipe(root.path()));
        QVERIFY(!dir.exists("profile/Local Storage"));
        QVERIFY(!dir.exists("profile/IndexedDB"));
        QVERIFY(!dir.exists("profile/Session Storage"));
        QVERIFY(dir.exists("profile/Cookies"));
        // The marker must go too, or the following start would wipe the storage again.
        QVERIFY(!dir.exists(QString::fromLatin1(QtWebViewPlatform::kClearStorageMarker)));
    }
};

QTEST_MAIN(WebStorageWipeTest)
#include "web_storage_wipe_test.moc"
