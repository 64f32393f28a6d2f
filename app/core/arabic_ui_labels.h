#pragma once

#include <QString>

// Fixed Arabic labels of fields of study and assistants, shown as Arabic
// watermarks and captions in every interface language.
class ArabicUiLabels {
public:
    static QString forField(const QString &id, const QString &fallback);
    static QString forAgent(const QString &id, const QString &fallback);
};
