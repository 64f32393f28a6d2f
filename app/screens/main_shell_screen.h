#pragma once

#include "models/corpus_kind.h"
#include "models/field_model.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class AgentMultiTabRoom;
class DesktopShortcuts;
class QKeyEvent;
class QHBoxLayout;
class QVBoxLayout;
class ZQActiveFade;
class ZQNavigationBar;
class ZQNavigationRail;

// The signed-in home: four pages (home, assistants, saved notes, settings)
// behind a side rail or a bottom bar, and the assistant room above them. The
// room is one instance for the life of the shell and is only shown or hidden,
// so the notebook pages of open tabs keep their state.
class MainShellScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { Home = 0, Assistants = 1, Saved = 2, Settings = 3 };
    static constexpr int kTabCount = 4;
    // The rail replaces the bottom bar from this width on.
    static constexpr int kRailMinWidth = 600;
    // The rail shows its labels beside the icons from this width on.
    static constexpr int kExtendedRailMinWidth = 1100;
    static constexpr int kMarkSize = 40;
    static constexpr int kMarkBox = 56;
    static constexpr const char *kProductName = "Zarqelin";

    explicit MainShellScreen(QWidget *parent = nullptr);
    ~MainShellScreen() override;

    // The shell that holds a view, or null outside one (the pages use it to
    // switch tabs).
    static MainShellScreen *of(const QWidget *view);

    // Switches to a tab; for the assistants page, of one field and corpus.
    // Both are replaced on every call, also by none.
    void onTabSelected(int index, std::optional<QString> fieldId = std::nullopt,
                       std::optional<CorpusKind> kind = std::nullopt);
    // Closes the room, drops the keyboard focus, then switches to the tab.
    void showPage(int index);

    int currentIndex() const { return m_currentIndex; }
    std::optional<QString> selectedFieldId() const { return m_fieldId; }
    std::optional<CorpusKind> selectedKind() const { return m_kind; }
    // The page of the current tab (the only page that exists).
    QWidget *currentPage() const { return m_page; }
    // The identity of the assistants page: a new key starts it afresh.
    QString assistantsPageKey() const;
    static QString assistantsPageKey(const std::optional<QString> &fieldId, const std::optional<CorpusKind> &kind);
    // The field the assistants page shows for a selected id: none for all,
    // else the built-in field of that id, else the first built-in field.
    static std::optional<FieldModel> fieldFor(const std::optional<QString> &fieldId);

    // The keyboard shortcuts (Ctrl or Cmd with F, W, T, comma, R; Escape).
    void onFind();
    void onCloseTab();
    void onEscape();

    // True when the shell's route may be popped: the room is closed and the
    // home tab is current.
    bool canPopRoute() const;
    // A back request (back key, mouse back button): pops the route when it
    // may, else steps back inside the shell (the open room's page history,
    // then the room itself, then the home tab).
    void handleBack();

    // Navigation at the current width: the rail (600 and wider) or the bar.
    ZQNavigationRail *rail() const { return m_rail; }
    ZQNavigationBar *bottomBar() const { return m_bar; }
    bool usesRail() const;
    bool railExtended() const;
    QWidget *productName() const { return m_productName; }
    // The room; null once a newer shell took it over.
    AgentMultiTabRoom *room() const;
    DesktopShortcuts *shortcuts() const { return m_shortcuts; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildPage();
    void applyLayout();
    void applyRoom();
    void retranslate();
    void destinationTapped(int index);
    // Gives the room up for a newer shell (only one room may show the tabs'
    // web views at a time).
    void releaseRoom();
    void dropFocus();

    int m_currentIndex = Home;
    std::optional<QString> m_fieldId;
    std::optional<CorpusKind> m_kind;

    DesktopShortcuts *m_shortcuts = nullptr;
    QWidget *m_stackHost = nullptr;  // the shell and the room, stacked
    QWidget *m_shell = nullptr;      // navigation and page
    QHBoxLayout *m_shellRow = nullptr;
    QWidget *m_railDivider = nullptr;
    QWidget *m_pageHost = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    ZQNavigationRail *m_rail = nullptr;
    ZQNavigationBar *m_bar = nullptr;
    QWidget *m_railLeading = nullptr;
    QWidget *m_productName = nullptr;
    QPointer<QWidget> m_page;
    ZQActiveFade *m_fade = nullptr;
    QPointer<AgentMultiTabRoom> m_room;
};
