/*
 * Builds the sheet for one legal document in two stages. The constructor lays out the frame once:
 * grabber, titles, close controls, divider and scroll area. rebuild() then fills in what depends
 * on language or brightness, and runs again when either changes, resolving the document afresh and
 * swapping in a new section list at the old scroll position. The sheet paints its own rounded fill
 * and border, so open() shows it in an AdaptiveSheet with a transparent background.
 */
#include "widgets/legal_document_sheet.h"

#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_card.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "widgets/adab_icons.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/sheet_grabber.h"
#include "widgets/zq_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kBottomCorner = AdaptiveSheetGeometry::kCorner;
// Bullet and space together mark a list item. Both characters are cut off again with mid(), so a
// line with a bullet but no space after it stays plain text.
const QString kBullet = QStringLiteral("\u2022 ");

bool darkAt(const QWidget *w) { return AppTheme::isDarkAt(w); }

// The style comes as a function, so the brightness is looked up whenever it is called, not fixed
// when the label is made.
ZQText *text(const QString &value, std::function<ZQTextStyle()> style, QWidget *parent)
{
    auto *t = new ZQText(value, std::move(style), parent);
    t->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return t;
}

ZQTextStyle bodyStyle(const QWidget *w)
{
    return ScholarlyFonts::outfit({.color = ZQColors::secondaryText(darkAt(w)), .fontSize = 14, .height = 1.65});
}

// A body as shown: one block per paragraph, list items with the text hanging
// beside the bullet. The screen reader gets the plain body.
QWidget *bodyView(const QString &body, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setAccessibleName(body);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString shown = LocalizedLegal::displayBody(body);
    // The labels are children of view, so the captured pointer is valid for as long as they can
    // ask for their style.
    auto style = [view] { return bodyStyle(view); };
    // Paragraphs are split at blank lines. Four newlines in a row would give an empty part, which
    // is skipped so that it adds no extra gap.
    for (const QString &paragraph : shown.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
        // Lines of one paragraph (a list's items) sit closer than paragraphs.
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        QStringList plain;
        // Neighbouring plain lines are gathered into a single label. Running this before a bullet
        // row keeps the source order: "Intro", "• One", "• Two" becomes one label followed by two
        // rows. With nothing gathered it adds nothing.
        auto flush = [&] {
            if (!plain.isEmpty())
                block->addWidget(text(plain.join(QLatin1Char('\n')), style, view));
            plain.clear();
        };
        for (const QString &line : paragraph.split(QLatin1Char('\n'))) {
            if (!line.startsWith(kBullet)) {
                plain << line;
                continue;
            }
            flush();
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            auto *bullet = text(QStringLiteral("\u2022"), style, view);
            // Without wrapping and with a fixed width, the bullet keeps its own narrow column. The
            // text beside it takes the rest, so its wrapped lines align with its first line.
            bullet->setWrap(false);
            bullet->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(text(line.mid(kBullet.size()), style, view), 1);
            block->addLayout(row);
        }
        // Plain lines after the last bullet, or a paragraph with no bullets, are still waiting
        // here and would be lost without this call.
        flush();
        column->addLayout(block);
    }
    return view;
}

ZQText *sectionTitle(const QString &title, QWidget *parent)
{
    return text(title, [parent] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(darkAt(parent)), .fontSize = 16, .fontWeight = 600});
    }, parent);
}

// A conduct section: a tinted card with its icon beside the title.
QWidget *cardSection(const LegalSection &section, const QString &icon, bool dark, QWidget *parent)
{
    auto *card = new ZQCard(parent);
    // The card's colours are computed once from dark, unlike the labels' style functions. A change
    // of brightness therefore needs new cards, which changeEvent() brings about through rebuild().
    card->setFill(ZQColors::atOpacity(ZQColors::surfaceSubtle(dark), dark ? 0.55 : 0.7));
    card->setBorder(ZQColors::borderSubtle(dark));
    card->setCorners(ZQCorners::all(20));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *box = new ZQCard(card);
    box->setFill(ZQColors::raised(dark));
    box->setBorder(ZQColors::borderSubtle(dark));
    box->setCorners(ZQCorners::all(10));
    box->setFixedSize(36, 36);
    box->setAccessibleName(QString());
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new ZQIconView(icon, 20, ZQColors::ink(dark), box);
    glyph->setAccessibleName(QString());
    boxLayout->addWidget(glyph, 0, Qt::AlignCenter);
    head->addWidget(box, 0, Qt::AlignTop);
    head->addWidget(sectionTitle(section.title, card), 1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addWidget(bodyView(section.body, card));
    return card;
}

QWidget *plainSection(const LegalSection &section, QWidget *parent)
{
    auto *block = new QWidget(parent);
    auto *column = new QVBoxLayout(block);
    // These margins add to the list's spacing: two plain sections in a row stand 8 + 12 + 8 = 28
    // pixels apart, while two cards stand 12 apart.
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->addWidget(sectionTitle(section.title, block));
    column->addWidget(bodyView(section.body, block));
    return block;
}
} // namespace

LegalDocumentSheet::LegalDocumentSheet(LegalDocumentId id, QWidget *parent) : QWidget(parent), m_id(id)
{
    setObjectName(QStringLiteral("LegalDocumentSheet"));
    // paintEvent() fills just the rounded shape. With the system background on, Qt would also
    // paint the corners outside it.
    setAttribute(Qt::WA_NoSystemBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kSideMargin, 0, kSideMargin, 20);
    column->setSpacing(0);
    column->addWidget(new SheetGrabber(this), 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    // Both labels start empty; rebuild() sets their text.
    m_title = text(QString(), [this] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(darkAt(this)), .fontSize = 22, .fontWeight = 600,
                                       .height = 1.3});
    }, this);
    m_version = text(QString(), [this] {
        return ScholarlyFonts::outfit({.color = ZQColors::tertiaryText(darkAt(this)), .fontSize = 12});
    }, this);
    titles->addWidget(m_title);
    titles->addWidget(m_version);
    header->addLayout(titles, 1);
    m_closeIcon = new ZQIconButton(QStringLiteral("close_rounded"), Loc::tr(QStringLiteral("close")), 22, this);
    m_closeIcon->setObjectName(QStringLiteral("legal-close-icon"));
    connect(m_closeIcon, &QPushButton::clicked, this, &LegalDocumentSheet::closeSheet);
    header->addWidget(m_closeIcon, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(12);

    auto *divider = new QWidget(this);
    // rebuild() finds the divider by this name to recolour it, so the two strings must match.
    divider->setObjectName(QStringLiteral("legal-divider"));
    divider->setFixedHeight(1);
    // The line is visible through its palette's Window colour, which Qt paints for a child widget
    // when auto-fill is on.
    divider->setAutoFillBackground(true);
    column->addWidget(divider);

    m_scroll = zqVerticalScrollArea(this, 0);
    m_scroll->setObjectName(QStringLiteral("legal-sections"));
    // Nothing in the text takes the focus: the keys scroll the sections once
    // Tab has reached them.
    zqKeyboardScrolling(m_scroll, 8, 12);
    column->addWidget(m_scroll, 1);
    column->addSpacing(12);

    m_closeButton = new ZQButton(ZQButton::Variant::Outlined, QString(), QString(), this);
    m_closeButton->setObjectName(QStringLiteral("legal-close"));
    m_closeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_closeButton->setStyleFn([](bool dark) {
        ZQButtonStyle s = AppTheme::forBrightness(dark).outlinedButton;
        s.minHeight = kCloseHeight;
        s.paddingV = 0;
        return s;
    });
    connect(m_closeButton, &QPushButton::clicked, this, &LegalDocumentSheet::closeSheet);
    column->addWidget(m_closeButton);

    // This comes after the widgets are made because rebuild() uses the labels, both close buttons,
    // the divider and the scroll area without null checks.
    rebuild();
    Loc::watch(this, [this] { rebuild(); });
}

// Refreshes the texts, the layout direction and the divider colour, then builds a complete new
// section list instead of updating the old one. Pointers to earlier section widgets are invalid
// afterwards.
void LegalDocumentSheet::rebuild()
{
    const bool arabic = Loc::isArabic();
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    m_content = LocalizedLegal::resolve(m_id);
    m_title->setText(m_content.title);
    m_version->setText(m_content.versionLine);
    const QString close = Loc::tr(QStringLiteral("close"));
    m_closeIcon->setToolTip(close);
    m_closeIcon->setAccessibleName(close);
    m_closeButton->setText(close);
    if (QWidget *divider = findChild<QWidget *>(QStringLiteral("legal-divider"))) {
        QPalette pal = divider->palette();
        pal.setColor(QPalette::Window, ZQColors::borderSubtle(darkAt(this)));
        divider->setPalette(pal);
    }

    const bool dark = darkAt(this);
    // Remembers the brightness the cards are built with, for changeEvent() to compare against.
    m_builtDark = dark;
    // The list has no parent yet; setWidget() below hands it to the scroll area, which then owns
    // it.
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    // Room at the end for the scroll bar.
    column->setContentsMargins(Loc::isArabic() ? QMargins(14, 16, 0, 16) : QMargins(0, 16, 14, 16));
    column->setSpacing(kSectionGap);
    for (const LegalSection &section : m_content.sections) {
        // A section id with an icon gets the tinted card; the others get the plain layout.
        const std::optional<QString> icon = AdabIcons::forSection(section.id);
        QWidget *w = icon ? cardSection(section, *icon, dark, list) : plainSection(section, list);
        w->setObjectName(section.id);
        // This mark is how sectionWidgets() recognises a section among the list's children.
        w->setProperty("legalSection", true);
        column->addWidget(w);
    }
    // Takes up spare height, so the sections of a short document stay together at the top.
    column->addStretch(1);
    // The position must be read before setWidget(), which deletes the old list. On the first build
    // there is no list and the position is 0.
    const int scrolled = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
    m_scroll->setWidget(list);
    // This must follow setWidget(), because QScrollArea turns auto-fill on for the widget it is
    // given.
    list->setAutoFillBackground(false); // the sheet paints the fill
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QList<QWidget *> LegalDocumentSheet::sectionWidgets() const
{
    // The list's children also include its layout, which the cast filters out. The order matches
    // the document because rebuild() creates the widgets in section order.
    QList<QWidget *> out;
    if (QWidget *list = m_scroll->widget())
        for (QObject *child : list->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && w->property("legalSection").toBool())
                out << w;
    return out;
}

// Takes the full screen width and a share of its height, rounded down: a screen 1050 pixels high
// gives 892 from 892.5.
QSize LegalDocumentSheet::sizeHint() const
{
    const QSize screen = AdaptiveSheet::screenSizeOf(this);
    return QSize(screen.width(), int(screen.height() * kHeightShare));
}

QSize LegalDocumentSheet::minimumSizeHint() const
{
    // The header and the close button always fit; the sections scroll.
    return QSize(QWidget::minimumSizeHint().width(), 0);
}

void LegalDocumentSheet::paintEvent(QPaintEvent *)
{
    const bool dark = darkAt(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel pen is centred on the path, so half a pixel of inset keeps the border inside
    // the widget: at width 400 the path runs from 0.5 to 399.5 and the stroke covers 0 to 400.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ZQCorners{kTopCorner, kTopCorner, double(kBottomCorner), double(kBottomCorner)}.path(box);
    p.fillPath(shape, ZQColors::raised(dark));
    p.setPen(QPen(ZQColors::border(dark), 1));
    p.drawPath(shape);
}

// Palette events that come before the scroll area exists, or that leave the brightness as it was,
// cause no rebuild. Recolouring the divider in rebuild() does not change this widget's own
// palette, so it does not lead back here.
void LegalDocumentSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The cards carry the brightness they were built for.
    if (event->type() == QEvent::PaletteChange && m_scroll && darkAt(this) != m_builtDark)
        rebuild();
}

// Does nothing when the widget is not inside an AdaptiveSheet.
void LegalDocumentSheet::closeSheet()
{
    if (AdaptiveSheet *sheet = AdaptiveSheet::of(this))
        sheet->close();
}

QCoro::Task<void> LegalDocumentSheet::open(QWidget *context, LegalDocumentId id)
{
    AdaptiveSheetOptions options;
    options.backgroundColor = QColor(Qt::transparent);
    options.isScrollControlled = true;
    // The id is captured by value, so the builder does not depend on this function's parameters.
    AdaptiveSheetBuilder builder = [id](AdaptiveSheet *sheet) { return new LegalDocumentSheet(id, sheet); };
    co_await showAdaptiveSheetValue(context, std::move(builder), options);
}

// These four are plain functions, not coroutines: they pass on the task that open() returns.
QCoro::Task<void> LegalDocumentSheet::showTermsOfService(QWidget *context) { return open(context, LegalDocumentId::terms); }
QCoro::Task<void> LegalDocumentSheet::showPrivacyPolicy(QWidget *context) { return open(context, LegalDocumentId::privacy); }
QCoro::Task<void> LegalDocumentSheet::showAiGuideline(QWidget *context) { return open(context, LegalDocumentId::guideline); }
QCoro::Task<void> LegalDocumentSheet::showContactSupport(QWidget *context) { return open(context, LegalDocumentId::contact); }
