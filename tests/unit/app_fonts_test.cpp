#include "core/design/app_fonts.h"
#include "assembly/zarqelin_app.h"
#include "test_environment.h"

#include <QFontInfo>
#include <QTest>

// Fonts are registered once per process, so this program checks the order
// in which they come: the first frame's faces with the root view, the rest
// in steps afterwards.
class AppFontsTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstFrameLoadsOnlyItsFacesAndTheRestFollow()
    {
        TestEnvironment env;
        QVERIFY(!AppFonts::allLoaded());
        {
            // The root view on the splash, in Indonesian: the interface face,
            // the splash's wordmark face and their fallbacks; not the Arabic
            // reading face.
            ZarqelinApp app;
            app.resize(920, 800);
            QCOMPARE(AppFonts::realFamily(QLatin1String(AppFonts::kOutfit)), QStringLiteral("Outfit"));
            QCOMPARE(AppFonts::realFamily(QLatin1String(AppFonts::kNewsreader)), QStringLiteral("Newsreader"));
            QVERIFY(AppFonts::realFamily(QLatin1String(AppFonts::kArabic)).isEmpty());
        }

        AppFonts::loadRestInSteps();
        QVERIFY(!AppFonts::allLoaded()); // nothing before the event loop turns
        QTRY_VERIFY_WITH_TIMEOUT(AppFonts::allLoaded(), 5000);
        QCOMPARE(AppFonts::realFamily(QLatin1String(AppFonts::kArabic)), QStringLiteral("Scheherazade New"));
        QCOMPARE(QFontInfo(QFont(QLatin1String(AppFonts::kArabic))).family(), QStringLiteral("Scheherazade New"));
    }
};

QTEST_MAIN(AppFontsTest)
#include "app_fonts_test.moc"
