#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

// The folders the self-update chain reads at start, laid out as on a Mac in
// the fuzzer's scratch folder: Applications with the application bundle and
// the installer's stage folders beside it, and the updates folder of the
// application support folder with the packages and the hand-off record.
// Files that name paths write "$ROOT" for the sandbox's own folder, so an
// input replays the same in any process.
class UpdateSandbox {
public:
    static constexpr qint64 kInstalledBuild = 42;

    // An empty sandbox (what an earlier input left is gone).
    UpdateSandbox();

    QString root() const { return m_root; }
    QString path(const QString &relative) const;
    QString bundle() const;     // Applications/Zarqelin AI.app
    QString executable() const; // the program inside the bundle
    QString updates() const;
    QString record() const;      // the hand-off record in the updates folder
    QString keptPackage() const; // the package a finished download keeps

    // "$ROOT" replaced by the sandbox's folder.
    QByteArray expand(const QByteArray &text) const;

    // Entries under the sandbox, by relative path; parents are made as
    // needed. False when the path is not a plain relative path (no "..",
    // nothing empty) or something else already holds the name.
    bool writeFile(const QString &relative, const QByteArray &bytes);
    bool makeFolder(const QString &relative);
    // A link whose target is relative: up out of its folder no further than
    // the sandbox, then down through plain names, so nothing it leads to
    // lies outside.
    bool makeLink(const QString &relative, const QString &target);

    // The bundle and the updates folder with the package the download keeps.
    void layBase();
    // Input sections: "=== PATH" and the file's text up to the next section,
    // "=== PATH/" a folder, "=== PATH -> TARGET" a link. Text before the
    // first section is ignored. Sections that cannot be laid out are skipped.
    void laySections(const QByteArray &input);

    // Gives every entry a modification time of its own, later for entries
    // made later, so "the newest" is always one entry.
    void stampTimes();

    // What the start of the application does with the folders: the package
    // store's prune (as after a download), then the confirmation of the
    // recorded installation with the prune of older stages. Each step is
    // checked against what its readers promise; a broken promise ends the run.
    void runStartAndCheck();

    struct Entry {
        enum Kind { File, Folder, Link, Other } kind = Other;
        QByteArray content; // a file's bytes, a link's target
        QDateTime modified;
    };
    QMap<QString, Entry> snapshot() const;

private:
    bool makeParents(const QString &relative);

    QString m_root;
    QStringList m_made; // relative paths in the order they were made
};
