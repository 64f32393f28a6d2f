/*
 * Builds three dashboard tiles that share one pattern: a tile keeps its state in members, and
 * rebuild makes a whole new content widget from that state and swaps it into a single-slot layout.
 * The note and figures tiles fill their state in a coroutine and then rebuild, while the guideline
 * tile chooses its section inside rebuild itself. The locale watch rebuilds all three. The note
 * and guideline tiles also rebuild when their brightness changes, and hide themselves when they
 * have nothing to show.
 */
#include "widgets/dashboard_tiles.h"

#include "core/loc.h"
#include "core/local_clock.h"
#include "core/locale_scope.h"
#include "core/text_scale.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "services/bookmark_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/adab_icons.h"
#include "widgets/zq_bento_tile.h"
#include "widgets/zq_ink_card.h"

#include <QDebug>
#include <QEvent>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Puts fresh content in place of the old one in a tile's single-slot layout.
void replaceContent(QWidget *tile, QWidget *&content, QWidget *fresh)
{
    auto *layout = static_cast<QVBoxLayout *>(tile->layout());
    if (content) {
        // content refers to the tile's own member. The old widget leaves the layout and is deleted
        // before the member takes the new one, so the member does not keep a deleted widget. A
        // null fresh widget leaves the slot empty.
        layout->removeWidget(content);
        delete content; // tiles never rebuild from inside their content
    }
    content = fresh;
    if (fresh) {
        layout->addWidget(fresh);
        // A widget added under a visible parent is not shown at once by Qt, so it is shown here.
        fresh->show();
    }
    tile->updateGeometry();
}

// A tile's colours are chosen when it is built: it is built again when it
// comes to stand in the other brightness (placed in a themed view after it
// was made, or the theme changed).
bool themeChanged(QEvent *event, const QWidget *tile, bool builtDark)
{
    // Both events can arrive without a change of brightness; the comparison with the built state
    // avoids a needless rebuild. Both callers record the new state at the start of rebuild, so
    // events raised during it do not start another.
    return (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        && AppTheme::isDarkAt(tile) != builtDark;
}

// Installs the layout that replaceContent casts to QVBoxLayout, so a tile's constructor has to
// call this before its first rebuild.
QVBoxLayout *slotLayout(QWidget *tile)
{
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QColor tileWhite(double opacity = 1.0) { return ZQColors::atOpacity(QColor(Qt::white), opacity); }

// One figure: its icon beside the value and label, or above them when narrow.
class FigureView : public QWidget {
public:
    static constexpr int kIcon = 24;
    FigureView(const QString &icon, const QString &value, const QString &label, const QString &name, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(name);
        m_icon = new ZQIconView(icon, kIcon, tileWhite(0.8), this);
        m_value = new ZQText(value, [] {
            return ScholarlyFonts::outfit({.color = tileWhite(), .fontSize = 26, .fontWeight = 600, .height = 1.2});
        }, this);
        m_value->setObjectName(name + QStringLiteral("Value"));
        m_label = new ZQText(label, [] { return ZQTypography::body(tileWhite(0.72)).withSize(14); }, this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QSizePolicy sp = sizePolicy();
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // The threshold, the gaps and the text width must match resizeEvent, or the reserved
        // height will not fit the placed children. At 240 wide the text gets 240 - 24 - 12 = 204
        // beside the icon; at 239 the icon goes on top and the text gets all 239.
        if (w >= LibraryNumbersTile::kIconBesideMinWidth) {
            const int tw = w - kIcon - 12;
            return std::max(kIcon, m_value->heightForWidth(tw) + 2 + m_label->heightForWidth(tw));
        }
        return kIcon + 8 + m_value->heightForWidth(w) + 2 + m_label->heightForWidth(w);
    }
    QSize minimumSizeHint() const override
    {
        // The height follows the width (heightForWidth).
        const int w = std::max({kIcon, m_value->minimumSizeHint().width(), m_label->minimumSizeHint().width()});
        return {w, kIcon};
    }
    QSize sizeHint() const override
    {
        // Asks for room for the icon beside the wider text, but the height still follows the
        // threshold: texts 150 wide give 186, which is under 240, so the height is that of the
        // stacked form.
        const int w = std::max(m_value->sizeHint().width(), m_label->sizeHint().width()) + kIcon + 12;
        return {w, heightForWidth(w)};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width();
        const auto place = [this](QWidget *child, QRect r) {
            // Rectangles are written for left to right and mirrored inside the widget for right to
            // left: in a width of 240, the icon at x 0 moves to x 216.
            child->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
        };
        if (w >= LibraryNumbersTile::kIconBesideMinWidth) {
            const int tw = w - kIcon - 12;
            const int vh = m_value->heightForWidth(tw);
            place(m_icon, QRect(0, 4, kIcon, kIcon));
            place(m_value, QRect(kIcon + 12, 0, tw, vh));
            place(m_label, QRect(kIcon + 12, vh + 2, tw, m_label->heightForWidth(tw)));
        } else {
            const int vh = m_value->heightForWidth(w);
            place(m_icon, QRect(0, 0, kIcon, kIcon));
            place(m_value, QRect(0, kIcon + 8, w, vh));
            place(m_label, QRect(0, kIcon + 8 + vh + 2, w, m_label->heightForWidth(w)));
        }
    }

private:
    ZQIconView *m_icon;
    ZQText *m_value;
    ZQText *m_label;
};

// Three figures: a row of equal columns split by thin dividers, or a column.
class FiguresPanel : public QWidget {
public:
    static constexpr int kGap = 24;
    static constexpr int kDividerHeight = 80;
    explicit FiguresPanel(const QList<FigureView *> &figures, QWidget *parent)
        : QWidget(parent), m_figures(figures)
    {
        // The figures were created under another parent. They move here because their geometry is
        // set in this panel's coordinates.
        for (FigureView *f : figures)
            f->setParent(this);
        // Two dividers, one for each gap between three figures.
        for (int i = 0; i < 2; ++i) {
            auto *line = new QWidget(this);
            // A plain QWidget paints its Window colour only when it fills its background.
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            pal.setColor(QPalette::Window, tileWhite(0.12));
            line->setPalette(pal);
            m_dividers << line;
        }
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    // Both the height calculation and the placement ask this, so they agree on the form. Text
    // scaled above 1.5 forces the column at any width, as a column of the row is only (360 - 48) /
    // 3 = 104 wide at the narrowest.
    bool inRow(int w) const { return w >= LibraryNumbersTile::kRowMinWidth && zq::textScale() <= 1.5; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        if (inRow(w)) {
            // Starting from the divider height keeps the row from being shorter than its dividers.
            int h = kDividerHeight;
            for (FigureView *f : m_figures)
                h = std::max(h, f->heightForWidth(column(w)));
            return h;
        }
        int h = 0;
        // Each figure adds a gap of 16 and the last gap is taken off again: three figures of 70
        // give 3 * 86 - 16 = 242.
        for (FigureView *f : m_figures)
            h += f->heightForWidth(w) + 16;
        return h - 16;
    }
    QSize minimumSizeHint() const override
    {
        int w = 0;
        // The widest single figure is enough, because the panel can always fall back to the column
        // form.
        for (FigureView *f : m_figures)
            w = std::max(w, f->minimumSizeHint().width());
        return {w, FigureView::kIcon};
    }
    // At 600 the row form has columns of (600 - 48) / 3 = 184, below the 240 needed for an icon
    // beside its text, so the figures stack theirs.
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width();
        const auto place = [this](QWidget *child, QRect r) {
            child->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
        };
        if (inRow(w)) {
            const int cw = column(w);
            const int h = height();
            for (int i = 0; i < m_figures.size(); ++i) {
                // At a width of 600 the columns start at 0, 208 and 416, and the dividers stand in
                // the middle of the gaps at 196 and 404.
                const int x = i * (cw + kGap);
                const int fh = m_figures[i]->heightForWidth(cw);
                // Centred vertically, since the figures may differ in height when a label wraps.
                place(m_figures[i], QRect(x, (h - fh) / 2, cw, fh));
                if (i < m_dividers.size()) {
                    // Shown again here because the column form hides the dividers.
                    m_dividers[i]->show();
                    place(m_dividers[i], QRect(x + cw + kGap / 2, (h - kDividerHeight) / 2, 1, kDividerHeight));
                }
            }
        } else {
            int y = 0;
            for (FigureView *f : m_figures) {
                const int fh = f->heightForWidth(w);
                place(f, QRect(0, y, w, fh));
                y += fh + 16;
            }
            for (QWidget *d : m_dividers)
                d->hide();
        }
    }

private:
    // Takes off the two gaps and shares the rest among three columns. Widths under 48 give 0
    // instead of a negative column, and the division may leave up to two pixels unused at the end.
    static int column(int w) { return std::max(0, (w - 2 * kGap) / 3); }
    QList<FigureView *> m_figures;
    QList<QWidget *> m_dividers;
};
} // namespace

// ---- latest note ----

RecentNoteTile::RecentNoteTile(std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent), m_onOpen(std::move(onOpen))
{
    slotLayout(this);
    // With the tile as context object, Qt drops the connection when the tile is destroyed.
    connect(&BookmarkService::instance(), &ChangeNotifier::changed, this, [this] { load(); });
    LocaleScope::watch(this, [this] { rebuild(); });
    // No note is known yet, so this first rebuild hides the tile until load has found one.
    rebuild();
    load();
}

QString RecentNoteTile::titleFor(const BookmarkModel &note)
{
    const QString title = note.title().trimmed();
    return title.isEmpty() ? note.fullAnswer().trimmed() : title;
}

QCoro::Task<void> RecentNoteTile::load()
{
    // Numbers this load so that a slower, older one cannot overwrite a newer result: if load 1 is
    // still waiting when load 2 starts, the member is 2 and load 1 stops after its await.
    const quint64 generation = ++m_loadGeneration;
    QPointer<RecentNoteTile> self(this);
    try {
        const QList<BookmarkModel> notes = co_await BookmarkService::instance().getBookmarks();
        // The tile may be gone after the await, so self is tested before the member is read.
        if (!self || generation != m_loadGeneration)
            co_return;
        // An empty list clears the note, which hides the tile in the rebuild below. Otherwise the
        // first note in the service's order is taken.
        m_note = notes.isEmpty() ? std::nullopt : std::optional<BookmarkModel>(notes.first());
    } catch (const std::exception &e) {
        qWarning() << "[Dashboard] Latest note not read:" << e.what();
        // The failure path leaves m_note alone and, if the tile still exists, goes on to rebuild
        // and emit loaded as a successful load does.
        if (!self)
            co_return;
    }
    rebuild();
    emit loaded();
}

void RecentNoteTile::activate()
{
    if (m_onOpen)
        m_onOpen();
}

void RecentNoteTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeChanged(event, this, m_builtDark))
        rebuild();
}

void RecentNoteTile::rebuild()
{
    m_builtDark = AppTheme::isDarkAt(this);
    if (!m_note) {
        replaceContent(this, m_content, nullptr);
        setVisible(false);
        return;
    }
    const bool dark = m_builtDark;
    const QString title = titleFor(*m_note);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new ZQIconView(QStringLiteral("sticky_note_2_outlined"), 22, ZQColors::ink(dark), inner));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new ZQText(Loc::tr(QStringLiteral("recentNote")),
                                 [dark] { return ZQTypography::caption(ZQColors::secondaryText(dark)); }, inner));
    auto *titleText = new ZQText(title, [dark] { return ZQTypography::cardTitle(ZQColors::ink(dark)); }, inner);
    titleText->setObjectName(QStringLiteral("recentNoteTitle"));
    titleText->setMaxLines(1);
    // A long first line of an answer must not make the tile taller.
    titleText->setText(QString(title).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    column->addWidget(titleText);
    row->addLayout(column, 1);
    row->addWidget(new ZQIconView(QStringLiteral("arrow_forward_rounded"), 20, ZQColors::secondaryText(dark), inner));
    ZQBentoTile::Options options;
    options.onTap = [this] { activate(); };
    // Uses the title with its line breaks, not the flattened copy shown in the tile.
    options.semanticsLabel = Loc::tr(QStringLiteral("recentNote")) + QStringLiteral(": ") + title;
    options.insets = QMargins(20, 16, 20, 16);
    replaceContent(this, m_content, new ZQBentoTile(inner, options));
    setVisible(true);
}

// ---- library in numbers ----

LibraryNumbersTile::LibraryNumbersTile(QWidget *parent)
    : QWidget(parent)
{
    slotLayout(this);
    LocaleScope::watch(this, [this] { rebuild(); });
    // Runs in the Waiting state, so the heading stands over a blank box until load ends.
    rebuild();
    load();
}

QLocale LibraryNumbersTile::locale(const QString &language)
{
    if (language == QLatin1String("ar"))
        return QLocale(QLocale::Arabic);
    if (language == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    // Any language other than Arabic and English gets the Indonesian format.
    return QLocale(QLocale::Indonesian, QLocale::Indonesia);
}

LibraryNumbersTile::Figures LibraryNumbersTile::figures(const AiLibraryMetadataMap &map, const QString &language)
{
    qint64 books = 0;
    qint64 pages = 0;
    for (const auto &[key, entry] : map.entries()) {
        books += entry.totalBooks;
        pages += entry.totalPages;
    }
    const QLocale loc = locale(language);
    Figures f;
    f.libraries = loc.toString(qlonglong(map.size()));
    // Integer division drops the last two digits: 12,345 becomes 12,300, and a sum under 100
    // becomes 0.
    f.entries = Loc::atLeast(loc.toString(qlonglong(books / 100 * 100)));
    // Millions rounded down to one decimal, in the shortest form.
    const double millions = double(pages / 100000) / 10.0;
    // The page sum is cut to whole hundred thousands before it becomes a decimal, so formatting
    // cannot round it up: 7,990,000 gives 79 and then 7.9, and 10,049,999 gives 100 and then "10".
    f.pages = Loc::atLeast(loc.toString(millions, 'f', QLocale::FloatingPointShortest),
                           Loc::tr(QStringLiteral("unitMillion")));
    return f;
}

QCoro::Task<void> LibraryNumbersTile::load()
{
    QPointer<LibraryNumbersTile> self(this);
    // Starts as Failed, so an exception needs no assignment of its own; only a completed read
    // changes it.
    State state = State::Failed;
    AiLibraryMetadataMap map;
    try {
        map = co_await ZarqelinCatalogRepository::instance().loadAllMetadata();
        state = map.isEmpty() ? State::Empty : State::Shown;
    } catch (const std::exception &e) {
        qWarning() << "[Dashboard] Library figures not loaded:" << e.what();
    }
    // Up to here only locals are used, because the tile may have been destroyed during the await.
    if (!self)
        co_return;
    // After a failure the local map is still empty, so earlier figures are dropped, unlike the
    // note tile, which keeps its note.
    m_map = map;
    m_state = state;
    rebuild();
    emit loaded();
}

void LibraryNumbersTile::rebuild()
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new ZQText(Loc::tr(QStringLiteral("libraryInNumbers")),
                                 [] { return ZQTypography::captionMedium(tileWhite(0.72)); }, inner));
    if (m_state == State::Failed) {
        auto *failure = new ZQText(Loc::tr(QStringLiteral("catalogFailure")),
                                   [] { return ZQTypography::body(tileWhite()); }, inner);
        failure->setObjectName(QStringLiteral("libraryFailure"));
        column->addWidget(failure);
    } else if (m_state != State::Shown) {
        // Waiting and Empty look the same: a blank box of fixed height under the heading.
        auto *box = new QWidget(inner);
        box->setFixedHeight(44);
        column->addWidget(box);
    } else {
        // Formatted from the stored map on every rebuild, so a language change needs no new load.
        const Figures f = figures(m_map, Loc::language());
        QList<FigureView *> views{
            new FigureView(QStringLiteral("local_library_outlined"), f.libraries,
                           Loc::tr(QStringLiteral("loginStatLibraries")), QStringLiteral("libraries"), inner),
            new FigureView(QStringLiteral("menu_book_outlined"), f.entries, Loc::tr(QStringLiteral("loginStatEntries")),
                           QStringLiteral("entries"), inner),
            new FigureView(QStringLiteral("description_outlined"), f.pages, Loc::tr(QStringLiteral("loginStatPages")),
                           QStringLiteral("pages"), inner)};
        column->addWidget(new FiguresPanel(views, inner));
    }
    replaceContent(this, m_content, new ZQInkCard(inner, ZQInkCard::Options{}));
}

// ---- guideline of the day ----

AdabOfDayTile::AdabOfDayTile(SectionSource sections, QWidget *parent)
    : QWidget(parent), m_sections(std::move(sections))
{
    slotLayout(this);
    LocaleScope::watch(this, [this] { rebuild(); });
    rebuild();
}

qint64 AdabOfDayTile::dayOfYear(const QDateTime &now)
{
    // Midnight is taken in the time zone of now, so the caller's zone decides where the year
    // starts.
    const QDateTime start(QDate(now.date().year(), 1, 1), QTime(0, 0), now.timeZone());
    const qint64 ms = start.msecsTo(now);
    // Only full spans of 86,400,000 ms count: 1 January at 15:00 gives 0 and 2 January at 00:00
    // gives 1. A negative span becomes 0, which keeps the index in choose from going negative.
    return ms < 0 ? 0 : ms / 86400000;
}

QString AdabOfDayTile::readGuideText()
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return QStringLiteral("قراءة الدليل");
    return lang == QLatin1String("en") ? QStringLiteral("Read guide") : QStringLiteral("Baca panduan");
}

std::optional<AdabOfDayTile::Choice> AdabOfDayTile::choose(const QList<LegalLinks::Section> &sections,
                                                           const QDateTime &now)
{
    QList<std::pair<LegalLinks::Section, QString>> kept;
    // Sections without an icon are dropped before counting, so index and count refer to the kept
    // ones and not to places in the source list.
    for (const LegalLinks::Section &s : sections) {
        if (const std::optional<QString> icon = AdabIcons::forSection(s.id))
            kept.append({s, *icon});
    }
    // Also protects the remainder below from a division by zero.
    if (kept.isEmpty())
        return std::nullopt;
    Choice c;
    c.count = int(kept.size());
    // Walks through the kept sections day by day and wraps around: day 40 with 12 sections gives
    // 40 % 12 = 4, the fifth one, shown as 5/12.
    c.index = int(dayOfYear(now) % c.count);
    c.section = kept[c.index].first;
    c.icon = kept[c.index].second;
    const QString sep = QStringLiteral(" · ");
    // Keeps only what follows the last separator: "A · B · C" becomes "C", and a title without a
    // separator stays whole.
    const int at = c.section.title.lastIndexOf(sep);
    c.displayTitle = at < 0 ? c.section.title : c.section.title.mid(at + sep.size());
    // The text before the first blank line, or the whole body when there is none.
    c.teaser = c.section.body.section(QStringLiteral("\n\n"), 0, 0);
    return c;
}

void AdabOfDayTile::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeChanged(event, this, m_builtDark))
        rebuild();
}

void AdabOfDayTile::rebuild()
{
    m_builtDark = AppTheme::isDarkAt(this);
    // The clock is read on each rebuild, so the section moves on with the first rebuild of a new
    // day. An empty source function counts as no sections and hides the tile.
    m_choice = choose(m_sections ? m_sections() : QList<LegalLinks::Section>(), zq::localNow());
    if (!m_choice) {
        replaceContent(this, m_content, nullptr);
        setVisible(false);
        return;
    }
    const bool dark = m_builtDark;
    // Refers into m_choice, which the next rebuild replaces, so the callbacks below must not
    // capture it.
    const Choice &c = *m_choice;
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ZQIconView(c.icon, 20, ZQColors::ink(dark), inner));
    auto *label = new ZQText(Loc::tr(QStringLiteral("aiEtiquetteLabel")) + QStringLiteral(" · ")
                                 + Loc::ltr(QStringLiteral("%1/%2").arg(c.index + 1).arg(c.count)),
                             [dark] { return ZQTypography::captionMedium(ZQColors::secondaryText(dark)); }, inner);
    label->setObjectName(QStringLiteral("adabPosition"));
    header->addWidget(label, 1);
    header->addWidget(new ZQIconView(QStringLiteral("arrow_forward_rounded"), 20, ZQColors::secondaryText(dark), inner));
    column->addLayout(header);
    auto *title = new ZQText(c.displayTitle, [dark] { return ZQTypography::cardTitle(ZQColors::ink(dark)); }, inner);
    title->setObjectName(QStringLiteral("adabTitle"));
    column->addWidget(title);
    auto *teaser = new ZQText(c.teaser, [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, inner);
    teaser->setMaxLines(2);
    column->addWidget(teaser);
    column->addWidget(new ZQText(readGuideText(), [dark] { return ZQTypography::captionMedium(ZQColors::ink(dark)); },
                                 inner));
    ZQBentoTile::Options options;
    // Opens the guideline as a document; the chosen section is not passed along.
    options.onTap = [this] { LegalLinks::open(this, LegalLinks::Document::guideline); };
    options.semanticsLabel = Loc::tr(QStringLiteral("aiEtiquetteLabel")) + QStringLiteral(": ") + c.displayTitle;
    replaceContent(this, m_content, new ZQBentoTile(inner, options));
    setVisible(true);
}
