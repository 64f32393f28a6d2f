/*
 * Builds one slide of the learning deck from its JSON and lays it out either stacked, with the
 * scene above the text in one scroll area, or side by side, with only the text scrolling. The
 * constructor resolves the slide for the current language, makes the scene if there is one, builds
 * the text once, then arranges it. Later resizes move those same widgets between layouts instead
 * of rebuilding them. Styles that depend on the layout are kept as closures in m_restyle, which
 * read m_side and are run again when it changes. Text parts pass through reveal(), whose call
 * order numbers them.
 */
#include "widgets/learning/vavezedaze_slide_view.h"

#include "core/design/zq_button.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/onboarding_copy.h"
#include "widgets/learning/learning_palette.h"
#include "widgets/learning/rich_text_view.h"
#include "widgets/learning/scene_player_view.h"
#include "widgets/learning/slide_deck_data.h"
#include "widgets/learning/slide_blocks.h"
#include "widgets/learning/slide_table.h"
#include "core/motion/motion_clock.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/slide_reveal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using learning::Json;

namespace {

ZQTextStyle slideBodyStyle(bool dark) { return ZQTypography::body(learning::ink(dark)).withSize(18).withHeight(1.65); }

ZQTextStyle slideArabicStyle(bool dark)
{
    return ZQTypography::arabicReading(learning::ink(dark)).withSize(22).withHeight(1.9);
}

ZQTextStyle slideDisplayStyle(bool dark, bool arabic)
{
    return arabic ? ZQTypography::arabicDisplay(learning::ink(dark)) : ZQTypography::editorialHero(learning::ink(dark));
}

// An Arabic quotation: right to left in every language, with a rule on its
// end side (the left).
class SlideQuote : public QWidget {
public:
    SlideQuote(ZQText *text, bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
    {
        // Set on the widget itself, so the quotation keeps its direction inside a left to right
        // slide.
        setLayoutDirection(Qt::RightToLeft);
        setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Painter coordinates are not mirrored by the layout direction, so x = 0 is the left edge
        // here too, inside the 16 px margin that keeps the text off the rule.
        p.fillRect(QRect(0, 0, 2, height()), learning::ink(m_dark));
    }

private:
    bool m_dark;
};

// The marker cell of a bulleted list item: a small dot at the start side.
class SlideBullet : public QWidget {
public:
    SlideBullet(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
    {
        // The same width as the number marker in buildBlocks(), so the text of both list kinds
        // starts at the same place. The minimum height of 18 is where the dot ends: 12 down plus 6
        // tall.
        setFixedWidth(28);
        setMinimumHeight(18);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(learning::muted(m_dark));
        // Painting is not mirrored, so the start side is worked out by hand: right to left the dot
        // begins at 28 - 6 = 22. Its fixed top keeps it by the first line when the item wraps and
        // the row grows.
        const double x = layoutDirection() == Qt::RightToLeft ? width() - 6 : 0;
        p.drawEllipse(QRectF(x, 12, 6, 6));
    }

private:
    bool m_dark;
};

} // namespace

VavezedazeSlideView::VavezedazeSlideView(Json slide, bool dark, bool active, std::function<void()> onAsk,
                                         std::function<void()> onPath, QWidget *parent)
    : QWidget(parent), m_slide(learning::resolvedSlide(slide, Loc::language())), m_dark(dark), m_active(active),
      m_arabic(Loc::isArabic()), m_onAsk(std::move(onAsk)), m_onPath(std::move(onPath))
{
    setObjectName(QStringLiteral("VavezedazeSlideView"));
    m_title = learning::text(learning::member(m_slide, "kind")) == QLatin1String("title");
    const Json &end = learning::member(m_slide, "end");
    // The type is tested first because get<bool>() throws on a value that is not a boolean; such a
    // value counts as false.
    m_end = end.is_boolean() && end.get<bool>();

    // The player has to be built before it can tell whether it knows the scene. One without a
    // scene is deleted at once, as it would otherwise remain a child of this view.
    auto *scene = new ScenePlayerView(learning::text(learning::member(m_slide, "scene")), this);
    if (scene->hasScene()) {
        m_scene = scene;
        m_scene->setDark(dark);
        m_scene->setActive(active);
    } else {
        delete scene;
    }
    // A slide at level "text" stays stacked even when it has a scene; the scene then sits above
    // the text at every width.
    m_alwaysStacked = !m_scene || learning::text(learning::member(m_slide, "lvl")) == QLatin1String("text");
    // Styled and arranged for the width of the view it is made in (the
    // deck's pages), so that its first resize lays it out once, not
    // stacked first and then side by side.
    m_side = parent && sideBySideAt(parent->width(), m_alwaysStacked);

    m_scroll = zqVerticalScrollArea(this, 0);
    m_scroll->setObjectName(QStringLiteral("slideScroll"));
    m_scroll->setWidgetResizable(true);
    // m_side must be settled before this, since the style closures read it while the text is
    // built, and the text must exist before arrange() can place it.
    buildText();
    arrange(m_side);
}

void VavezedazeSlideView::setActive(bool active)
{
    m_active = active;
    if (m_scene)
        m_scene->setActive(active);
}

// The number of parts made so far becomes the new part's index, so calls must follow the order in
// which the parts stand on the slide. The wrapper goes into the layout, not the child itself.
QWidget *VavezedazeSlideView::reveal(QWidget *child)
{
    auto *wrapped = new SlideReveal(int(m_reveals.size()), child, m_text);
    m_reveals << wrapped;
    m_textLayout->addWidget(wrapped);
    return wrapped;
}

void VavezedazeSlideView::gap(int px) { m_textLayout->addSpacing(px); }

void VavezedazeSlideView::buildText()
{
    m_text = new QWidget(this);
    m_text->setObjectName(QStringLiteral("slideText"));
    m_textLayout = new QVBoxLayout(m_text);
    m_textLayout->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the layout shows just the distances added through gap().
    m_textLayout->setSpacing(0);
    if (m_title)
        buildTitle();
    else
        buildBlocks();
    if (m_end)
        buildEnd();
}

void VavezedazeSlideView::buildTitle()
{
    const bool dark = m_dark;
    auto *kicker = new ZQText(learning::text(learning::member(m_slide, "kicker")).toUpper(),
                              [dark] { return ZQTypography::metadataTag(learning::muted(dark)); });
    kicker->setObjectName(QStringLiteral("slideKicker"));
    reveal(kicker);
    gap(12);
    auto *title = new ZQText(learning::text(learning::member(m_slide, "title")), ZQText::StyleFn());
    title->setObjectName(QStringLiteral("slideTitle"));
    const bool arabic = m_arabic;
    // The closure holds the bare widget pointer, which works because the text is built once and
    // then only moved. It reads m_side when run, so the same closure gives 36 side by side and 26
    // stacked.
    m_restyle.push_back([this, title, dark, arabic] {
        title->setStyle(slideDisplayStyle(dark, arabic).withSize(m_side ? 36 : 26).withHeight(1.15));
    });
    // Run at once because arrange() applies the closures only when the layout changes, and the
    // constructor's own call passes the value m_side already has. Without this the title would
    // have no style until the first switch.
    m_restyle.back()();
    reveal(title);
    const Json &sub = learning::member(m_slide, "sub");
    // A missing subtitle drops its gap too.
    if (sub.is_string()) {
        gap(12);
        auto *view = new RichTextView(
            richSpans(learning::text(sub), slideBodyStyle(dark).withColor(learning::muted(dark)), slideArabicStyle(dark)));
        view->setObjectName(QStringLiteral("slideSub"));
        reveal(view);
    }
}

// Goes through the blocks in order, turning each into one or more revealed parts. Widgets whose
// size depends on the layout also add a closure to m_restyle and run it once; the others get a
// fixed style here.
void VavezedazeSlideView::buildBlocks()
{
    const bool dark = m_dark;
    const bool arabic = m_arabic;
    const ZQTextStyle body = slideBodyStyle(dark);
    const ZQTextStyle arabicStyle = slideArabicStyle(dark);
    const Json &blocks = learning::member(m_slide, "blocks");
    if (!blocks.is_array())
        return;
    for (size_t j = 0; j < blocks.size(); ++j) {
        const Json &block = blocks[j];
        switch (learning::blockKind(block)) {
        case learning::BlockKind::Paragraph: {
            const QString text = learning::text(learning::member(block, "p"));
            // The block's position is passed along with its text, so moving a paragraph within the
            // slide can change whether it counts as a heading.
            const std::optional<QString> heading = learning::headingOf(text, int(j));
            auto *view = new RichTextView({});
            if (heading) {
                view->setObjectName(QStringLiteral("slideHeading"));
                const QString inner = *heading;
                m_restyle.push_back([this, view, inner, dark, arabic] {
                    const double size = m_side ? 26 : 22;
                    view->setRuns(richSpans(inner, slideDisplayStyle(dark, arabic).withSize(size).withHeight(1.3),
                                            slideArabicStyle(dark).withSize(size)));
                });
                m_restyle.back()();
            } else {
                view->setObjectName(QStringLiteral("slideParagraph"));
                view->setRuns(richSpans(text, body, arabicStyle));
            }
            reveal(view);
            gap(12);
            break;
        }
        case learning::BlockKind::Lines: {
            const QStringList lines = learning::texts(learning::member(block, "lines"));
            for (int i = 0; i < lines.size(); ++i) {
                auto *line = new ZQText(lines.at(i), ZQText::StyleFn());
                line->setObjectName(QStringLiteral("slideLine"));
                // The first line is a muted lead-in at body size with 12 below it; the lines after
                // it use the display style, 22 or 20 by layout, with 8 below.
                if (i == 0) {
                    line->setStyle(body.withColor(learning::muted(dark)));
                } else {
                    m_restyle.push_back([this, line, dark, arabic] {
                        line->setStyle(slideDisplayStyle(dark, arabic).withSize(m_side ? 22 : 20).withHeight(1.35));
                    });
                    m_restyle.back()();
                }
                reveal(line);
                gap(i == 0 ? 12 : 8);
            }
            break;
        }
        case learning::BlockKind::List: {
            const bool numbered = learning::listIsNumbered(block);
            const QStringList items = learning::listItems(block);
            for (int i = 0; i < items.size(); ++i) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("slideListItem"));
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                h->setSpacing(0);
                if (numbered) {
                    // Markers count from 1 while the index starts at 0. The fixed width without
                    // wrapping lines up the item texts whatever the length of the number.
                    auto *marker = new ZQText(learning::listMarker(i + 1, arabic),
                                              [body, dark] { return body.withColor(learning::muted(dark)).withWeight(600); }, row);
                    marker->setObjectName(QStringLiteral("slideListMarker"));
                    marker->setWrap(false);
                    marker->setFixedWidth(28);
                    h->addWidget(marker, 0, Qt::AlignTop);
                } else {
                    h->addWidget(new SlideBullet(dark, row), 0);
                }
                h->addWidget(new RichTextView(richSpans(items.at(i), body, arabicStyle), row), 1);
                // The whole row is one part, so the marker and its text appear together.
                reveal(row);
                gap(12);
            }
            break;
        }
        case learning::BlockKind::Arabic: {
            auto *text = new ZQText(learning::text(learning::member(block, "ar")), ZQText::StyleFn());
            text->setObjectName(QStringLiteral("slideQuoteText"));
            text->setTextDirection(Qt::RightToLeft);
            m_restyle.push_back([this, text, dark] {
                text->setStyle(slideArabicStyle(dark).withSize(m_side ? 26 : 22).withHeight(1.9));
            });
            m_restyle.back()();
            auto *quote = new SlideQuote(text, dark, nullptr);
            quote->setObjectName(QStringLiteral("slideQuote"));
            // These gaps add to what the block before left: after a paragraph the quotation stands
            // 12 + 8 = 20 below it.
            gap(8);
            reveal(quote);
            gap(8);
            break;
        }
        case learning::BlockKind::Caption: {
            auto *caption = new ZQText(learning::text(learning::member(block, "cap")), [dark] {
                return ZQTypography::caption(learning::muted(dark)).withSize(12).withWeight(400).withHeight(1.35);
            });
            caption->setObjectName(QStringLiteral("slideCaption"));
            // A caption adds space above itself but none below, so the next block follows directly
            // unless it brings its own gap.
            gap(4);
            reveal(caption);
            break;
        }
        case learning::BlockKind::Table: {
            const Json &table = learning::member(block, "table");
            const ZQTextStyle base = body.withSize(14).withHeight(1.5);
            // The order is that of the Styles fields: head, first column, other cells, Arabic
            // runs. Table sizes are the same in both layouts, so no closure is needed.
            SlideTable::Styles styles{base.withColor(learning::muted(dark)).withWeight(600).withSize(12),
                                      base.withWeight(600), base.withWeight(400), arabicStyle.withSize(18)};
            reveal(new SlideTable(learning::texts(learning::member(table, "head")), learning::tableRows(table), styles, dark));
            gap(12);
            break;
        }
        case learning::BlockKind::Trio: {
            QList<SlideTrio::Item> items;
            const Json &trio = learning::member(block, "trio");
            // A value that is not an array is replaced by an empty one, which gives a trio without
            // cards.
            for (const Json &item : trio.is_array() ? trio : Json::array())
                items.append({learning::text(learning::member(item, "t")), learning::text(learning::member(item, "b")),
                              learning::text(learning::member(item, "tag"))});
            reveal(new SlideTrio(items, dark));
            break;
        }
        case learning::BlockKind::None:
            break;
        }
    }
}

// Called after the slide's own content, so the buttons take the last place in the reveal order.
// The flow layout lets the second button wrap under the first where the text column is narrow.
void VavezedazeSlideView::buildEnd()
{
    gap(20);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("slideActions"));
    auto *flow = new ZQFlowLayout(row, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    m_ask = new ZQButton(ZQButton::Variant::Filled,
                         OnboardingCopy::_l(QStringLiteral("Mulai bertanya"), QStringLiteral("Start asking"),
                                            QStringLiteral("ابدأ بالسؤال")),
                         QString(), row);
    m_ask->setObjectName(QStringLiteral("slideAsk"));
    m_path = new ZQButton(ZQButton::Variant::Outlined,
                          OnboardingCopy::_l(QStringLiteral("Pilih jalur belajar"), QStringLiteral("Choose a study path"),
                                             QStringLiteral("اختر مسار التعلّم")),
                          QString(), row);
    m_path->setObjectName(QStringLiteral("slidePath"));
    flow->addWidget(m_ask);
    flow->addWidget(m_path);
    connect(m_ask, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a view made without this callback just ignores
        // the click.
        if (m_onAsk)
            m_onAsk();
    });
    connect(m_path, &QPushButton::clicked, this, [this] {
        if (m_onPath)
            m_onPath();
    });
    reveal(row);
}

// Switches between the two layouts by moving the text and scene into a new holder. m_arranged lets
// the constructor's first call through although the side it passes equals m_side; after that a
// call without a change returns at once, which keeps ordinary resizes cheap.
void VavezedazeSlideView::arrange(bool side)
{
    if (m_arranged && side == m_side)
        return;
    const bool restyle = side != m_side;
    m_side = side;
    m_arranged = true;
    // Take the parts out of the old holder before it goes.
    m_text->setParent(this);
    if (m_scene)
        m_scene->setParent(this);
    // takeWidget() hands the old holder over to the caller, so it is deleted here. Deleting it
    // would also delete whatever is still inside, hence the reparenting above. On the first call
    // there is no holder and deleting null does nothing.
    delete m_scroll->takeWidget();

    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("slideHolder"));
    auto *column = new QVBoxLayout(holder);
    column->setSpacing(0);
    // Side by side the scene stays a direct child of this view, outside the scroll area, and
    // placeParts() gives it its geometry. The two stretches centre a short text vertically.
    if (side) {
        column->setContentsMargins(0, 0, 0, 0);
        column->addStretch(1);
        column->addWidget(new CentredColumn(m_text, kSideTextMax, holder));
        column->addStretch(1);
    } else {
        column->setContentsMargins(16, 8, 16, 20);
        auto *stack = new QWidget;
        auto *inner = new QVBoxLayout(stack);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        if (m_scene) {
            inner->addWidget(m_scene);
            inner->addSpacing(12);
        }
        inner->addWidget(m_text);
        column->addWidget(new CentredColumn(stack, kStackedMax, holder));
        // Takes up the spare height, so a short slide stays at the top.
        column->addStretch(1);
    }
    m_scroll->setWidget(holder);
    // Must come after m_side is updated, as the closures read it to choose their sizes.
    if (restyle)
        for (const auto &apply : m_restyle)
            apply();
    // Changing a widget's parent hides it, so both parts have to be shown again.
    m_text->show();
    if (m_scene)
        m_scene->show();
}

// Sets the geometry by hand, with text and scene sharing the width 5 to 6. A view 1000 wide leaves
// 952 inside the margins and 928 without the 24 between the parts, so the text gets 928 * 5 / 11 =
// 421 and the scene the remaining 507.
void VavezedazeSlideView::placeParts()
{
    if (!m_side) {
        m_scroll->setGeometry(rect());
        return;
    }
    const QRect area = rect().adjusted(24, 16, -24, -16);
    const int parts = std::max(0, area.width() - 24);
    const int textWidth = parts * 5 / 11;
    // Taken as the remainder, so the pixel lost in the integer division goes to the scene and the
    // parts still fill the width.
    const int sceneWidth = parts - textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect textPart(area.left(), area.top(), textWidth, area.height());
    QRect scenePart(area.left() + textWidth + 24, area.top(), sceneWidth, area.height());
    // Right to left the two parts trade sides and keep their widths.
    if (rtl) {
        textPart.moveRight(area.right());
        scenePart.moveLeft(area.left());
    }
    m_scroll->setGeometry(textPart);
    if (m_scene) {
        // The width is limited so that a box of 100 to 56 fits the height: an area 224 high allows
        // at most 400. The box is then centred in its part.
        const int boxWidth = std::min(sceneWidth, area.height() * 100 / 56);
        const int boxHeight = m_scene->heightForWidth(boxWidth);
        m_scene->setGeometry(scenePart.left() + (scenePart.width() - boxWidth) / 2,
                             scenePart.top() + (scenePart.height() - boxHeight) / 2, boxWidth, boxHeight);
    }
}

void VavezedazeSlideView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The arrangement has to be decided first, because placeParts() reads m_side and positions
    // whichever layout is in force.
    arrange(sideBySideAt(width(), m_alwaysStacked));
    placeParts();
}

// Jumps to the end state: the clock of each revealed part is set to 1 and the scene shows the
// moment at its full duration.
void VavezedazeSlideView::showFinished()
{
    for (SlideReveal *r : m_reveals)
        r->clock()->setValue(1.0);
    if (m_scene)
        m_scene->previewAt(m_scene->def().duration);
}
