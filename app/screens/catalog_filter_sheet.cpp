/*
 * Builds its chips once, from what the catalogue screen offers at that moment, and afterwards
 * changes only their selected state. A chip tap goes to the screen's toggle method; when the
 * screen emits changed, sync() marks the chips from the screen's current selection, so the screen
 * holds the filter state and the sheet only mirrors it. Each group keeps a chip list and a value
 * list in the same order, which sync() walks by index.
 */
#include "screens/catalog_filter_sheet.h"

#include "core/arabic_catalog.h"
#include "core/design/zq_button.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "screens/book_catalog_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/catalog/catalog_style.h"
#include "widgets/zq_chip.h"

#include <QScrollArea>
#include <QVBoxLayout>

CatalogFilterSheet::CatalogFilterSheet(BookCatalogScreen *screen, AdaptiveSheet *sheet)
    : QWidget(sheet), m_screen(screen)
{
    setObjectName(QStringLiteral("CatalogFilterSheet"));
    // Child widgets without a direction of their own inherit this one, whatever direction the
    // application runs in.
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = zqVerticalScrollArea(this);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the chips, and the sheet follows
    outer->addWidget(m_scroll);
    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);

    auto *title = new ZQText(Loc::trAr(QStringLiteral("ui_ac03e7c93b")),
                             [this] { return ArabicCatalog::ui(CatalogStyle::ink(this), 18, 700); }, m_column);
    column->addWidget(title);

    const auto heading = [this, column](const QString &key) {
        column->addSpacing(4);
        column->addWidget(new ZQText(Loc::trAr(key), [this] { return ArabicCatalog::ui(CatalogStyle::secondary(this), 14, 700); },
                                     m_column));
    };
    // Appends one chip per value, in the order of the values; sync() pairs chip i with value i, so
    // neither list may be sorted or filtered on its own later.
    const auto group = [this, column](const QStringList &values, const std::function<QString(const QString &)> &label,
                                      const std::function<void(const QString &)> &toggle, QList<ZQChip *> &chips) {
        auto *holder = new QWidget(m_column);
        auto *flow = new ZQFlowLayout(holder, 8, 8);
        for (const QString &value : values) {
            auto *chip = new ZQChip(label(value), false, [this, toggle, value] {
                // The toggle functions passed in use m_screen without a check and rely on this
                // one. The pointer turns null when the screen is destroyed.
                if (m_screen)
                    toggle(value);
            }, holder);
            flow->addWidget(chip);
            chips << chip;
        }
        column->addWidget(holder);
    };

    if (screen->sections().size() >= 2) {
        heading(QStringLiteral("ui_8b71077ed7"));
        // The list is stored rather than asked for again in sync(), so the values still fit the
        // chips if the screen's sections change.
        m_sectionValues = screen->sections();
        // The label function runs only inside this call and can use the plain screen pointer. The
        // toggle function lives as long as its chip and goes through m_screen.
        group(m_sectionValues, [screen](const QString &s) { return screen->sectionLabel(s); },
              [this](const QString &s) { m_screen->toggleSection(s); }, m_sectionChips);
    }
    heading(QStringLiteral("ui_f37a89cbd1"));
    // Both conditions are needed for eras. The choice is made once and decides the values as well
    // as the toggle method, so a chip never sends an era to the death-period filter.
    m_eras = screen->isSyafiiCatalog() && screen->hasEraLabels();
    m_periodValues = m_eras ? BookCatalogScreen::eraOptions() : BookCatalogScreen::deathPeriodOptions();
    if (m_eras)
        group(m_periodValues, &Loc::textAr, [this](const QString &e) { m_screen->toggleEra(e); }, m_periodChips);
    else
        group(m_periodValues, &Loc::textAr, [this](const QString &p) { m_screen->toggleDeathPeriod(p); }, m_periodChips);
    if (screen->hasTypeLabels()) {
        heading(QStringLiteral("ui_47b35543e3"));
        m_typeValues = BookCatalogScreen::textTypeOptions();
        group(m_typeValues, &Loc::textAr, [this](const QString &t) { m_screen->toggleTextType(t); }, m_typeChips);
    }

    column->addSpacing(4);
    auto *clear = new ZQButton(ZQButton::Variant::Text, Loc::trAr(QStringLiteral("ui_a74cf8b9bd")), QString(), m_column);
    clear->setStyleFn(CatalogStyle::button(ZQButton::Variant::Text));
    // The click comes long after construction, so the sheet is held by a guarded pointer. The
    // filters are cleared before the sheet closes.
    QPointer<AdaptiveSheet> owner(sheet);
    connect(clear, &QAbstractButton::clicked, this, [this, owner] {
        if (m_screen)
            m_screen->clearFilters();
        if (owner)
            owner->close();
    });
    column->addWidget(clear, 0, Qt::AlignLeading);
    m_clearAll = clear;
    m_scroll->setWidget(m_column);
    // setWidget turns filling on, which would cover the sheet's card colour with the page colour.
    m_column->setAutoFillBackground(false);

    connect(screen, &BookCatalogScreen::changed, this, &CatalogFilterSheet::sync);
    // The chips were created unselected; this first call shows the filters already in force when
    // the sheet opens.
    sync();
}

void CatalogFilterSheet::sync()
{
    if (!m_screen)
        return;
    // Comparing a string with an empty optional gives false, so without a choice no chip is
    // selected. A chip is selected when its value equals either choice: with no death period and
    // the second era chosen, only chip 1 lights up.
    const auto mark = [](const QList<ZQChip *> &chips, const QStringList &values, const std::optional<QString> &chosen,
                         const std::optional<QString> &also = std::nullopt) {
        for (int i = 0; i < chips.size(); ++i)
            chips.at(i)->setSelected(values.at(i) == chosen || values.at(i) == also);
    };
    mark(m_sectionChips, m_sectionValues, m_screen->selectedSection());
    // The group holds either eras or death periods, so both choices can be passed without asking
    // which kind is shown.
    mark(m_periodChips, m_periodValues, m_screen->selectedDeathPeriod(), m_screen->selectedEra());
    mark(m_typeChips, m_typeValues, m_screen->selectedTextType());
}

// The column's layout is measured, not the scroll area, so the result is the full height of the
// content with its margins, including the extra rows that chips need when they wrap at a smaller
// width.
int CatalogFilterSheet::heightForWidth(int width) const { return m_column->layout()->totalHeightForWidth(width); }

QSize CatalogFilterSheet::sizeHint() const
{
    const int width = 480;
    return QSize(width, heightForWidth(width));
}
