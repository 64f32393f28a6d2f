/*
 * Lays out a back button and a one-line title in a row of fixed height and paints the background
 * itself. The callback given to setOnBack decides whether the button shows and how wide the start
 * margin is. Colours come from functions of the brightness, so nothing is stored that a theme
 * change would make stale.
 */
#include "widgets/page_app_bar.h"

#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

PageAppBar::PageAppBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageAppBar"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 20, 0);
    row->setSpacing(4);
    m_back = new ZQButton(ZQButton::Variant::Text, QString(), QStringLiteral("arrow_back_rounded"), this);
    // Starts from the theme's text button, then drops the padding and sets a 44 by 44 minimum,
    // which leaves 11 on each side of the 22 icon.
    m_back->setStyleFn([](bool dark) {
        ZQButtonStyle s = AppTheme::forBrightness(dark).textButton;
        s.foreground = ZQColors::ink(dark);
        s.minWidth = 44;
        s.minHeight = 44;
        s.paddingH = 0;
        s.paddingV = 0;
        s.iconSize = 22;
        return s;
    });
    m_back->hide();
    // Reads m_onBack at the click, so setOnBack can replace the callback without connecting again.
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_onBack)
            m_onBack();
    });
    m_title = new ZQText(QString(), [this] { return AppTheme::at(this).appBar.titleStyle; }, this);
    m_title->setMaxLines(1);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(m_back, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    Loc::watch(this, [this] { applyTexts(); });
    // Sets the first texts; the watch above passes the same function for language changes.
    applyTexts();
}

void PageAppBar::setTitle(const QString &title) { m_title->setText(title); }

QString PageAppBar::title() const { return m_title->text(); }

void PageAppBar::setOnBack(std::function<void()> onBack)
{
    // Stored before the two lines that test it.
    m_onBack = std::move(onBack);
    m_back->setVisible(bool(m_onBack));
    // Without the arrow the title keeps the page's own start margin.
    layout()->setContentsMargins(m_onBack ? 8 : 20, 0, 20, 0);
}

void PageAppBar::setFill(std::function<QColor(bool)> fill)
{
    m_fill = std::move(fill);
    update();
}

void PageAppBar::applyTexts()
{
    const QString back = Loc::tr(QStringLiteral("back"));
    m_back->setToolTip(back);
    m_back->setAccessibleName(back);
}

void PageAppBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void PageAppBar::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    QPainter p(this);
    // A custom fill is asked at each paint with the current brightness; an empty one falls back to
    // the theme.
    p.fillRect(rect(), m_fill ? m_fill(dark) : AppTheme::forBrightness(dark).appBar.background);
}
