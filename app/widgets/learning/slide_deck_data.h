#pragma once

#include "widgets/learning/learning_json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace learning {

// The introduction deck's file, checked before anything is shown: its slides,
// its chapter titles and the chapter of every slide.
struct SlideDeck {
    Json slides;   // a non-empty array of slide objects
    Json chapters; // the chapter titles ("bab"), localized text objects
    QList<int> slideChapters;

    int count() const { return int(slideChapters.size()); }

    // Reads the deck file. Fails, saying why, unless the top level is an
    // object whose "bab" is an array and whose "slides" is a non-empty array
    // of objects, each naming one of those chapters by an integer "bab":
    // anything less would leave the deck with nothing to show or a bar that
    // points nowhere.
    static std::optional<SlideDeck> parse(const QByteArray &bytes, QString *why = nullptr);
};

// The slide with the overrides of its "i18n" entry for the language applied
// (each key given there replaces the slide's own); the slide itself when it
// has none.
Json resolvedSlide(const Json &slide, const QString &language);

// How full each chapter's segment is with slide `index` shown: 1 for the
// chapters before its own, the share of its own chapter's slides up to and
// including it, 0 after.
std::vector<double> chapterFills(const QList<int> &slideChapters, int index, int chapterCount);

// "3 / 12", or in Arabic "٣ من ١٢".
QString slideCounter(int index, int count, const QString &language);

} // namespace learning
