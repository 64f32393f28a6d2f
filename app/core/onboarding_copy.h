#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The introduction's texts, written inline in the three languages and picked
// by the interface language at every call.
class OnboardingCopy {
public:
    // One pair of the comparison: what general AI does, what Zarqelin does.
    struct VersusRow {
        QString general;
        QString app;
        bool operator==(const VersusRow &) const = default;
    };

    // The English text for "en", the Arabic one for "ar", else the Indonesian
    // one. Order: Indonesian, English, Arabic.
    static QString _l(const QString &id, const QString &en, const QString &ar);

    static QString p1Title();
    static QString p1Body();
    static QString p2Title();
    static QString p2Left();
    static QList<VersusRow> p2Rows();
    static QString p3Title();
    static QString p3Body();
    static QStringList p3Fields();
    static QString p3Exclusive();
    static QString p4Title();
    static QString p4Body();
    static QString p4Question();
    static QString p4Explain();
    static QString p4Passage();
    static QString p4Reference();
    static QString p4Note();
    static QString p5Title();
    static QString p5Body();
    static QStringList p5Promises();
    static QString p5Note();
    static QString next();
    static QString start();
    static QString skip();
    static QString close();
    static QString replayTitle();
    static QString replaySubtitle();
};
