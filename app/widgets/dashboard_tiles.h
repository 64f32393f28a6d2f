#pragma once

#include "models/ai_library_metadata.h"
#include "models/bookmark_model.h"
#include "widgets/legal_links.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ZQText;

// The three small tiles under the dashboard's field grid.

// The latest note: hidden while no note is known; follows the notes service.
class RecentNoteTile : public QWidget {
    Q_OBJECT
public:
    // onOpen switches to the saved notes (the shell's tab 2); none outside the shell.
    explicit RecentNoteTile(std::function<void()> onOpen = {}, QWidget *parent = nullptr);

    const std::optional<BookmarkModel> &note() const { return m_note; }
    // The title shown for a note: its title trimmed, else its answer trimmed.
    static QString titleFor(const BookmarkModel &note);
    // Reads the notes again; a failure keeps the previous note.
    QCoro::Task<void> load();
    // Runs the tap action (nothing outside the shell).
    void activate();

signals:
    void loaded();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    std::function<void()> m_onOpen;
    std::optional<BookmarkModel> m_note;
    QWidget *m_content = nullptr;
    quint64 m_loadGeneration = 0;
    bool m_builtDark = false;
};

// The library in numbers: three figures read from the library-figures file.
class LibraryNumbersTile : public QWidget {
    Q_OBJECT
public:
    struct Figures {
        QString libraries;
        QString entries;
        QString pages;
    };
    static constexpr int kRowMinWidth = 360;
    static constexpr int kIconBesideMinWidth = 240;

    explicit LibraryNumbersTile(QWidget *parent = nullptr);

    // The grouped decimal locale of an interface language.
    static QLocale locale(const QString &language);
    // The three figures: the number of libraries, the works rounded down to a
    // hundred and the pages in millions rounded down to one decimal, both
    // marked as lower bounds, in the shortest form ("10", not "10.0").
    static Figures figures(const AiLibraryMetadataMap &map, const QString &language);

    enum class State { Waiting, Empty, Failed, Shown };
    State state() const { return m_state; }
    QCoro::Task<void> load();

signals:
    void loaded();

private:
    void rebuild();

    State m_state = State::Waiting;
    AiLibraryMetadataMap m_map;
    QWidget *m_content = nullptr;
};

// The guideline of the day: one section of the AI-use guideline, a new one
// each day, from the first again every 1 January.
class AdabOfDayTile : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        LegalLinks::Section section;
        int index = 0;
        int count = 0;
        QString icon;
        QString displayTitle;
        QString teaser;
    };
    using SectionSource = std::function<QList<LegalLinks::Section>()>;

    explicit AdabOfDayTile(SectionSource sections = LegalLinks::guidelineSections, QWidget *parent = nullptr);

    // Whole days from local midnight of 1 January of now's year to now.
    static qint64 dayOfYear(const QDateTime &now);
    // The section for a moment among those with an icon; none without any.
    static std::optional<Choice> choose(const QList<LegalLinks::Section> &sections, const QDateTime &now);
    // The link text under the teaser.
    static QString readGuideText();

    const std::optional<Choice> &choice() const { return m_choice; }
    void rebuild();

protected:
    void changeEvent(QEvent *event) override;

private:
    SectionSource m_sections;
    std::optional<Choice> m_choice;
    QWidget *m_content = nullptr;
    bool m_builtDark = false;
};
