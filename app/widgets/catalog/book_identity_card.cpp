#include "widgets/catalog/book_identity_card.h"

#include "core/arabic_catalog.h"

#include <QRegularExpression>

bool BookIdentityCard::hasAuthorDate() const
{
    static const QRegularExpression digit(QStringLiteral("[0-9٠-٩]"));
    return digit.match(author).hasMatch();
}

QList<BookIdentityCard::Fact> BookIdentityCard::shownFacts() const
{
    QList<Fact> out;
    if (deathLabel && !hasAuthorDate())
        out.append({QString(), *deathLabel});
    for (const QString &text : facts) {
        const bool pages = text.startsWith(QStringLiteral("الصفحات"));
        out.append({QString::fromLatin1(pages ? kPagesIcon : kVolumesIcon), text});
    }
    return out;
}

QString BookIdentityCard::indexText(int index)
{
    return ArabicCatalog::digits(QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')));
}

QString BookIdentityCard::accessibleLabel() const { return title + QStringLiteral(", ") + author; }
