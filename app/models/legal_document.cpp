/*
 * Resolves the application's legal documents for a language from tables keyed by document name.
 * The Indonesian sections are the base: they fix the number, order and ids of the sections, and
 * translations are matched to them purely by position. Resolving picks a translated pair or the
 * base text for each section and fills in the operator's details from the build configuration.
 * Left-to-right isolation of addresses in Arabic is a separate step, done by displayBody on a
 * finished body.
 */
#include "models/legal_document.h"

#include "models/legal_document_texts.h"

#include "core/build_config.h"
#include "core/loc.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace {
// The column of the id, en, ar tables; any other language reads as Indonesian.
int languageIndex(const QString &language) { return std::max(0, int(Loc::languages().indexOf(language))); }

// A title or body made of blanks alone counts as missing, and one missing half discards the pair.
bool isWhole(const LegalTables::Pair &pair) { return !pair.title.trimmed().isEmpty() && !pair.body.trimmed().isEmpty(); }

// Expects index 1 or 2; both callers deal with Indonesian, index 0, before they get here. Null
// means the translation lacks the whole document, otherwise the pointer leads into tables and is
// good only as long as they are.
const QList<LegalTables::Pair> *translationOf(const LegalTables &tables, const QString &name, int index)
{
    const QHash<QString, QList<LegalTables::Pair>> &table = index == 2 ? tables.arabic : tables.english;
    auto it = table.constFind(name);
    return it == table.constEnd() ? nullptr : &it.value();
}
} // namespace

QString LocalizedLegal::name(LegalDocumentId id)
{
    // There is no default label, so a compiler can warn when a new id is left out. The contact
    // case leaves by break to share the final return.
    switch (id) {
    case LegalDocumentId::terms:
        return QStringLiteral("terms");
    case LegalDocumentId::privacy:
        return QStringLiteral("privacy");
    case LegalDocumentId::guideline:
        return QStringLiteral("guideline");
    case LegalDocumentId::contact:
        break;
    }
    return QStringLiteral("contact");
}

QString LocalizedLegal::fillPlaceholders(QString text, const QString &language)
{
    const BuildConfig &c = BuildConfig::instance();
    // A Latin name or address inside Arabic keeps its own order.
    auto inText = [&](const QString &value) {
        // An empty value stays empty rather than becoming a pair of direction marks around
        // nothing.
        return language == QLatin1String("ar") && !value.isEmpty() ? Loc::ltr(value) : value;
    };
    text.replace(QLatin1String("{operator}"), inText(c.operatorName));
    // Goes in bare even for Arabic, since displayBody recognises e-mail addresses in a body and
    // isolates them itself.
    text.replace(QLatin1String("{supportEmail}"), c.supportEmail);
    text.replace(QLatin1String("{businessAddress}"), inText(c.businessAddress));
    return text;
}

QStringList LocalizedLegal::missingSections(LegalDocumentId id, const QString &language, const LegalTables &tables)
{
    const int index = languageIndex(language);
    const QString key = name(id);
    const QList<LegalSection> base = tables.base.value(key);
    QStringList missing;
    // Indonesian is the base list itself, so it can lack nothing.
    if (index == 0)
        return missing;
    const QList<LegalTables::Pair> *pairs = translationOf(tables, key, index);
    // With five base sections and three pairs, the second of them blank, the ids at positions 1, 3
    // and 4 are reported. Pairs beyond the base list are ignored.
    for (qsizetype i = 0; i < base.size(); ++i)
        if (!pairs || i >= pairs->size() || !isWhole(pairs->at(i)))
            missing << base.at(i).id;
    return missing;
}

LegalDocumentContent LocalizedLegal::resolve(LegalDocumentId id) { return resolve(id, Loc::language()); }

LegalDocumentContent LocalizedLegal::resolve(LegalDocumentId id, const QString &language, const LegalTables &tables)
{
    const int index = languageIndex(language);
    const QString key = name(id);
    const QList<LegalSection> base = tables.base.value(key);
    // An unknown key gives three empty strings, so indexing below still works and the title is
    // simply empty.
    const std::array<QString, 3> titles = tables.titles.value(key);

    LegalDocumentContent content;
    // Title and version line fall back to Indonesian independently of each other and of the
    // sections.
    content.title = titles[index].isEmpty() ? titles[0] : titles[index];
    content.versionLine = tables.versionLine[index].isEmpty() ? tables.versionLine[0] : tables.versionLine[index];
    content.sections.reserve(base.size());
    if (index == 0) {
        for (const LegalSection &s : base)
            content.sections << LegalSection{s.id, fillPlaceholders(s.title, language), fillPlaceholders(s.body, language)};
        return content;
    }

    // A translation that does not match the base list, section by section,
    // is shown with the Indonesian text where it falls short: a reader gets
    // the whole document, never an empty sheet.
    const QList<LegalTables::Pair> *pairs = translationOf(tables, key, index);
    const QString lang = index == 2 ? QStringLiteral("ar") : QStringLiteral("en");
    // A differing count is only logged; the loop below still uses each whole pair that has a base
    // section at its position.
    if (!pairs || pairs->size() != base.size())
        qWarning().noquote() << "[LocalizedLegal] Incomplete legal translation:" << key + QLatin1Char('/') + lang
                             << "has" << (pairs ? pairs->size() : 0) << "of" << base.size() << "sections";
    for (qsizetype i = 0; i < base.size(); ++i) {
        const LegalSection &s = base.at(i);
        // The bounds test must come before isWhole, because at() requires a valid index.
        if (pairs && i < pairs->size() && isWhole(pairs->at(i))) {
            content.sections << LegalSection{s.id, fillPlaceholders(pairs->at(i).title, lang),
                                             fillPlaceholders(pairs->at(i).body, lang)};
            continue;
        }
        // Only a pair that exists but is blank is logged here; positions past the end are already
        // covered by the count warning above.
        if (pairs && i < pairs->size())
            qWarning().noquote() << "[LocalizedLegal] Incomplete legal translation:" << key + QLatin1Char('/') + lang
                                 << "section" << s.id << "is empty";
        // The Indonesian text stands in: it is laid out as Indonesian.
        content.sections << LegalSection{s.id, fillPlaceholders(s.title, QString()), fillPlaceholders(s.body, QString())};
    }
    return content;
}

QString LocalizedLegal::displayBody(const QString &body) { return displayBody(body, Loc::language()); }

QString LocalizedLegal::displayBody(const QString &body, const QString &language)
{
    if (language != QLatin1String("ar"))
        return body;
    // The web address comes first and runs to the next whitespace, so a 2/3 inside an address
    // stays part of that one run instead of being isolated again. The pattern is static, so it is
    // built once.
    static const QRegularExpression ltrRun(
        QStringLiteral(R"(https?://[^\s]+|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}|[0-9]+/[0-9]+)"));
    QString out;
    out.reserve(body.size() + 16);
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = ltrRun.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // from marks the end of the previous match, so this copies the untouched text between two
        // runs.
        out += body.mid(from, m.capturedStart() - from);
        out += Loc::ltr(m.captured());
        from = m.capturedEnd();
    }
    // Copies what follows the last match, or the entire body when nothing matched.
    out += body.mid(from);
    return out;
}

// Keeps the row order, which matters because a translated pair finds its section by position
// alone.
QList<LegalTables::Pair> LegalTexts::pairs(std::span<const PairRow> rows)
{
    QList<LegalTables::Pair> out;
    out.reserve(qsizetype(rows.size()));
    for (const PairRow &p : rows)
        out << LegalTables::Pair{QString::fromUtf8(p.title), QString::fromUtf8(p.body)};
    return out;
}

const LegalTables &LegalTables::shipped()
{
    // The lambda runs once, on the first call, and the const result is shared from then on.
    static const LegalTables tables = [] {
        LegalTables t;
        t.base = LegalTexts::indonesian();
        t.english = LegalTexts::english();
        t.arabic = LegalTexts::arabic();
        // The keys must equal what LocalizedLegal::name returns, and each array must keep the
        // order Indonesian, English, Arabic that languageIndex counts in.
        t.titles = {
            {QStringLiteral("terms"),
             {QStringLiteral("Ketentuan Layanan"), QStringLiteral("Terms of Service"), QStringLiteral("شروط الخدمة")}},
            {QStringLiteral("privacy"),
             {QStringLiteral("Kebijakan Privasi"), QStringLiteral("Privacy Policy"), QStringLiteral("سياسة الخصوصية")}},
            {QStringLiteral("guideline"),
             {QStringLiteral("Panduan Penggunaan AI & Rujukan"), QStringLiteral("AI Use and Reference Guide"),
              QStringLiteral("دليل استخدام الذكاء الاصطناعي والمراجع")}},
            {QStringLiteral("contact"),
             {QStringLiteral("Bantuan dan Kontak"), QStringLiteral("Support and Contact"), QStringLiteral("الدعم والتواصل")}},
        };
        // Same language order as the titles; one version line serves all the documents, so it
        // changes for them together.
        t.versionLine = {QStringLiteral("Versi 1.1 · Berlaku mulai 23 Oktober 2026"),
                         QStringLiteral("Version 1.1 · Effective 23 October 2026"),
                         QStringLiteral("الإصدار 1.1 · يسري اعتبارًا من 23 أكتوبر 2026")};
        return t;
    }();
    return tables;
}
