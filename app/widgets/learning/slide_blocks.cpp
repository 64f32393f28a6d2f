#include "widgets/learning/slide_blocks.h"

namespace learning {

namespace {
bool blockHas(const Json &block, std::string_view key)
{
    const Json &value = member(block, key);
    return !value.is_null();
}
} // namespace

BlockKind blockKind(const Json &block)
{
    if (blockHas(block, "p"))
        return BlockKind::Paragraph;
    if (blockHas(block, "lines"))
        return BlockKind::Lines;
    if (blockHas(block, "ul") || blockHas(block, "ol"))
        return BlockKind::List;
    if (blockHas(block, "ar"))
        return BlockKind::Arabic;
    if (blockHas(block, "cap"))
        return BlockKind::Caption;
    if (blockHas(block, "table"))
        return BlockKind::Table;
    if (blockHas(block, "trio"))
        return BlockKind::Trio;
    return BlockKind::None;
}

bool listIsNumbered(const Json &block) { return blockHas(block, "ol"); }

QStringList listItems(const Json &block) { return texts(member(block, listIsNumbered(block) ? "ol" : "ul")); }

std::optional<QString> headingOf(const QString &paragraph, int position)
{
    static const QString marker = QStringLiteral("**");
    if (position != 0 || paragraph.size() < 4 || !paragraph.startsWith(marker) || !paragraph.endsWith(marker))
        return std::nullopt;
    const QString inner = paragraph.mid(2, paragraph.size() - 4);
    if (inner.contains(marker))
        return std::nullopt;
    return inner;
}

QString listMarker(int n, bool arabic) { return arabic ? QString::number(n) : QString::number(n) + QLatin1Char('.'); }

QList<QStringList> tableRows(const Json &table)
{
    const int columns = int(texts(member(table, "head")).size());
    QList<QStringList> rows;
    const Json &source = member(table, "rows");
    if (!source.is_array())
        return rows;
    for (const Json &row : source) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << text(element(row, size_t(c)));
        rows << cells;
    }
    return rows;
}

QString twoDigitNumber(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace learning
