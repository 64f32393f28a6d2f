#pragma once

#include "platform/page_controller.h"

#include <QString>

// The scripts the application puts into a notebook page, built from the page
// script files compiled into the resources and the hosts of the build
// settings, and the short scripts the application evaluates there. Every
// script does nothing outside the top frame of a notebook host.
class PageScripts {
public:
    static constexpr const char *kInitialScriptName = "zq-notebook-page";

    // The reading font scale and the menu backdrop.
    static QString supportScript();
    // Controller, fonts and skin, in this order.
    static QString mainPageScript();
    // Applies the theme once (the form that starts every document).
    static QString themeScript(bool isDark);
    // Applies the theme to a page that has one, fading when it changes.
    static QString applyThemeScript(bool isDark);
    // The language line, the support script, the main page script and the
    // theme script.
    static QString initialScript(const QString &languageCode, bool isDark);
    // The initial script as the one user script of a new web view: document
    // start, main frame only. The language is the interface's current one.
    static UserScript buildCloakScript(bool isDark);
    static UserScript buildCloakScript(const QString &languageCode, bool isDark);
    // The theme line, the support script and the main page script.
    static QString reinjectionScript(bool isDark);
    // Applies a reading scale, clamped to 0.85..2.0, with or without the
    // support script in the page.
    static QString buildFontScaleEvalScript(double scale);

    // text as a JavaScript string in single quotes (backslashes doubled, then
    // single quotes escaped).
    static QString jsString(const QString &text);

    // One-liners evaluated by the session manager, the tab and the room.
    static QString pauseScript();
    static QString resumeScript();        // a tab selected or opened
    static QString activateScript();      // the tab view became active (forced clean)
    static QString unpauseScript();       // the room shown while loading
    static QString languageScript(const QString &code);
    static QString menuOpenScript(bool isOpen);
    static QString nativeLimitScript(bool active);
    static QString presenceCheckScript();
    static QString refreshScript(bool isDark); // the scripts are present: theme flag, clean, skin
    static QString probeScript();
    static QString activateControllerScript();
    static QString inputReadyScript();
    static QString conversationListScript();
    static QString conversationScript();
    static QString accessDeniedScript();
    static QString clearChatBody();
    static QString outputLanguageBody();
    static QString openLanguageSettingsScript();
    static QString surfaceCheckScript();

private:
    static QString resource(const QString &name);
    static QString guard();
    static QString hostGuard();
    static QString hostsJson();
    static QString part(const QString &name);
};
