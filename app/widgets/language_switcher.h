#pragma once

#include "widgets/zq_icon_button.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

#include "widgets/zq_popup_menu_item.h"

// One interface language as the language screen and the switcher show it.
struct LanguageOption {
    QString code;  // "id", "en", "ar"
    QString label; // in its own language
    bool operator==(const LanguageOption &) const = default;
};

// The compact language menu: a translation icon whose menu lists the three
// languages, the current one checked. Choosing one changes the interface
// language in place, with the language transition.
class LanguageSwitcher : public ZQIconButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 22;
    static constexpr int kCheckSlot = 24;
    static constexpr int kCheckSize = 18;

    explicit LanguageSwitcher(QWidget *parent = nullptr);

    // The three languages in menu order: id, en, ar.
    static const QList<LanguageOption> &languages();

    // Opens the menu under the button (also what a click does).
    void openMenu();
    // The open menu, or null.
    ZQPopupMenu *menu() const { return m_menu; }
    // Applies a choice from the menu; an error is logged and ignored.
    static QCoro::Task<void> choose(QString code);

private:
    void refresh();

    QPointer<ZQPopupMenu> m_menu;
};
