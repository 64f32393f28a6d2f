#pragma once

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Interface texts in the current language, from the three-language text table.
// The language is read at every call; views that show table texts rebuild
// through LocaleScope when it changes.
class Loc {
public:
    // "id", "en", "ar": a language's index selects the text of a table row.
    static const QStringList &languages();
    // The configured language when it is one of the three, else "id".
    static QString language();
    static bool isArabic();

    // The row's text in the current language with "{0}", "{1}".. filled from
    // args. Old alias keys stand for their current key; a missing row gives
    // the key exactly as passed (placeholders filled there too).
    static QString tr(const QString &key, const QStringList &args = {});
    // Like tr, always the Arabic text.
    static QString trAr(const QString &key, const QStringList &args = {});
    static bool hasKey(const QString &key);

    // A text written in any of the three languages, in the current language;
    // a text no row holds comes back unchanged.
    static QString text(const QString &text);
    // Like text, always into Arabic.
    static QString textAr(const QString &text);

    // Isolates a left-to-right run (counts, addresses) inside Arabic text.
    static QString ltr(const QString &text);
    // A left-to-right phrase quoted inside Arabic text (a message of
    // another program): isolated, and kept on one line with its quotation
    // marks, so a line break never leaves a mark on its own.
    static QString ltrPhrase(const QString &text);
    // A figure read as a lower bound: "12 juta+", or in Arabic the isolated
    // "+12" first, then the suffix.
    static QString atLeast(const QString &figure, const QString &suffix = {});
    // A catalogue title without a leading "AI " or "Super AI " prefix, trimmed.
    static QString cleanTitle(const QString &title);

    // The current key an old key stands for, or the key itself.
    static QString resolveAlias(const QString &key);

    // Calls rebuild on every language change for as long as owner lives.
    static QMetaObject::Connection watch(QObject *owner, std::function<void()> rebuild);
};
