#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One book as both book lists show it: title, author line, up to three short
// facts (death, volumes, pages) and a chevron; the whole card is one button.
// The lists paint these cards themselves (BookCardList), so only what is on
// screen is ever laid out.
struct BookIdentityCard {
    QString title;
    QString author;
    QStringList facts;                // at most two, in display order
    std::optional<QString> deathLabel; // shown as a fact
    std::optional<int> index;          // an ordinal before the title

    // One shown fact: an icon (or none) and its text.
    struct Fact {
        QString icon;
        QString text;
        bool operator==(const Fact &) const = default;
    };

    static constexpr const char *kPagesIcon = "description_outlined";
    static constexpr const char *kVolumesIcon = "layers_outlined";

    // The author line already carries a date (a Western or Arabic-Indic digit).
    bool hasAuthorDate() const;
    // The death fact (only when the author line has no date), then one fact
    // per text: the pages icon for a text starting with the pages caption,
    // the volumes icon otherwise.
    QList<Fact> shownFacts() const;
    // The index shown before the title: two digits at least, Arabic-Indic.
    static QString indexText(int index);
    // What assistive technology reads: "title, author".
    QString accessibleLabel() const;

    bool operator==(const BookIdentityCard &) const = default;
};
