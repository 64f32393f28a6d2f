#include "widgets/language_switcher.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/zq_popup_menu_item.h"

#include <QDebug>
#include <QHBoxLayout>
#include <algorithm>

namespace {
// One menu row: a 24-wide slot holding the check mark of the current
// language, then the label (Arabic right to left in its reading face).
QWidget *menuRow(const LanguageOption &option, bool current, bool dark)
{
    auto *row = new QWidget;
    row->setAccessibleName(option.label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *slot = new QWidget(row);
    slot->setFixedSize(LanguageSwitcher::kCheckSlot, LanguageSwitcher::kCheckSlot);
    if (current) {
        auto *slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->addWidget(new ZQIconView(QStringLiteral("check_rounded"), LanguageSwitcher::kCheckSize,
                                             ZQColors::ink(dark), slot),
                              0, Qt::AlignCenter);
    }
    layout->addWidget(slot, 0, Qt::AlignVCenter);
    const bool arabic = option.code == QLatin1String("ar");
    auto *label = new ZQText(option.label, [arabic, dark] {
        if (arabic)
            return ScholarlyFonts::scheherazadeNew({.color = ZQColors::ink(dark), .fontSize = 17, .height = 1.85});
        return NativeFonts::outfit(ZQColors::ink(dark), 14, 500, 1.4, std::nullopt);
    }, row);
    label->setWrap(false);
    if (arabic)
        label->setTextDirection(Qt::RightToLeft);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return row;
}
} // namespace

const QList<LanguageOption> &LanguageSwitcher::languages()
{
    static const QList<LanguageOption> options = {
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
    };
    return options;
}

LanguageSwitcher::LanguageSwitcher(QWidget *parent)
    : ZQIconButton(QStringLiteral("translate_rounded"), QString(), kIconSize, parent)
{
    setObjectName(QStringLiteral("language-switcher"));
    connect(this, &QPushButton::clicked, this, &LanguageSwitcher::openMenu);
    refresh();
    Loc::watch(this, [this] { refresh(); });
}

void LanguageSwitcher::refresh()
{
    const QString name = Loc::tr(QStringLiteral("language"));
    setToolTip(name);
    setAccessibleName(name);
    update();
}

void LanguageSwitcher::openMenu()
{
    if (m_menu)
        return;
    const bool dark = AppTheme::isDarkAt(this);
    auto *menu = new ZQPopupMenu(this);
    menu->setObjectName(QStringLiteral("language-menu"));
    menu->setLayoutDirection(layoutDirection());
    const QString current = Loc::language();
    for (const LanguageOption &option : languages())
        menu->addItem(option.code, menuRow(option, option.code == current, dark));
    m_menu = menu;
    // Signals rather than an awaited menu: the switcher may go (with the
    // screen) while its menu is open.
    connect(menu, &ZQPopupMenu::closed, this, [this, menu] {
        const QString code = menu->result().toString();
        menu->deleteLater();
        if (!code.isEmpty())
            choose(code);
    });
    // Under the button, its end edge on the button's end edge, and kept
    // inside the window (the switcher sits at the end of a header).
    menu->popupAt(this);
}

QCoro::Task<void> LanguageSwitcher::choose(QString code)
{
    try {
        co_await AppConfig::setLocale(code);
    } catch (const std::exception &e) {
        qWarning("[LanguageSwitcher] Changing the language failed: %s", e.what());
    }
}
