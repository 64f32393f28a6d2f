/*
 * Runs as a Qt Test program that opens a notebook fixture page and asserts on its DOM through
 * scripts evaluated inside it. The suite starts a local server, routes the page's hosts to it and
 * builds one web platform, which the tests then share, while the test environment is rebuilt
 * around each data row. A test typically opens a harness, moves the page on with zqFixture calls
 * or the bridge, polls with waitFor until the page has caught up, and then reads values with eval.
 * Waiting comes first because the page reacts asynchronously. A fixed qWait is used where a test
 * must show that nothing further happens.
 */
#include "coro_test.h"
#include "notebook_page_harness.h"
#include "platform/native_services.h"
#include "qt_web_view_platform.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/room/page_scripts.h"

#include <QSignalSpy>
#include <QTest>

// The skin, the page cleaning and layout, and the answer tagging on the
// notebook fixture page, in the real Qt WebEngine.
class PageSkinTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    // Filled in when the test object is constructed, so the folder is already known when
    // initTestCase hands it to the platform.
    const QString storage = WebTestHarness::storageFolder();
    // Shared ownership: this object and NativeServices both hold the platform. It is created once,
    // and the harnesses take it by reference, so it has to outlive them.
    std::shared_ptr<QtWebViewPlatform> platform;
    // Lives for one data row: init builds it and cleanup destroys it.
    std::unique_ptr<TestEnvironment> env;
    // The direction cases' page, built once: every row only reads it.
    std::unique_ptr<NotebookPageHarness> directionPage;

    // Returns a page ready for checks, or null when loading or the first skin pass fails. QVERIFY
    // cannot be used here because it returns without a value, so callers verify the pointer
    // themselves. The wait accepts a page without answer cards, as with turns=0; if there are
    // cards, at least one must already carry a dir attribute.
    std::unique_ptr<NotebookPageHarness> openNotebook(const QString &query, const QString &lang = QStringLiteral("en"),
                                                      bool dark = false)
    {
        auto h = std::make_unique<NotebookPageHarness>(*platform, lang, dark);
        if (!h->open(NotebookPageHarness::notebookUrl(query)))
            return nullptr;
        // Installed, cleaned and skinned: the first skin pass has run.
        if (!h->waitFor(QStringLiteral("window.__zqSkinInstalled === true && !!document.querySelector('.zq-chat-composer') && "
                                       "(!document.querySelector('.to-user-message-card-content') || "
                                       "!!document.querySelector('.to-user-message-card-content[dir]'))")))
            return nullptr;
        return h;
    }

    // Reports on the first match only, as missing, hidden or shown. Keeping missing apart from
    // hidden means a selector that matches nothing fails a hidden check instead of passing it. The
    // selector lands inside a single-quoted script string, so it must not contain single quotes.
    static QString shown(const QString &selector)
    {
        // An element inside a container with display none still computes its own display value, so
        // the loop climbs through the parents up to the root element before answering shown.
        return QStringLiteral("(function () { var e = document.querySelector('%1'); if (!e) return 'missing'; "
                              "for (var n = e; n && n.nodeType === 1; n = n.parentElement) "
                              "if (getComputedStyle(n).display === 'none') return 'hidden'; return 'shown'; })()")
            .arg(selector);
    }

    // Each message's text without white space: what the reader sees.
    static QString messageTexts(NotebookPageHarness &h)
    {
        return h.eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('chat-message'), function (m) { "
                                     "var copy = m.cloneNode(true); "
                                     "Array.prototype.forEach.call(copy.querySelectorAll('chat-actions, .zq-answer-actions'), "
                                     "function (a) { a.remove(); }); "
                                     "return copy.textContent.replace(/\\s+/g, '').replace(/https:\\/\\//g, ''); }).join('|')"))
            .toString();
    }

private slots:
    void initTestCase()
    {
        QString why;
        // A skip here skips the whole suite, so a machine that cannot run the server reports
        // skipped tests and not failures.
        if (!server.start(&why))
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        // The port belongs to the running server, so the start comes first. Both routes are in
        // place before the platform exists, so no page can be opened through it without them.
        WebTestHarness::routeTestHostsTo(server.port());
        WebTestHarness::routeNotebookFixture(server);
        platform = std::make_shared<QtWebViewPlatform>(storage);
    }

    void init()
    {
        // Qt Test calls init before each data row, not just once per function. The shared page
        // therefore survives only while the direction rows run and is dropped when another
        // function starts. The name is compared as text, so renaming that test means changing it
        // here too.
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("answerDirectionsFollowTheirLetters"))
            directionPage.reset();
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        // Assigned last, so this platform is the one in place when the test runs, whatever the two
        // steps before it set up.
        NativeServices::instance().webView = platform;
    }
    void cleanup() { env.reset(); }
    void cleanupTestCase()
    {
        // The page was built on the platform by reference, so it goes first. Both resets do
        // nothing if the suite was skipped before either was made.
        directionPage.reset();
        platform.reset();
    }

    void hideListsCoverTheChromeAndSpareTheConversation_data()
    {
        QTest::addColumn<QString>("lang");
        // Each language is used twice by the test: in the fixture's query, and as the harness
        // language for the labels and scripts.
        QTest::newRow("en") << "en";
        QTest::newRow("id") << "id";
        QTest::newRow("ar") << "ar";
    }
    void hideListsCoverTheChromeAndSpareTheConversation()
    {
        QFETCH(QString, lang);
        // What the provider's page says, before any script of ours.
        auto plain = std::make_unique<NotebookPageHarness>(*platform, lang);
        // Has to happen before open, because the script is injected while the page loads. Removing
        // it afterwards would leave its changes in the DOM and spoil the baseline text.
        plain->page->removeUserScript(QString::fromLatin1(PageScripts::kInitialScriptName));
        QVERIFY(plain->open(NotebookPageHarness::notebookUrl(QStringLiteral("set=direction&lang=") + lang)));
        const QString before = messageTexts(*plain);
        // Closes the untouched page before the skinned one opens, so that only one of the two is
        // alive at a time.
        plain.reset();

        auto h = openNotebook(QStringLiteral("set=direction&lang=") + lang, lang);
        QVERIFY(h);
        // Grouping a quotation moves parts of an answer into new elements. Waiting for it makes
        // the later text comparison cover that rearrangement as well.
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-ibarah-host')")));
        // The checks below read the page once without polling, so the cleaning is called directly
        // here and not left to a later pass.
        h->eval(QStringLiteral("window.zqNotebook.clean(true)"));

        // The selector doubles as the failure message, so a failing run names the element. A match
        // hidden through a parent counts as hidden too.
        for (const char *hidden : {"app-top-bar", "[role=tablist]", ".notebook-guide", ".guide-emoji", ".disclaimer", ".sources-panel",
                                   ".add-source", ".source-count", ".pro-badge", ".upgrade-button", ".chat-panel-header",
                                   "chat-actions", ".suggestion-chip", ".user-avatar"})
            QVERIFY2(h->eval(shown(QString::fromLatin1(hidden))).toString() == QLatin1String("hidden"), hidden);
        // The counterpart of the list above: these must have no hidden ancestor either, which
        // catches a hide rule that reaches a container of the conversation.
        for (const char *visible : {"chat-message", ".to-user-message-card-content", "omnibar textarea", "omnibar button[type=submit]",
                                    ".zq-copy-answer", "[data-case=upgrade-inside] .inline-action"})
            QVERIFY2(h->eval(shown(QString::fromLatin1(visible))).toString() == QLatin1String("shown"), visible);

        // An "Upgrade" and a "+" inside an answer stay usable; the chrome's do not.
        QCOMPARE(h->eval(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('[data-case=upgrade-inside] .inline-action'), "
                                        "function (b) { return b.textContent + ':' + b.disabled + ':' + b.className + ':' + "
                                        "getComputedStyle(b).display; }).join(' ')")).toString(),
                 QStringLiteral("Upgrade:false:inline-action:inline-block +:false:inline-action:inline-block"));
        // The button is disabled as well as hidden, so both the property and the class are
        // checked.
        QVERIFY(h->eval(QStringLiteral("var u = document.querySelector('.upgrade-button'); u.disabled && u.classList.contains('zq-hide-upgrade')")).toBool());
        // The tab list is hidden by now, so a reader could not switch back to the chat by hand.
        // The chat tab has to be the selected one.
        QCOMPARE(h->eval(QStringLiteral("document.getElementById('chat-tab').getAttribute('aria-selected')")).toString(), QStringLiteral("true"));
        // The exact count catches a message that was removed as well as one that was duplicated
        // while being regrouped.
        QCOMPARE(h->eval(QStringLiteral("document.querySelectorAll('chat-message').length")).toInt(), 20);

        // Nothing of the conversation went missing or changed.
        QCOMPARE(messageTexts(*h), before);
        // An exception in a page script need not show in the DOM checks above, so the collected
        // errors are checked separately and printed one per line.
        QVERIFY2(h->scriptErrors.isEmpty(), qPrintable(h->scriptErrors.join(QLatin1Char('\n'))));
    }

    void answerDirectionsFollowTheirLetters_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("expected");
        // Builds a probe that gives the dir attribute and then the two class flags, so "rtl true
        // false" means right-to-left with only the matching class set. This also catches a card
        // that carries both classes or a class that disagrees with its attribute.
        auto card = [](const char *id, const char *which) {
            return QStringLiteral("(function () { var c = document.querySelector('[data-case=%1] %2'); "
                                  "return c.getAttribute('dir') + ' ' + c.classList.contains('zq-dir-rtl') + ' ' + c.classList.contains('zq-dir-ltr'); })()")
                .arg(QString::fromLatin1(id), QString::fromLatin1(which));
        };
        const char *answer = ".to-user-message-card-content";
        const char *question = ".from-user-message-card-content";
        // The word rows show that direction is not a plain majority of words: 20 Arabic against 3
        // Latin gives rtl, but 10 against 4 with "Artinya" gives ltr.
        QTest::newRow("20 Arabic and 3 Latin words") << card("rtl-20-3", answer) << "rtl true false";
        QTest::newRow("10 Arabic and 4 Latin words with Artinya") << card("ltr-10-4", answer) << "ltr false true";
        QTest::newRow("Indonesian question") << card("question-ltr", question) << "ltr false true";
        QTest::newRow("question of 2 Arabic and 1 Latin word") << card("question-rtl", question) << "rtl true false";
        QTest::newRow("Arabic answer naming a book") << card("rtl-book-name", answer) << "rtl true false";
        // This row and the next sit on either side of a change: 5 Arabic letters leave the table
        // ltr, while 6 with 4 Latin ones turn it rtl. The second row also requires the container
        // around the table to agree with it.
        QTest::newRow("table with 5 Arabic letters")
            << "document.querySelector('[data-case=table-5] table').getAttribute('dir')" << "ltr";
        QTest::newRow("table with 6 Arabic and 4 Latin letters")
            << "document.querySelector('[data-case=table-6-4] table').getAttribute('dir') + ' ' + "
               "document.querySelector('[data-case=table-6-4] .table-container').getAttribute('dir')"
            << "rtl rtl";
        // Cells are decided one by one and do not inherit the table's answer: the same table is
        // ltr as a whole, yet its first cell is rtl.
        QTest::newRow("Arabic cell in a left-to-right table")
            << "Array.prototype.map.call(document.querySelectorAll('[data-case=table-5] td'), function (c) { return c.getAttribute('dir'); }).join(' ')"
            << "rtl ltr ltr ltr";
        QTest::newRow("book named in a right-to-left answer is not boxed")
            << "document.querySelectorAll('[data-case=rtl-book-name] .zq-ibarah').length" << "0";
        // Prints each child as class, direction and its first seven characters, in document order.
        // The expected text thus fixes three blocks: an ltr lead-in, the rtl quotation and an ltr
        // translation.
        QTest::newRow("lead-in, quotation and translation")
            << "Array.prototype.map.call(document.querySelector('[data-case=split] .zq-ibarah-host').children, function (c) { "
               "return c.className + '/' + c.getAttribute('dir') + '/' + c.textContent.trim().slice(0, 7); }).join(' | ')"
            << "zq-ibarah-trans zq-ltr-block/ltr/Imam as | zq-ibarah/rtl/«الأمور | zq-ibarah-trans zq-ltr-block/ltr/Artinya";
        // The visible mode text is generated by CSS, so it is read from the ::after
        // pseudo-element. A computed content value includes its quotation marks, hence the escaped
        // ones in the expected text.
        QTest::newRow("answer mode")
            << "(function () { var p = document.querySelector('[data-case=mode] .zq-mode'); return p.getAttribute('data-zq-mode') + ' ' + "
               "getComputedStyle(p, '::after').content; })()"
            << "Ringkas \"Ringkas\"";
        QTest::newRow("section label")
            << "document.querySelector('.zq-section > b').textContent + ' ' + !!document.querySelector('.zq-section .zq-gap')"
            << "A. DALIL true";
    }
    void answerDirectionsFollowTheirLetters()
    {
        QFETCH(QString, probe);
        QFETCH(QString, expected);
        // Built by whichever row runs first, so a single row can also be run alone. The page is
        // stored only after its waits have passed; if one fails, the member stays empty and the
        // next row tries again.
        if (!directionPage) {
            auto h = openNotebook(QStringLiteral("set=direction&turns=0"));
            QVERIFY(h);
            // Adds the turn with a labelled section that the "section label" row reads. It happens
            // before the page is shared, so the rows themselves change nothing and can run in any
            // order.
            h->eval(QStringLiteral("zqFixture.addTurn('Apa dalilnya?', [{ section: 'A. DALIL', text: 'Hadis tentang niat.' }])"));
            QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-section') && !!document.querySelector('.zq-ibarah-host')")));
            directionPage = std::move(h);
        }
        QCOMPARE(directionPage->eval(probe).toString(), expected);
    }

    void answersBeingWrittenAreNeverRegrouped()
    {
        auto h = openNotebook(QStringLiteral("turns=0"));
        QVERIFY(h);
        // The unfinished answer holds material for the later checks: a quotation with its lead-in,
        // a translation and a video address broken by spaces. The closing 1 makes the script's
        // result a plain number and not the return value of the last call.
        h->eval(QStringLiteral("zqFixture.startAnswer('Apa kaidah pertama?', ['Imam as-Suyuti menyebutkan:\\n«الأمور بمقاصدها واليقين لا يزول»']); "
                               "zqFixture.streamAnswer('Artinya: segala perkara tergantung pada tujuannya.', true); "
                               "zqFixture.streamAnswer('Kajian: youtu.be / a1B2c3D4e5F.', true); 1"));
        // A dir attribute on the card proves that a tagging pass has already looked at the
        // unfinished answer. Without this wait, the zero count below could merely mean that no
        // pass had run yet.
        QVERIFY(h->waitFor(QStringLiteral("document.body.classList.contains('zq-generating') && "
                                          "!!document.querySelector('.to-user-message-card-content[dir]')")));
        // Leaves time for a delayed pass to act, since the next check is about something that must
        // not happen.
        QTest::qWait(700);
        QCOMPARE(h->eval(QStringLiteral("document.querySelectorAll('.zq-ibarah-host, .zq-answer-actions, .zq-yt-link').length")).toInt(), 0);
        h->eval(QStringLiteral("zqFixture.finishAnswer()"));
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-ibarah-host') && !!document.querySelector('.zq-copy-answer')")));
        // The broken video address became one link; the full stop stays text.
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('a.zq-yt-link')")));
        // Collects the link's attributes and the text around it in one string. The parent's text
        // at the end shows that "youtu.be / a1B2c3D4e5F." was replaced in place, with the lead-in
        // and the final full stop kept outside the link.
        QCOMPARE(h->eval(QStringLiteral("(function () { var a = document.querySelector('a.zq-yt-link'); return [a.getAttribute('href'), a.textContent, "
                                        "a.getAttribute('target'), a.getAttribute('rel'), a.getAttribute('dir'), a.parentNode.textContent].join(' | '); })()")).toString(),
                 QStringLiteral("https://youtu.be/a1B2c3D4e5F | https://youtu.be/a1B2c3D4e5F | _blank | noopener noreferrer | ltr | "
                                "Kajian: https://youtu.be/a1B2c3D4e5F."));
        QVERIFY(h->waitFor(QStringLiteral("!document.body.classList.contains('zq-generating')")));
    }

    void answerDirectionFollowsTheTextAsItChanges_data()
    {
        // Both start and change are scripts run inside the page. The columns first and then hold
        // the direction expected after each, with "none" standing for a card without a dir
        // attribute.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("then");
        const QString arabic = QStringLiteral(
            "النية هي قصد القلب إلى فعل العبادة تقربا إلى الله تعالى، وبها تتميز العبادات عن العادات، "
            "ويتميز بعض العبادات عن بعض، ولذلك قال العلماء إن الأمور بمقاصدها.");
        // A script expression for the last paragraph among the answer cards. It is spliced into
        // the change scripts, so it is looked up when the change runs and not when the rows are
        // built.
        const QString paragraph =
            QStringLiteral("Array.prototype.slice.call(document.querySelectorAll('.to-user-message-card-content p')).pop()");
        // The opening text has digits and punctuation but no letters, so there is nothing to
        // decide a direction from until the Arabic arrives.
        QTest::newRow("neutral at first, Arabic words later")
            << QStringLiteral("zqFixture.startAnswer('Apa itu niat?', ['1. – 2.'])") << "none"
            << QStringLiteral("zqFixture.streamAnswer('%1', true)").arg(arabic) << "rtl";
        // Only the value of an existing text node changes and no element is added or removed, so
        // the page scripts must notice character changes too.
        QTest::newRow("edited in place")
            << QStringLiteral("zqFixture.startAnswer('Apa itu niat?', ['%1'])").arg(arabic) << "rtl"
            << paragraph + QStringLiteral(".firstChild.nodeValue = 'Niat adalah maksud hati untuk melakukan ibadah karena Allah, "
                                          "dan tempatnya di dalam hati, bukan di lisan.'")
            << "ltr";
        // The 14 Latin words sit on a button and must not count towards the direction. Inserting a
        // line break then changes the nodes without changing the letters, so the answer must stay
        // rtl.
        QTest::newRow("Latin words only on a button, a line break in the text")
            << QStringLiteral("zqFixture.startAnswer('Apa itu niat?', [{ button: 'Copy this whole answer now please and keep it safe for later reading today', before: '%1', after: '' }])")
                   .arg(arabic)
            << "rtl"
            << paragraph + QStringLiteral(".insertBefore(document.createElement('br'), %1.firstChild)").arg(paragraph)
            << "rtl";
        // The result turns ltr even though the 27 Arabic words still outnumber the 18 Latin ones
        // that join them, so a simple majority would fail this row.
        QTest::newRow("Latin words joining an Arabic answer")
            << QStringLiteral("zqFixture.startAnswer('Apa itu niat?', ['%1'])").arg(arabic) << "rtl"
            << QStringLiteral("zqFixture.streamAnswer('Artinya: niat adalah maksud hati untuk beribadah kepada Allah, "
                              "dan tempatnya di dalam hati menurut para ulama mazhab.', true)")
            << "ltr";
    }
    // An answer being written is decided again whenever its text changes.
    void answerDirectionFollowsTheTextAsItChanges()
    {
        QFETCH(QString, start);
        QFETCH(QString, first);
        QFETCH(QString, change);
        QFETCH(QString, then);
        auto h = openNotebook(QStringLiteral("turns=1"));
        QVERIFY(h);
        // Looks at the last card because the page already opens with one finished turn. A missing
        // attribute reads as null, which becomes "none" so that it can be compared as text.
        const QString dir = QStringLiteral("(Array.prototype.slice.call(document.querySelectorAll('.to-user-message-card-content')).pop()"
                                           ".getAttribute('dir') || 'none')");
        h->eval(start + QStringLiteral("; 1"));
        // The pass that marks the thinking chain also decides the direction.
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.thinking-chain.zq-thinking')")));
        QVERIFY(h->waitFor(dir + QStringLiteral(" === '%1'").arg(first)));
        // The direction is read again after a pause, so a value that is reached and then changed
        // by a later pass fails. This matters for "none", which is also true before any pass has
        // run.
        QTest::qWait(400);
        QCOMPARE(h->eval(dir).toString(), first);
        h->eval(change + QStringLiteral("; 1"));
        // Where then equals first, as in the line break row, this wait passes at once and the
        // delayed reading below is the real check.
        QVERIFY(h->waitFor(dir + QStringLiteral(" === '%1'").arg(then)));
        QTest::qWait(400);
        QCOMPARE(h->eval(dir).toString(), then);
    }

    // The controller keeps the theme it wrote; a change by the page is put
    // back by the next cleaning.
    void themeChangedByThePageIsPutBack()
    {
        auto h = openNotebook(QStringLiteral("turns=1"));
        QVERIFY(h);
        // Reads the five places that carry the theme in one go. A light page gives "light false
        // false light light"; a single place left dark changes the string.
        const QString theme = QStringLiteral("[document.documentElement.getAttribute('data-theme'), document.body.classList.contains('dark'), "
                                             "document.documentElement.classList.contains('dark-theme'), "
                                             "document.querySelector('meta[name=\"color-scheme\"]').content, "
                                             "document.body.style.colorScheme].join(' ')");
        QVERIFY(h->waitFor(theme + QStringLiteral(" === 'light false false light light'")));
        // The first activate lets the controller write its theme. The script then overwrites all
        // five places, as a page switching itself to dark would.
        h->eval(QStringLiteral("window.zqNotebook.activate(); document.documentElement.setAttribute('data-theme', 'dark'); "
                               "document.body.classList.add('dark'); document.documentElement.classList.add('dark-theme'); "
                               "document.querySelector('meta[name=\"color-scheme\"]').content = 'dark'; "
                               "document.body.style.colorScheme = 'dark'; 1"));
        h->eval(QStringLiteral("window.zqNotebook.activate(); 1"));
        QCOMPARE(h->eval(theme).toString(), QStringLiteral("light false false light light"));
        // The probe reads content from the meta element and would throw if it were absent, so a
        // match here also proves that the element was created again.
        h->eval(QStringLiteral("document.querySelector('meta[name=\"color-scheme\"]').remove(); window.zqNotebook.activate(); 1"));
        QCOMPARE(h->eval(theme).toString(), QStringLiteral("light false false light light"));
        // A finished turn joining the conversation needs no cleaning of its
        // own, but a theme the page changed meanwhile is still put back.
        QTest::qWait(900);
        h->eval(QStringLiteral("document.body.classList.add('dark'); document.documentElement.setAttribute('data-theme', 'dark'); "
                               "zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati.']); 1"));
        QVERIFY(h->waitFor(theme + QStringLiteral(" === 'light false false light light'"), 5000));
    }

    void themeAndTextScaleFollowTheApplicationLive()
    {
        auto h = openNotebook(QStringLiteral("turns=2"));
        QVERIFY(h);
        // A mark on the window object is lost on any reload. Finding it at the end proves that
        // theme and text size changed within the same document.
        h->eval(QStringLiteral("window.__sameDocument = true; 1"));
        const QString canvas = QStringLiteral("getComputedStyle(document.body).backgroundColor + ' ' + "
                                              "getComputedStyle(document.documentElement).backgroundColor");
        // Body and root are both checked, since a root left in the old colour would show around
        // the body.
        QVERIFY(h->waitFor(QStringLiteral("%1 === 'rgb(246, 246, 246) rgb(246, 246, 246)'").arg(canvas)));
        QVERIFY(!h->eval(QStringLiteral("document.documentElement.classList.contains('zq-theme-fade')")).toBool());

        awaitTask(h->bridge->applyTheme(true), 10000);
        // A change on a ready page fades.
        QVERIFY(h->eval(QStringLiteral("document.documentElement.classList.contains('zq-theme-fade')")).toBool());
        // Read straight after the task: the attribute, the meta element and the custom property
        // switch at once, even while the colours are still fading. The property is trimmed because
        // its computed value may keep leading white space.
        QCOMPARE(h->eval(QStringLiteral("document.documentElement.getAttribute('data-theme') + ' ' + "
                                        "document.querySelector('meta[name=\"color-scheme\"]').content + ' ' + "
                                        "getComputedStyle(document.body).getPropertyValue('--zq-ink').trim()")).toString(),
                 QStringLiteral("dark dark #F5F5F5"));
        // A fading background passes through intermediate colours, so the final ones are expected
        // only together with the end of the fade.
        QVERIFY(h->waitFor(QStringLiteral("!document.documentElement.classList.contains('zq-theme-fade') && "
                                          "%1 === 'rgb(21, 21, 21) rgb(21, 21, 21)'").arg(canvas)));
        // The same theme again does not fade.
        awaitTask(h->bridge->applyTheme(true), 10000);
        QVERIFY(!h->eval(QStringLiteral("document.documentElement.classList.contains('zq-theme-fade')")).toBool());

        h->bridge->applyFontScale(1.4);
        QVERIFY(h->waitFor(QStringLiteral("getComputedStyle(document.querySelector('.to-user-message-card-content p')).fontSize === '21px'")));
        QVERIFY(h->eval(QStringLiteral("window.__sameDocument === true")).toBool());
    }

    void limitBannerIsReportedOnceAndGivesWayToTheNotice_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("time");
        // The times differ in form as well as in language, with a colon and AM/PM or a full stop
        // and a zone. The test expects each one back exactly as the banner showed it.
        QTest::newRow("en") << "en" << "10:30 PM";
        QTest::newRow("id") << "id" << "22.30 WIB";
        QTest::newRow("ar") << "ar" << "10:30 م";
    }
    void limitBannerIsReportedOnceAndGivesWayToTheNotice()
    {
        QFETCH(QString, lang);
        QFETCH(QString, time);
        auto h = openNotebook(QStringLiteral("lang=") + lang, lang);
        QVERIFY(h);
        // The spy is connected before the banner appears, because a signal sent earlier would not
        // be recorded.
        QSignalSpy limit(h->bridge.get(), &PageBridge::chatLimitReported);
        h->eval(QStringLiteral("zqFixture.showLimit('%1')").arg(time));
        QTRY_COMPARE_WITH_TIMEOUT(limit.size(), 1, 5000);
        QCOMPARE(limit.at(0), (QList<QVariant>{true, time}));
        // The banner's card is the largest wrapper around it without the composer's input.
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-limit-banner .chat-limit-banner, .chat-limit-banner.zq-limit-banner') && "
                                          "!document.querySelector('.zq-limit-banner textarea') && "
                                          "document.documentElement.classList.contains('zq-chat-limited')")));
        QCOMPARE(h->eval(shown(QStringLiteral(".chat-limit-banner .limit-upgrade"))).toString(), QStringLiteral("hidden"));
        // The handler put the application's notice in charge of the bottom.
        QVERIFY(h->waitFor(QStringLiteral("document.documentElement.classList.contains('zq-native-limit-active')")));
        // While the notice is active the page's own composer is out of sight, and the transcript's
        // bottom padding has to match the value checked next.
        QCOMPARE(h->eval(shown(QStringLiteral("omnibar"))).toString(), QStringLiteral("hidden"));
        QCOMPARE(h->eval(QStringLiteral("getComputedStyle(document.querySelector('.zq-chat-transcript')).paddingBottom")).toString(),
                 QStringLiteral("148px"));
        // The banner stays up during this pause, so further passes may see it again. The count
        // must remain 1.
        QTest::qWait(800);
        QCOMPARE(limit.size(), 1);

        h->eval(QStringLiteral("zqFixture.hideLimit()"));
        QTRY_COMPARE_WITH_TIMEOUT(limit.size(), 2, 5000);
        // The end of the limit is a signal of its own, with false and an empty time, so the
        // receiver needs no timer to notice it.
        QCOMPARE(limit.at(1), (QList<QVariant>{false, QString()}));
        QVERIFY(h->waitFor(QStringLiteral("!document.documentElement.classList.contains('zq-native-limit-active') && "
                                          "!document.documentElement.classList.contains('zq-chat-limited')")));
        QCOMPARE(h->eval(shown(QStringLiteral("omnibar textarea"))).toString(), QStringLiteral("shown"));
    }

    void labelsFollowTheLanguageAcrossReloads()
    {
        auto h = openNotebook(QStringLiteral("turns=1"), QStringLiteral("id"));
        QVERIFY(h);
        const QString title = QStringLiteral("document.querySelector('.zq-copy-answer').getAttribute('title')");
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-copy-answer')")));
        QCOMPARE(h->eval(title).toString(), QStringLiteral("Salin jawaban"));
        // An unsupported language is refused with false, and the labels keep the current one
        // instead of turning blank or half translated.
        QCOMPARE(h->eval(QStringLiteral("window.zqSetLang('fr')")).toBool(), false);
        QCOMPARE(h->eval(title).toString(), QStringLiteral("Salin jawaban"));

        h->bridge->setLanguage(QStringLiteral("ar"));
        QVERIFY(h->waitFor(QStringLiteral("%1 === 'نسخ الجواب'").arg(title)));
        // The label is stored with its quotation marks because a CSS content property needs a
        // quoted string.
        QCOMPARE(h->eval(QStringLiteral("document.documentElement.style.getPropertyValue('--zq-label-disclaimer')")).toString(),
                 QStringLiteral("\"قد يخطئ Zarqelin AI، فتحقّق من الإجابات.\""));
        // The page's own reload keeps the skin language (the initial script says "id").
        h->eval(QStringLiteral("location.reload(); 1"));
        // The reload does not happen at once. Without this pause the wait below could find the
        // button of the old document and pass before the new one has loaded.
        QTest::qWait(300);
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-copy-answer')"), 20000));
        QCOMPARE(h->eval(title).toString(), QStringLiteral("نسخ الجواب"));
    }

    // A copy button made after the language changed speaks that language,
    // answers the keyboard and shows the copy's result.
    void copyButtonsOfNewAnswersFollowTheLanguage_data()
    {
        // One label for each state of the button: at rest, after a copy that worked and after one
        // that failed.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("failed");
        QTest::newRow("id") << QStringLiteral("id") << QStringLiteral("Salin jawaban") << QStringLiteral("Tersalin")
                            << QStringLiteral("Gagal menyalin");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Copy answer") << QStringLiteral("Copied")
                            << QStringLiteral("Could not copy");
        QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("نسخ الجواب") << QStringLiteral("تم النسخ")
                            << QStringLiteral("تعذّر النسخ");
    }
    void copyButtonsOfNewAnswersFollowTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, copy);
        QFETCH(QString, copied);
        QFETCH(QString, failed);
        // Opened in another language, so that its first copy row is made there.
        auto h = openNotebook(QStringLiteral("turns=1"), lang == QLatin1String("en") ? QStringLiteral("id") : QStringLiteral("en"));
        QVERIFY(h);
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-copy-answer')")));
        QSignalSpy spy(h->bridge.get(), &PageBridge::answerCopied);
        h->bridge->setLanguage(lang);
        h->eval(QStringLiteral("zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati untuk melakukan ibadah.']); 1"));
        // Index 1 is the button of the turn just added; index 0 belongs to the turn the page
        // opened with, made before the language changed.
        const QString button = QStringLiteral("document.querySelectorAll('.zq-copy-answer')[1]");
        QVERIFY(h->waitFor(QStringLiteral("!!%1").arg(button)));
        const QString labels = QStringLiteral("[%1.getAttribute('title'), %1.getAttribute('aria-label'), %1.getAttribute('data-zq-label')].join('|')")
                                   .arg(button);
        QCOMPARE(h->eval(labels).toString(), QStringList({copy, copy, copy}).join(QLatin1Char('|')));

        // Uses the keyboard and not a click, since the button must react to Enter as well. The
        // event bubbles, so a listener further up the tree would receive it too.
        h->eval(QStringLiteral("%1.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true })); 1").arg(button));
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 5000);
        // The reported text is the answer alone, without the question or the labels of the
        // buttons.
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Niat adalah maksud hati untuk melakukan ibadah."));
        QVERIFY(h->waitFor(QStringLiteral("%1.classList.contains('zq-copied') && %1.getAttribute('title') === '%2'").arg(button, copied)));

        // Sends the failure result by hand, so the failed state can be tested without making a
        // real copy fail. It must both remove the success class and change the label.
        h->eval(QStringLiteral("%1.dispatchEvent(new CustomEvent('zq-copy-result', { detail: false })); 1").arg(button));
        QCOMPARE(h->eval(QStringLiteral("[%1.classList.contains('zq-copied'), %1.getAttribute('aria-label')].join('|')").arg(button)).toString(),
                 QStringLiteral("false|") + failed);
        // Other keys and other elements are left alone.
        h->eval(QStringLiteral("document.querySelectorAll('.zq-copy-answer')[0].dispatchEvent(new KeyboardEvent('keydown', { key: 'a', bubbles: true })); "
                               "document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); 1"));
        QTest::qWait(300);
        QCOMPARE(spy.size(), 1);
    }

    void layoutMarksFollowTheConversation()
    {
        auto h = openNotebook(QStringLiteral("turns=1"));
        QVERIFY(h);
        // Six marks in one string: the first four must be present and the last two absent, because
        // the conversation is not empty and no text box may keep a placeholder.
        QCOMPARE(h->eval(QStringLiteral("[document.querySelector('.zq-chat-composer').className.indexOf('query-box-container') >= 0, "
                                        "document.querySelector('.zq-chat-transcript').classList.contains('chat-panel-content'), "
                                        "document.querySelector('omnibar').classList.contains('zq-chat-composer-path'), "
                                        "document.body.classList.contains('zq-chat-layout'), "
                                        "!!document.querySelector('.zq-chat-composer-empty'), "
                                        "!!document.querySelector('textarea[placeholder]')].join(',')")).toString(),
                 QStringLiteral("true,true,true,true,false,false"));
        QVERIFY(!h->eval(QStringLiteral("document.documentElement.style.getPropertyValue('--zq-chat-height')")).toString().isEmpty());
        // Empties the conversation through the bridge, so the empty mark has to appear. The turn
        // added afterwards has to take it away again.
        QVERIFY(awaitTask(h->bridge->clearChat(), 25000));
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-chat-composer.zq-chat-composer-empty')")));
        h->eval(QStringLiteral("zqFixture.addTurn('Apa itu niat?', ['Niat adalah maksud hati.'])"));
        QVERIFY(h->waitFor(QStringLiteral("!document.querySelector('.zq-chat-composer-empty')")));
    }

    // A turn joining a conversation that already holds messages skips the
    // page-wide passes; it must still be tagged, read and leave the layout be.
    void turnsJoiningALongConversationAreTaggedAndRead()
    {
        auto h = openNotebook(QStringLiteral("turns=3"));
        QVERIFY(h);
        QVERIFY(h->waitFor(QStringLiteral("!!document.querySelector('.zq-chat-composer') && !document.querySelector('.zq-chat-composer-empty')")));
        // This answer is deliberately never finished, so the page stays in its generating state
        // while another, complete turn joins below it.
        h->eval(QStringLiteral("zqFixture.startAnswer('Apa itu niat?', ['Niat adalah maksud hati.']); 1"));
        QVERIFY(h->waitFor(QStringLiteral("document.body.classList.contains('zq-generating')")));
        h->eval(QStringLiteral("zqFixture.addTurn('ما معنى النية؟', ['النية هي قصد القلب إلى فعل العبادة تقربا إلى الله تعالى، "
                               "وبها تتميز العبادات عن العادات، ويتميز بعض العبادات عن بعض، ولذلك قال العلماء إن الأمور بمقاصدها.']); 1"));
        const QString lastCard = QStringLiteral("Array.prototype.slice.call(document.querySelectorAll('.to-user-container')).pop()");
        // The joined expression asks two things of the last card: that its content is rtl and that
        // it has a copy button. The finished card must get both even though an earlier answer is
        // still being written.
        QVERIFY(h->waitFor(lastCard + QStringLiteral(".querySelector('.to-user-message-card-content').getAttribute('dir') === 'rtl' && !!") +
                           lastCard + QStringLiteral(".querySelector('.zq-copy-answer')")));
        QCOMPARE(h->eval(QStringLiteral("window.zqNotebook.latest().indexOf('النية هي قصد القلب') === 0")).toBool(), true);
        // A single transcript shows that the layout was not marked twice. The final true shows
        // that the finished turn did not end the generating state of the other answer.
        QCOMPARE(h->eval(QStringLiteral("[document.querySelectorAll('.zq-chat-transcript').length, "
                                        "!!document.querySelector('.zq-chat-composer'), !!document.querySelector('.zq-chat-composer-empty'), "
                                        "document.body.classList.contains('zq-generating')].join(',')")).toString(),
                     QStringLiteral("1,true,false,true"));
    }

    // The answer being written is kept in sight as it grows, until the reader
    // scrolls up; sending the next question follows again.
    void theAnswerBeingWrittenIsFollowedUntilTheReaderScrollsUp()
    {
        auto h = openNotebook(QStringLiteral("turns=12"));
        QVERIFY(h);
        // A shown view: a hidden page lays nothing out and runs no frames.
        h->page->view()->resize(900, 600);
        h->page->view()->show();
        const QString host = QStringLiteral("document.querySelector('.zq-chat-transcript')");
        // The first condition demands more than 200 pixels of overflow, since a transcript too
        // short to scroll would be at its end anyway. The second allows 2 pixels for rounding:
        // with a height of 1500 and a visible 500, a scrollTop of 998 passes and 997 does not.
        const QString atEnd = QStringLiteral("(function (t) { return t.scrollHeight - t.clientHeight > 200 && "
                                             "t.scrollTop + t.clientHeight >= t.scrollHeight - 2; })(%1)").arg(host);
        const QString paragraph = QStringLiteral("zqFixture.streamAnswer('Niat membedakan ibadah dari kebiasaan, dan membedakan "
                                                 "satu ibadah dari ibadah yang lain.', true); 1");
        // Starts from the very top, so reaching the end can only come from the page following the
        // answer.
        h->eval(host + QStringLiteral(".scrollTop = 0; zqFixture.startAnswer('Apa itu niat?'); 1"));
        QVERIFY(h->waitFor(QStringLiteral("document.body.classList.contains('zq-generating')")));
        // Waits after each paragraph and not just at the end, so a growth step that is not
        // followed fails with its index.
        for (int i = 0; i < 4; ++i) {
            h->eval(paragraph);
            QVERIFY2(h->waitFor(atEnd), qPrintable(QString::number(i)));
        }

        // Scrolled up: the answer grows out of sight.
        h->eval(host + QStringLiteral(".dispatchEvent(new WheelEvent('wheel', { deltaY: -120, bubbles: true })); ") + host +
                QStringLiteral(".scrollTop = 0; 1"));
        for (int i = 0; i < 4; ++i)
            h->eval(paragraph);
        // Allows time for a late follow step. The position must still be exactly 0, so even a
        // small jump fails.
        QTest::qWait(900);
        QCOMPARE(h->eval(host + QStringLiteral(".scrollTop")).toInt(), 0);

        // The next question is followed again.
        h->eval(QStringLiteral("zqFixture.finishAnswer()"));
        QVERIFY(h->waitFor(QStringLiteral("!document.body.classList.contains('zq-generating')")));
        // Sent through the composer and not with startAnswer, because it is the reader's own
        // sending that must resume the following.
        h->eval(QStringLiteral("document.querySelector('omnibar textarea').value = 'Apa itu wudu?'; "
                               "document.querySelector('omnibar button[type=submit]').click(); 1"));
        QVERIFY(h->waitFor(QStringLiteral("document.body.classList.contains('zq-generating')")));
        for (int i = 0; i < 3; ++i) {
            h->eval(paragraph);
            QVERIFY2(h->waitFor(atEnd), qPrintable(QString::number(i)));
        }
        QVERIFY2(h->scriptErrors.isEmpty(), qPrintable(h->scriptErrors.join(QLatin1Char('\n'))));
    }

    void thinkingShowsTheStageText()
    {
        auto h = openNotebook(QStringLiteral("turns=0"), QStringLiteral("id"));
        QVERIFY(h);
        h->eval(QStringLiteral("zqFixture.startAnswer('Apa itu niat?')"));
        QVERIFY(h->waitFor(QStringLiteral("document.querySelector('.thinking-chain').classList.contains('zq-thinking') && "
                                          "document.body.classList.contains('zq-generating')")));
        // The label reaches the style sheet as a custom property on the root element. The next
        // check reads the ::after text on the title to prove that the property is really
        // displayed.
        QCOMPARE(h->eval(QStringLiteral("document.documentElement.style.getPropertyValue('--zq-label-thinking')")).toString(),
                 QStringLiteral("\"Mencari ibarah di kitab…\""));
        QCOMPARE(h->eval(QStringLiteral("getComputedStyle(document.querySelector('.thinking-chain .thinking-title'), '::after').content")).toString(),
                 QStringLiteral("\"Mencari ibarah di kitab…\""));
        h->eval(QStringLiteral("zqFixture.streamAnswer('Niat adalah maksud hati.', true); zqFixture.finishAnswer()"));
        QVERIFY(h->waitFor(QStringLiteral("!document.querySelector('.zq-thinking') && !document.body.classList.contains('zq-generating')")));
        // The same pseudo-element changes its text once the answer is finished, so the stage text
        // must not stay behind on a completed chain.
        QCOMPARE(h->eval(QStringLiteral("getComputedStyle(document.querySelector('.thinking-chain .thinking-title'), '::after').content")).toString(),
                 QStringLiteral("\"Proses berpikir\""));
    }
};

// The test class is defined in this source file and uses Q_OBJECT, so the code moc generates for
// it has to be included below. Without that include the program would not link.
QTEST_MAIN(PageSkinTest)
#include "page_skin_test.moc"
