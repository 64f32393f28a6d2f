#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A language the notebook can answer in: its code, its label and the names
// the provider's language menu may list it under (the page script matches them).
struct OutputLanguage {
    QString code;
    QString label;
    QStringList aliases;

    // Indonesian, English, Arabic, in that order.
    static const QList<OutputLanguage> &builtIn();
    static std::optional<OutputLanguage> byCode(const QString &code);
};
