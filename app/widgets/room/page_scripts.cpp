/*
 * Turns script files from the resources into text for the notebook page and supplies the one-line
 * scripts evaluated there. The support, controller, font and skin files go through part(), which
 * fills their markers with the guard, the provider table and helper sources and wraps them in a
 * try block; the theme file is filled separately. The larger builders join these texts with
 * newlines, putting the language or theme flag first so that later code finds it on window.
 * Resources and host settings are read again for each build, so no state is kept between calls.
 */
#include "widgets/room/page_scripts.h"

#include "core/build_config.h"
#include "core/loc.h"
#include "services/agent_session_manager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Leaves the quoting and escaping to Qt's JSON writer. A JSON document holds an array or an
// object, not a bare string, so the text goes into a one-element array and the two brackets are
// cut off again: for en the array is ["en"] and the result is "en" with its double quotes.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Writes a number JavaScript can read, whatever the locale, with at most four decimals. 1.15 is
// first 1.1500 and then 1.15, while 2 is first 2.0000, then "2." and finally 2.
QString decimal(double value)
{
    QString text = QString::number(value, 'f', 4);
    // Looking for the point first is what ends the loop: once the point itself is chopped, the
    // zeros of a whole number such as 10 must stay.
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

} // namespace

// Reads one script as UTF-8. A file that cannot be opened gives a warning and an empty string, and
// the builders carry on with that empty text.
QString PageScripts::resource(const QString &name)
{
    QFile f(QStringLiteral(":/webscripts/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[PageScripts] Page script missing:" << name;
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// Builds the object that replaces the empty default in the provider table. Notebook hosts that are
// not configured are left out of the array, and value() yields an empty string when the upsell
// list is too short. The notebook and account hosts are lower-cased here; the upsell hosts go in
// as configured.
QString PageScripts::hostsJson()
{
    const BuildConfig &c = BuildConfig::instance();
    QJsonArray notebook;
    for (const QString &host : {c.notebookHost, c.notebookAltHost})
        if (!host.isEmpty())
            notebook.append(host.toLower());
    const QJsonObject hosts{{QStringLiteral("notebook"), notebook},
                            {QStringLiteral("storagePlan"), c.upsellHosts.value(0)},
                            {QStringLiteral("workspace"), c.upsellHosts.value(1)},
                            {QStringLiteral("accountManagement"), c.accountManagementHost.toLower()}};
    return QString::fromUtf8(QJsonDocument(hosts).toJson(QJsonDocument::Compact));
}

// The test a script makes before doing anything else. location.port is empty for the default port,
// so an https address with :8443 is turned away, and with no configured host the list is [] and
// every page is. The text is a bare return statement, so its marker has to stand inside a
// function.
QString PageScripts::hostGuard()
{
    const BuildConfig &c = BuildConfig::instance();
    QJsonArray notebook;
    for (const QString &host : {c.notebookHost, c.notebookAltHost})
        if (!host.isEmpty())
            notebook.append(host.toLower());
    const QString list = QString::fromUtf8(QJsonDocument(notebook).toJson(QJsonDocument::Compact));
    return QStringLiteral("if (location.protocol !== 'https:' || location.port !== '' || %1.indexOf(String(location.hostname).toLowerCase()) < 0) return;")
        .arg(list);
}

// The frame test comes first, so an embedded frame returns before its address is compared.
QString PageScripts::guard()
{
    return QStringLiteral("if (window.top !== window) return;\n  ") + hostGuard();
}

// Fills the markers of one script file and wraps it. A marker that is not found leaves the source
// unchanged without a warning, so the marker texts here and in the resources have to be changed
// together. The try block catches what the part throws while running; a syntax error would still
// keep the whole joined script from compiling.
QString PageScripts::part(const QString &name)
{
    QString source = resource(name);
    // The search text covers the marker and the empty default object behind it, so both give way
    // to the real hosts. It has to match the resource down to the spaces.
    const QString table = resource(QStringLiteral("page_provider_table.js"))
                              .replace(QStringLiteral("/*@ZQ_HOSTS@*/{ notebook: [], storagePlan: '', workspace: '', accountManagement: '' }"),
                                       hostsJson());
    // The replacements run one after the other, so a marker inside an inserted text is filled only
    // if its own line comes later. A guard marker in the table or in a helper would stay as it is.
    source.replace(QStringLiteral("/*@ZQ_GUARD@*/"), guard());
    source.replace(QStringLiteral("/*@ZQ_TABLE@*/"), table);
    source.replace(QStringLiteral("/*@ZQ_MENU_BACKDROP@*/"), resource(QStringLiteral("page_menu_backdrop.js")));
    source.replace(QStringLiteral("/*@ZQ_FONT_RULES@*/"), resource(QStringLiteral("page_font_scale.js")));
    source.replace(QStringLiteral("/*@ZQ_TAGGING@*/"), resource(QStringLiteral("page_answer_tagging.js")));
    source.replace(QStringLiteral("/*@ZQ_DOM_WAITS@*/"), resource(QStringLiteral("page_dom_waits.js")));
    // A part that fails must not stop the parts after it.
    return QStringLiteral("try {\n") + source + QStringLiteral("\n} catch (e) { console.error('[zq] %1: ' + e); }").arg(name);
}

QString PageScripts::supportScript() { return part(QStringLiteral("page_support.js")); }

QString PageScripts::mainPageScript()
{
    return part(QStringLiteral("page_controller.js")) + QLatin1Char('\n') + part(QStringLiteral("page_fonts.js")) +
           QLatin1Char('\n') + part(QStringLiteral("page_skin.js"));
}

// The marker and the default false behind it are replaced as a pair, so no second literal is left
// after the value. An exception is swallowed in the page, which keeps the theme it had.
QString PageScripts::themeScript(bool isDark)
{
    return QStringLiteral("try {\n") +
           resource(QStringLiteral("page_theme.js"))
               .replace(QStringLiteral("/*@ZQ_GUARD@*/"), guard())
               .replace(QStringLiteral("/*@ZQ_DARK@*/false"), isDark ? QStringLiteral("true") : QStringLiteral("false"))
               .replace(QStringLiteral("/*@ZQ_FADE@*/false"), QStringLiteral("false")) +
           QStringLiteral("\n} catch (e) { /* the page keeps its theme */ }");
}

// The same source as in themeScript(), with the fade switched on and no try block around it, so an
// exception reaches the evaluation.
QString PageScripts::applyThemeScript(bool isDark)
{
    return resource(QStringLiteral("page_theme.js"))
        .replace(QStringLiteral("/*@ZQ_GUARD@*/"), guard())
        .replace(QStringLiteral("/*@ZQ_DARK@*/false"), isDark ? QStringLiteral("true") : QStringLiteral("false"))
        .replace(QStringLiteral("/*@ZQ_FADE@*/false"), QStringLiteral("true"));
}

QString PageScripts::initialScript(const QString &languageCode, bool isDark)
{
    // Only the language line goes through arg(), because the percent signs in the script sources
    // must not be taken for place markers.
    return QStringLiteral("window._zqLang = %1;\n").arg(jsonString(languageCode)) + supportScript() +
           QLatin1Char('\n') + mainPageScript() + QLatin1Char('\n') + themeScript(isDark);
}

UserScript PageScripts::buildCloakScript(bool isDark) { return buildCloakScript(Loc::language(), isDark); }

UserScript PageScripts::buildCloakScript(const QString &languageCode, bool isDark)
{
    UserScript script;
    // The fixed name ties successive versions together: after a theme change the tab adds a script
    // of this name again and relies on it replacing the earlier one.
    script.name = QString::fromLatin1(kInitialScriptName);
    script.source = initialScript(languageCode, isDark);
    script.injectionPoint = UserScript::InjectionPoint::documentCreation;
    script.mainFrameOnly = true;
    return script;
}

// For a page that is already open: it sets the theme flag without running the theme script, and it
// leaves window._zqLang as it was.
QString PageScripts::reinjectionScript(bool isDark)
{
    return QStringLiteral("window._zqIsDark = %1;\n").arg(isDark ? QStringLiteral("true") : QStringLiteral("false")) +
           supportScript() + QLatin1Char('\n') + mainPageScript();
}

QString PageScripts::buildFontScaleEvalScript(double scale)
{
    // NaN is kept out of the clamp, where it has no order, and written as the literal NaN; the
    // fallback in the page then stops at isFinite. An infinite scale is clamped like any other
    // number too large or too small.
    const QString n = std::isnan(scale) ? QStringLiteral("NaN") : decimal(std::clamp(scale, 0.85, 2.0));
    // Uses the page's own scale function when there is one and otherwise writes the style itself:
    // a scale of 1.15 gives 17.25, rounded to 17 px. The style element is kept last in the head so
    // that its rules win over earlier ones of equal weight. All three texts go in with one arg()
    // call, which does not search inserted text for further markers.
    return QStringLiteral(
               "(function () {\n'use strict';\n%1\nvar N = %2;\n"
               "if (typeof window.applyVelmoraFontScale === 'function') { window.applyVelmoraFontScale(N); return; }\n"
               "if (!isFinite(N)) return;\n%3\n"
               "var B = Math.round(N * 15);\nvar root = document.documentElement;\nif (!root) return;\n"
               "root.style.setProperty('--zq-font-size', B + 'px', 'important');\n"
               "if (document.body) document.body.style.setProperty('--zq-font-size', B + 'px', 'important');\n"
               "var parent = document.head || root;\nvar style = document.getElementById('zq-font-scale-style');\n"
               "if (!style) { style = document.createElement('style'); style.id = 'zq-font-scale-style'; }\n"
               "if (style.parentNode !== parent || parent.lastElementChild !== style) parent.appendChild(style);\n"
               "var rules = zqFontScaleRules(B);\nif (style.textContent !== rules) style.textContent = rules;\n"
               "})();")
        .arg(guard(), n, resource(QStringLiteral("page_font_scale.js")));
}

// The session manager sends these to its tabs' pages too: one text each.
QString PageScripts::jsString(const QString &text) { return AgentSessionManager::jsString(text); }

QString PageScripts::pauseScript() { return QString::fromLatin1(AgentSessionManager::kPauseScript); }

QString PageScripts::resumeScript() { return QString::fromLatin1(AgentSessionManager::kResumeScript); }

// Each call is preceded by a test for its function, so a page without the scripts evaluates this
// without an exception.
QString PageScripts::activateScript()
{
    return QStringLiteral("window.zqSetBackgroundPaused && window.zqSetBackgroundPaused(false); "
                          "window.zqNotebook && window.zqNotebook.clean && window.zqNotebook.clean(true); "
                          "window.zqSkinApply && window.zqSkinApply();");
}

QString PageScripts::unpauseScript()
{
    return QStringLiteral("window.zqSetBackgroundPaused && window.zqSetBackgroundPaused(false);");
}

QString PageScripts::languageScript(const QString &code) { return AgentSessionManager::localeScript(code); }

QString PageScripts::menuOpenScript(bool isOpen)
{
    if (isOpen)
        return QStringLiteral("if (typeof window.zqSetMenuOpen === \"function\") window.zqSetMenuOpen(true);");
    // Closing also removes the backdrop element directly, so it goes even when the page has no
    // zqSetMenuOpen.
    return QStringLiteral("if (typeof window.zqSetMenuOpen === \"function\") window.zqSetMenuOpen(false); "
                          "var b = document.getElementById(\"zq-menu-backdrop\"); if (b) b.remove();");
}

QString PageScripts::nativeLimitScript(bool active)
{
    // The second argument of toggle() sets the class instead of flipping it, so sending the same
    // state twice changes nothing.
    return QStringLiteral("if (document.documentElement) { "
                          "document.documentElement.classList.toggle(\"zq-native-limit-active\", %1); }")
        .arg(active ? QStringLiteral("true") : QStringLiteral("false"));
}

QString PageScripts::presenceCheckScript()
{
    return QStringLiteral("typeof window.zqNotebook === \"object\" && typeof window.zqNotebook.probe === \"function\" "
                          "&& window.__zqSkinInstalled === true");
}

// Reads window.zqNotebook without testing for it, so it is meant for a page that has passed
// presenceCheckScript().
QString PageScripts::refreshScript(bool isDark)
{
    return QStringLiteral("window._zqIsDark = %1; window.zqNotebook.clean && window.zqNotebook.clean(); "
                          "window.zqSkinApply && window.zqSkinApply();")
        .arg(isDark ? QStringLiteral("true") : QStringLiteral("false"));
}

// Answers "missing" when the controller is absent, which checkReady() in the tab view takes as the
// sign to inject the scripts again.
QString PageScripts::probeScript()
{
    return QStringLiteral("(typeof window.zqNotebook === \"object\" && typeof window.zqNotebook.probe === \"function\") "
                          "? window.zqNotebook.probe() : \"missing\"");
}

QString PageScripts::activateControllerScript() { return QStringLiteral("window.zqNotebook?.activate()"); }
// The comparison with true turns the undefined of a missing controller into false.
QString PageScripts::inputReadyScript() { return QStringLiteral("window.zqNotebook?.inputReady() === true"); }

QString PageScripts::conversationListScript()
{
    return QStringLiteral("window.zqGetConversationList ? window.zqGetConversationList() : \"[]\"");
}

QString PageScripts::conversationScript()
{
    return QStringLiteral("window.zqNotebook ? window.zqNotebook.conversation() : \"\"");
}

QString PageScripts::accessDeniedScript()
{
    return QStringLiteral("window.zqNotebook ? window.zqNotebook.accessDenied() : false");
}

// A function body, not an expression: return and await need an async function around them.
QString PageScripts::clearChatBody()
{
    return QStringLiteral("return typeof window.zqClearChat === \"function\" ? await window.zqClearChat() : false;");
}

// The name aliases is not defined here; whoever runs this body has to pass it as an argument.
QString PageScripts::outputLanguageBody() { return QStringLiteral("return await window.zqSetOutputLanguage(aliases);"); }

QString PageScripts::openLanguageSettingsScript()
{
    return QStringLiteral("if (typeof window.zqOpenLanguageSettings === \"function\") { window.zqOpenLanguageSettings(); }");
}

// Needs nothing from the page, so an answer shows only that scripts can be evaluated there.
QString PageScripts::surfaceCheckScript() { return QStringLiteral("1+1"); }
