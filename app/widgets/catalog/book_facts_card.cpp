#include "widgets/catalog/book_facts_card.h"

#include "core/arabic_catalog.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_card.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/catalog/library_book_texts.h"
#include "widgets/zq_reveal.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// A 1 px line in the divider colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool dark = CatalogStyle::dark(this);
        // The faint line shows on the light card; the dark card needs the stronger one.
        p.fillRect(rect(), dark ? ZQColors::border(dark) : ZQColors::borderSubtle(dark));
    }
};
} // namespace

BookFactRow::BookFactRow(BookFact fact, QWidget *parent) : QWidget(parent), m_fact(std::move(fact))
{
    m_fact.value = m_fact.value.trimmed();
    m_icon = new ZQIconView(m_fact.icon, 16, std::nullopt, this);
    m_label = new ZQText(m_fact.label, [this] { return ArabicCatalog::ui(CatalogStyle::secondary(this), 14); }, this);
    m_label->setMaxLines(1);
    const bool notStated = m_fact.value == QString::fromUtf16(LibraryBookTexts::kNotStated);
    m_value = new ZQText(m_fact.value, [this, notStated] {
        if (notStated)
            return ArabicCatalog::ui(CatalogStyle::secondary(this), 14);
        return ScholarlyFonts::scheherazadeNew({.color = CatalogStyle::ink(this), .fontSize = 18, .height = 1.7});
    }, this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int BookFactRow::arrange(int width, bool apply) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const auto place = [&](QWidget *w, int x, int y, int wdt, int h) {
        if (apply)
            w->setGeometry(rtl ? width - x - wdt : x, y, wdt, h);
    };
    const int icon = 16;
    const int labelHeight = m_label->heightForWidth(std::max(0, kLabelColumn - icon - kIconGap));
    const int iconTop = std::max(0, (int(m_label->lineHeight()) - icon) / 2);
    if (width >= kWideFrom) {
        const int labelWidth = kLabelColumn - icon - kIconGap;
        const int valueX = kLabelColumn + kColumnGap;
        const int valueWidth = std::max(0, width - valueX);
        const int valueHeight = m_value->heightForWidth(valueWidth);
        // The label sits on the value's first line.
        const int labelTop = std::max(0, (int(m_value->lineHeight()) - int(m_label->lineHeight())) / 2);
        place(m_icon, 0, labelTop + iconTop, icon, icon);
        place(m_label, icon + kIconGap, labelTop, labelWidth, labelHeight);
        place(m_value, valueX, 0, valueWidth, valueHeight);
        return std::max(labelTop + labelHeight, valueHeight);
    }
    const int labelWidth = std::max(0, width - icon - kIconGap);
    const int labelH = m_label->heightForWidth(labelWidth);
    place(m_icon, 0, iconTop, icon, icon);
    place(m_label, icon + kIconGap, 0, labelWidth, labelH);
    const int valueHeight = m_value->heightForWidth(width);
    place(m_value, 0, labelH + kStackGap, width, valueHeight);
    return labelH + kStackGap + valueHeight;
}

int BookFactRow::heightForWidth(int width) const { return arrange(width, false); }

QSize BookFactRow::sizeHint() const
{
    const int width = kWideFrom;
    return QSize(width, heightForWidth(width));
}

QSize BookFactRow::minimumSizeHint() const
{
    // Layouts that know the width ask heightForWidth; this is the least height.
    const int width = std::max(m_value->minimumSizeHint().width(), 16 + kIconGap + m_label->minimumSizeHint().width());
    return QSize(width, heightForWidth(sizeHint().width()));
}

void BookFactRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

BookFactsCard::BookFactsCard(const QString &title, QList<BookFact> facts, bool reveal, QWidget *parent)
    : QWidget(parent), m_facts(std::move(facts))
{
    setObjectName(QStringLiteral("BookFactsCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new ZQCard(this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(12);
    auto *heading = new ZQText(title, [card] { return ArabicCatalog::ui(CatalogStyle::secondary(card), 14, 700); }, card);
    column->addWidget(heading);
    for (int i = 0; i < m_facts.size(); ++i) {
        if (i > 0)
            column->addWidget(new Divider(card));
        auto *row = new BookFactRow(m_facts.at(i), card);
        if (reveal)
            column->addWidget(new ZQReveal(i, std::nullopt, row, card));
        else
            column->addWidget(row);
    }
    setVisible(!m_facts.isEmpty());
}

QList<BookFactRow *> BookFactsCard::rows() const { return findChildren<BookFactRow *>(); }
