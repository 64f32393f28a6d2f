/*
 * Builds one tile for each count in the constructor, stacking icon, value and label, and gives the
 * tiles equal shares of the row. The list is fixed from then on, so other counts need a new strip.
 */
#include "widgets/catalog/book_stat_strip.h"

#include "core/arabic_catalog.h"
#include "core/design/zq_card.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "widgets/catalog/catalog_style.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

BookStatStrip::BookStatStrip(QList<BookStat> stats, QWidget *parent) : QWidget(parent), m_stats(std::move(stats))
{
    setObjectName(QStringLiteral("BookStatStrip"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    // The member is read here, because the parameter was already moved from in the initialiser
    // list.
    for (const BookStat &stat : m_stats) {
        auto *tile = new ZQCard(this);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(16, 16, 16, 14);
        column->setSpacing(6);
        auto *icon = new ZQIconView(stat.icon, 20, std::nullopt, tile);
        column->addWidget(icon, 0, Qt::AlignLeading);
        // The style is a function of the tile, so the ink colour is looked up each time the style
        // is asked for.
        auto *value = new ZQText(stat.value, [tile] { return ArabicCatalog::ui(CatalogStyle::ink(tile), 20, 700); }, tile);
        value->setMaxLines(1);
        column->addWidget(value);
        auto *label = new ZQText(stat.label, [tile] { return ArabicCatalog::ui(CatalogStyle::secondary(tile), 12); }, tile);
        label->setMaxLines(1);
        column->addWidget(label);
        row->addWidget(tile, 1);
    }
    setVisible(!m_stats.isEmpty());
}
