#pragma once

#include "qt_page_controller.h"
#include "widgets/room/page_bridge.h"

#include <QJsonValue>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <memory>

class QtWebViewPlatform;
class WebFixtureServer;

// A real web page with the notebook page scripts as its initial user script
// and a page bridge attached, showing the notebook fixture page.
struct NotebookPageHarness {
    std::unique_ptr<QtPageController> page;
    std::unique_ptr<PageBridge> bridge;
    QStringList scriptErrors; // console errors of the page

    // Address of the fixture on a host with query parameters.
    static QUrl fixtureUrl(const QString &host, const QString &query = {});
    static QUrl notebookUrl(const QString &query = {});

    // prelude, when given, runs in every document before the page scripts.
    NotebookPageHarness(QtWebViewPlatform &platform, const QString &language = QStringLiteral("en"), bool dark = false,
                        const QString &prelude = {});
    ~NotebookPageHarness();

    // Loads an address and waits for the fixture to be built (and, on a
    // notebook page, for the controller). False when it did not come.
    bool open(const QUrl &url, int limitMs = 20000);
    // Evaluates in the page.
    QVariant eval(const QString &script, int limitMs = 5000) const;
    // Runs an async function body in the page and answers its result.
    QJsonValue call(const QString &body, int limitMs = 10000) const;
    // Waits until the script evaluates to true.
    bool waitFor(const QString &condition, int limitMs = 5000) const;
};
