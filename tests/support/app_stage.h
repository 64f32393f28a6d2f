#pragma once

#include "core/app_config.h"
#include "assembly/zarqelin_app.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"

#include <QWidget>
#include <memory>

// The themed root view in a language, motion reduced, with a page under its
// modal layer for the widgets a test places there.
struct AppStage {
    TestEnvironment env;
    std::unique_ptr<ZarqelinApp> app;
    QWidget *page = nullptr;

    AppStage(const QString &language, QSize size)
    {
        env.display->reduce = true;
        AppConfig::localeNotifier().setValue(language);
        app = std::make_unique<ZarqelinApp>();
        app->resize(size);
        app->show();
        page = new QWidget(app->modalLayer()->parentWidget());
        page->setGeometry(app->rect());
        page->stackUnder(app->modalLayer());
        page->show();
    }
    AdaptiveSheet *sheet() const { return app->modalLayer()->top(); }
};
