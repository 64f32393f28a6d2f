#include "widgets/learning/slide_deck_data.h"

#include "core/arabic_catalog.h"

namespace learning {

std::optional<SlideDeck> SlideDeck::parse(const QByteArray &bytes, QString *why)
{
    const auto fail = [why](const QString &reason) -> std::optional<SlideDeck> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const Json doc = parseObject(bytes);
    if (!doc.is_object())
        return fail(QStringLiteral("not a JSON object"));
    const Json &slides = member(doc, "slides");
    const Json &chapters = member(doc, "bab");
    if (!slides.is_array() || !chapters.is_array())
        return fail(QStringLiteral("\"slides\" or \"bab\" is not an array"));
    if (slides.empty())
        return fail(QStringLiteral("no slides"));
    SlideDeck deck;
    for (size_t i = 0; i < slides.size(); ++i) {
        const Json &slide = slides[i];
        if (!slide.is_object())
            return fail(QStringLiteral("slide %1 is not an object").arg(i));
        const std::optional<qint64> chapter = integer(member(slide, "bab"));
        if (!chapter || *chapter < 0 || *chapter >= qint64(chapters.size()))
            return fail(QStringLiteral("slide %1 names no chapter of the deck").arg(i));
        deck.slideChapters << int(*chapter);
    }
    deck.slides = slides;
    deck.chapters = chapters;
    return deck;
}

Json resolvedSlide(const Json &slide, const QString &language)
{
    const Json &overrides = member(member(slide, "i18n"), language.toStdString());
    if (!overrides.is_object() || !slide.is_object())
        return slide;
    Json resolved = slide;
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        resolved[it.key()] = it.value();
    return resolved;
}

std::vector<double> chapterFills(const QList<int> &slideChapters, int index, int chapterCount)
{
    std::vector<double> fills(size_t(std::max(0, chapterCount)), 0.0);
    if (index < 0 || index >= slideChapters.size())
        return fills;
    const int current = slideChapters.at(index);
    int inChapter = 0;
    int upToIndex = 0;
    for (int i = 0; i < slideChapters.size(); ++i) {
        if (slideChapters.at(i) != current)
            continue;
        ++inChapter;
        if (i <= index)
            ++upToIndex;
    }
    for (int n = 0; n < chapterCount; ++n)
        fills[size_t(n)] = n < current ? 1.0 : n == current ? double(upToIndex) / inChapter : 0.0;
    return fills;
}

QString slideCounter(int index, int count, const QString &language)
{
    if (language == QLatin1String("ar"))
        return ArabicCatalog::digits(QString::number(index + 1)) + QStringLiteral(" من ")
            + ArabicCatalog::digits(QString::number(count));
    return QStringLiteral("%1 / %2").arg(index + 1).arg(count);
}

} // namespace learning
