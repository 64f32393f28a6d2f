/*
 * Builds a scrolling column of outlined cards, one per promise, centred vertically while there is
 * room to spare. Text styles and card colours are looked up from the widget's current brightness
 * and text scale rather than stored, so a change of either only needs a refresh. The icon is the
 * exception: its colour is pushed in by syncColors.
 */
#include "widgets/onboarding/onboarding_promise_art.h"

#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/onboarding/onboarding_geometry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// One promise: an outlined card with a check and the text.
class PromiseCard : public QWidget {
public:
    // The text comes without a parent; adding it to the row makes it a child of this card.
    PromiseCard(ZQText *text, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        m_icon = new ZQIconView(QStringLiteral("check_rounded"), 20, std::nullopt, this);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        syncColors();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(OnboardingPalette::of(AppTheme::isDarkAt(this)).cardOutline, 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel in on each side puts the 1 wide pen on whole pixels and keeps the outline
        // inside the widget.
        p.drawPath(ZQRadius::cardBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // The outline reads its colour at each paint, but the icon holds the one it was given.
        if (event->type() == QEvent::PaletteChange)
            syncColors();
    }

private:
    void syncColors() { m_icon->setColor(OnboardingPalette::of(AppTheme::isDarkAt(this)).primary); }
    ZQIconView *m_icon;
};
} // namespace

OnboardingPromiseArt::OnboardingPromiseArt(QStringList promises, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = zqVerticalScrollArea(this);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    auto *cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    for (const QString &promise : promises) {
        // The style is a function so that it picks up m_textScale and the brightness when called:
        // a scale of 1.5 gives size 21.
        auto *text = new ZQText(promise, [this] {
            return ScholarlyFonts::outfit({.color = OnboardingPalette::of(AppTheme::isDarkAt(this)).primary,
                                           .fontSize = 14 * m_textScale,
                                           .fontWeight = 600,
                                           .height = 1.4});
        });
        m_texts << text;
        cards->addWidget(new PromiseCard(text, column));
    }
    // Equal stretches above and below centre the column; they collapse to nothing once the cards
    // fill the height.
    centre->addStretch(1);
    centre->addWidget(new CentredColumn(column, kMaxWidth, content));
    centre->addStretch(1);
    scroll->setWidget(content);
    // Lets the content follow the viewport's width, and its height when the cards are shorter.
    scroll->setWidgetResizable(true);
}

void OnboardingPromiseArt::setTextScale(double scale)
{
    // Stored first, because the style functions read it when the texts are measured and painted
    // again.
    m_textScale = scale;
    for (ZQText *text : m_texts) {
        text->updateGeometry();
        text->update();
    }
}
