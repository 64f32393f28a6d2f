#pragma once

#include "base/async.h"
#include "base/detached.h"
#include "core/app_config.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "fake_asset_bundle.h"
#include "screens/specialist_links.h"
#include "screens/vavezedaze_module_screen.h"
#include "screens/vavezedaze_slides_screen.h"
#include "services/telemetry_service.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"

#include <QTest>
#include <functional>
#include <memory>

// The root view in a language with a plain page at the bottom of its
// navigator, over which the learning module's pages open; its data files come
// from a fake bundle (the shipped ones unless a test puts others).
struct LearningStage {
    TestEnvironment env;
    FakeAssetBundle assets;
    std::unique_ptr<ZarqelinApp> app;
    QWidget *base = nullptr;

    explicit LearningStage(const QString &language = QStringLiteral("id"), QSize size = {1100, 900}, bool reduceMotion = true)
    {
        env.display->reduce = reduceMotion;
        AppConfig::localeNotifier().setValue(language);
        Navigator::setTransitionMsForTests(1);
        // The cards open the module's pages as start-up wires them.
        SpecialistLinks::install();
        app = std::make_unique<ZarqelinApp>();
        app->resize(size);
        app->show();
        base = new QWidget;
        base->setObjectName(QStringLiteral("base"));
        zq::runDetached(app->navigator()->pushPage(base, QStringLiteral("base")));
    }

    Navigator *navigator() const { return app->navigator(); }
    QWidget *top() const { return app->navigator()->currentPage(); }
    AdaptiveSheet *sheet() const { return app->modalLayer()->top(); }

    // Opens the deck over the base page; null unless it is the page on top.
    VavezedazeSlidesScreen *openDeck(std::function<void()> onAsk = {})
    {
        zq::runDetached(VavezedazeSlidesScreen::show(base, std::move(onAsk)));
        auto *deck = qobject_cast<VavezedazeSlidesScreen *>(top());
        if (deck)
            [&] { QTRY_VERIFY(deck->isVisible()); }();
        return deck;
    }
    // Opens the deck and waits until it shows its slides or its failure.
    VavezedazeSlidesScreen *openDeckSettled(std::function<void()> onAsk = {})
    {
        VavezedazeSlidesScreen *deck = openDeck(std::move(onAsk));
        if (deck)
            [&] { QTRY_VERIFY(deck->state() != VavezedazeSlidesScreen::State::Loading); }();
        return deck;
    }
    VavezedazeModuleScreen *openPath(std::function<void()> onAsk = {})
    {
        zq::runDetached(VavezedazeModuleScreen::show(base, std::move(onAsk)));
        auto *path = qobject_cast<VavezedazeModuleScreen *>(top());
        if (path)
            [&] { QTRY_VERIFY(path->isVisible() && path->state() != VavezedazeModuleScreen::State::Loading); }();
        return path;
    }
};

// A small deck file: slide i shows scene m0(i+1) and belongs to chapter
// chapters[i]; slide texts say which slide they are.
inline QByteArray smallDeck(const QList<int> &chapters, int chapterCount)
{
    QStringList babs;
    for (int c = 0; c < chapterCount; ++c)
        babs << QStringLiteral(R"({"id":"Bab %1","en":"Chapter %1","ar":"الباب %1"})").arg(c + 1);
    QStringList slides;
    for (int i = 0; i < chapters.size(); ++i)
        slides << QStringLiteral(R"({"bab":%1,"scene":"m%2","blocks":[{"p":"Slide %3"}]%4})")
                      .arg(chapters.at(i))
                      .arg(i + 1, 2, 10, QLatin1Char('0'))
                      .arg(i + 1)
                      .arg(i + 1 == chapters.size() ? QStringLiteral(R"(,"end":true)") : QString());
    return QStringLiteral(R"({"bab":[%1],"slides":[%2]})").arg(babs.join(QLatin1Char(',')), slides.join(QLatin1Char(','))).toUtf8();
}
