#include "core/private_storage.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The data folder is made and checked by its real path, from the home folder
// down. Every case lays out a small tree in a scratch folder, with the home
// folder at "home" (links allowed) and the data folder where the program
// keeps it; "other" and "shared" stand for folders of another local user.
namespace {

const QString kDataBelowHome = QStringLiteral(".local/share/Zarqelin/Zarqelin AI");


} // namespace

class PrivateStorageTest : public QObject {
    Q_OBJECT

    QByteArray m_home;

private slots:
    void initTestCase() { m_home = qgetenv("HOME"); }
    void cleanup() { qputenv("HOME", m_home); }

    // Folders that only the user (or root) can change are used by their
    // real path; every folder made on the way is drwx------.
    void ownFoldersAreUsedByTheirRealPath_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("real"); // the data folder's real path, in the scratch folder
        QTest::addColumn<QStringList>("made"); // folders the check makes
        QTest::newRow("home reached through a link")
            << QStringList{"dir disk/me 700", "link home -> disk/me"} << "disk/me/" + kDataBelowHome
            << QStringList{"disk/me/.local", "disk/me/.local/share", "disk/me/.local/share/Zarqelin",
                           "disk/me/" + kDataBelowHome};
        QTest::newRow("share folder a link to the user's own folder")
            << QStringList{"dir home 700", "dir mine/share 755", "dir home/.local 755",
                           "link home/.local/share -> mine/share"}
            << "mine/share/Zarqelin/Zarqelin AI"
            << QStringList{"mine/share/Zarqelin", "mine/share/Zarqelin/Zarqelin AI"};
        // What lies above the home folder is the system's: an open parent
        // (such as a shared mount point) is not the user's to fix.
        QTest::newRow("home inside a folder open to everyone")
            << QStringList{"dir open 777", "dir open/me 700", "link home -> open/me"} << "open/me/" + kDataBelowHome
            << QStringList{"open/me/" + kDataBelowHome};
        // In a sticky folder others cannot move or replace what is the user's.
        QTest::newRow("sticky folder open to everyone inside the home folder")
            << QStringList{"dir home/.local 1777"} << "home/" + kDataBelowHome
            << QStringList{"home/.local/share", "home/" + kDataBelowHome};
        // Outside the home folder the check runs from the root (through the
        // sticky /tmp that holds the scratch folder, too).
        QTest::newRow("data outside the home folder, under a sticky folder")
            << QStringList{"dir home 700", "dir tmp 1777", "dir tmp/me 700", "link home/.local/share -> tmp/me"}
            << "tmp/me/Zarqelin/Zarqelin AI" << QStringList{"tmp/me/Zarqelin/Zarqelin AI"};
    }
    void ownFoldersAreUsedByTheirRealPath()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, real);
        QFETCH(QStringList, made);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = QDir(scratch.path()).canonicalPath();
        QString why;
        for (const QString &step : layout)
            QVERIFY2(TestFiles::layOut(root, step, &why), qPrintable(step + QLatin1Char(' ') + why));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));

        const mode_t before = ::umask(0);
        const PrivateStorage::RealFolder folder =
            PrivateStorage::makeRealFolder(root + QStringLiteral("/home/") + kDataBelowHome, true);
        ::umask(before);
        QCOMPARE(folder.refused, QString());
        QVERIFY(folder.ready);
        QCOMPARE(folder.path, root + QLatin1Char('/') + real);
        for (const QString &path : made)
            QCOMPARE(TestFiles::modeOf(root + QLatin1Char('/') + path), QStringLiteral("700"));
        // A second start finds the same folder.
        QCOMPARE(PrivateStorage::makeRealFolder(root + QStringLiteral("/home/") + kDataBelowHome, true).path,
                 folder.path);
    }

    // A folder on the real path that another user could change stops the
    // check there: it names the folder, and nothing is made or changed
    // anywhere, also where a link leads.
    void foldersOthersCouldChangeAreRefused_data()
    {
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("why");
        const QStringList home{"dir home/.local/share 700"};
        QTest::newRow("data folder a link into another user's folder")
            << home + QStringList{"dir home/.local/share/Zarqelin 700", "dir other 700", "give other",
                                  "link home/" + kDataBelowHome + " -> other"}
            << "other" << "it belongs to another user";
        QTest::newRow("folder of another user on the way")
            << home + QStringList{"dir home/.local/share/Zarqelin 700", "give home/.local/share/Zarqelin"}
            << "home/.local/share/Zarqelin" << "it belongs to another user";
        QTest::newRow("data folder of another user")
            << home + QStringList{"dir home/" + kDataBelowHome + " 700", "give home/" + kDataBelowHome}
            << "home/" + kDataBelowHome << "it belongs to another user";
        QTest::newRow("organisation folder a link into another user's open folder")
            << home + QStringList{"dir shared 777", "give shared", "link home/.local/share/Zarqelin -> shared"}
            << "shared" << "it belongs to another user";
        QTest::newRow("organisation folder a link into a folder open to everyone")
            << home + QStringList{"dir shared 777", "link home/.local/share/Zarqelin -> shared"} << "shared"
            << "others may write in it";
        QTest::newRow("home folder open to everyone")
            << QStringList{"dir home 777"} << "home" << "others may write in it";
        QTest::newRow("folder the group may write in on the way")
            << QStringList{"dir home/.local 770"} << "home/.local" << "others may write in it";
        QTest::newRow("link that leads nowhere")
            << home + QStringList{"link home/.local/share/Zarqelin -> gone"} << "home/.local/share/Zarqelin"
            << "a link on the way leads nowhere";
    }
    void foldersOthersCouldChangeAreRefused()
    {
        QFETCH(QStringList, layout);
        QFETCH(QString, refused);
        QFETCH(QString, why);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString root = QDir(scratch.path()).canonicalPath();
        QString skip;
        for (const QString &step : layout) {
            if (!TestFiles::layOut(root, step, &skip)) {
                if (step.startsWith(QLatin1String("give")))
                    QSKIP(qPrintable(skip));
                QFAIL(qPrintable(step + QLatin1Char(' ') + skip));
            }
        }
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        const QString data = root + QStringLiteral("/home/") + kDataBelowHome;
        const QStringList before = TestFiles::treeOf(root);

        const QString warning = QStringLiteral("[Storage] Refused %1/%2: %3").arg(root, refused, why);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        const PrivateStorage::RealFolder folder = PrivateStorage::makeRealFolder(data, true);
        QCOMPARE(folder.refused, root + QLatin1Char('/') + refused);
        QVERIFY(!folder.ready);
        QCOMPARE(TestFiles::treeOf(root), before);
    }
};

QTEST_GUILESS_MAIN(PrivateStorageTest)
#include "private_storage_test.moc"
