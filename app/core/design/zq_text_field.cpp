#include "core/design/zq_text_field.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_icon_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

ZQTextField::ZQTextField(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(12);
    m_leading = new ZQIconView(QString(), 20, {}, this);
    m_leading->hide();
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->installEventFilter(this);
    m_clear = new QToolButton(this);
    m_clear->setAutoRaise(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    // At most as tall as the text line, so the field keeps its height when it shows.
    m_clear->setFixedWidth(28);
    m_clear->setMaximumHeight(28);
    m_clear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    m_clear->setIconSize(QSize(18, 18));
    m_clear->hide();
    row->addWidget(m_leading);
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &t) {
        updateClear();
        emit textChanged(t);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_edit->clear();
        m_edit->setFocus();
        emit cleared();
    });
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, &ZQTextField::restyle);
    restyle();
}

QString ZQTextField::text() const { return m_edit->text(); }
void ZQTextField::setText(const QString &text) { m_edit->setText(text); }
void ZQTextField::setHint(const QString &hint) { m_edit->setPlaceholderText(hint); }

void ZQTextField::setLeadingIcon(const QString &iconName)
{
    m_leading->setIconName(iconName);
    m_leading->setVisible(!iconName.isEmpty());
}

void ZQTextField::setClearable(bool clearable, const QString &tooltip)
{
    m_clearable = clearable;
    m_clear->setToolTip(tooltip);
    m_clear->setAccessibleName(tooltip);
    updateClear();
}

bool ZQTextField::hasFieldFocus() const { return m_edit->hasFocus(); }

void ZQTextField::updateClear() { m_clear->setVisible(m_clearable && !m_edit->text().isEmpty()); }

void ZQTextField::restyle()
{
    const AppThemeData &theme = AppTheme::at(this);
    const ZQInputTheme &input = theme.input;
    layout()->setContentsMargins(input.paddingH, input.paddingV, input.paddingH, input.paddingV);
    const QColor ink = ZQColors::ink(theme.isDark);
    m_edit->setFont(ScholarlyFonts::outfit({.fontSize = 14, .fontWeight = 400}).font(font()));
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, ink);
    pal.setColor(QPalette::PlaceholderText, input.hint);
    m_edit->setPalette(pal);
    m_leading->setColor(ZQColors::secondaryText(theme.isDark));
    m_clear->setIcon(ZQIcon::icon(QStringLiteral("close_rounded"), ZQColors::secondaryText(theme.isDark), 18));
    updateGeometry();
    update();
}

QSize ZQTextField::sizeHint() const
{
    const ZQInputTheme input = AppTheme::at(this).input;
    const int content = qMax(m_edit->sizeHint().height(), 20);
    return QSize(240, content + 2 * input.paddingV);
}

void ZQTextField::paintEvent(QPaintEvent *)
{
    const ZQInputTheme input = AppTheme::at(this).input;
    const bool focused = m_edit->hasFocus();
    const double width = focused ? input.focusedBorderWidth : input.borderWidth;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const QPainterPath shape = input.shape.path(box);
    p.fillPath(shape, input.fill);
    p.setPen(QPen(focused ? input.focusedBorder : input.border, width));
    p.drawPath(shape);
}

bool ZQTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void ZQTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}
