#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class AppleInteractiveWrapper;
class ZQIconView;
class ZQText;

// The compact assistant card of the home dashboard: the title (Arabic in the
// Arabic interface when there is one), an optional status line and a lock
// for an assistant that is coming soon or labelled. The whole card is one
// pressable control.
class SpecialistCard : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QString title;       // Latin
        QString titleArabic;
        std::optional<QString> statusLabel;
        bool comingSoon = false;
        std::function<void()> onTap;
        std::function<void()> onReferences; // kept, not shown
    };

    explicit SpecialistCard(Data data, QWidget *parent = nullptr);

    // The title shown in the current language.
    QString shownTitle() const;
    bool showsLock() const;

    ZQText *titleView() const { return m_title; }
    ZQText *statusView() const { return m_status; }
    ZQIconView *lockIcon() const { return m_lock; }
    AppleInteractiveWrapper *wrapper() const { return m_wrapper; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTexts();

    Data m_data;
    AppleInteractiveWrapper *m_wrapper = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_status = nullptr;
    ZQIconView *m_lock = nullptr;
};
