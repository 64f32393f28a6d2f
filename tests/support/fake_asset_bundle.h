#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// Serves shipped data files to AssetBundle::load while installed: files put
// here by bundle path, a path marked missing fails, every other path comes
// from the real bundle. Counts the reads of every path, and can hold reads
// until release() so a test sees callers waiting on one load.
class FakeAssetBundle : public QObject {
    Q_OBJECT
public:
    FakeAssetBundle();
    ~FakeAssetBundle() override;

    void put(const QString &path, const QByteArray &bytes);
    // A file under tests/fixtures served under a bundle path.
    void putFixture(const QString &path, const QString &fixture);
    void markMissing(const QString &path);
    void clear(const QString &path);

    void hold() { m_holding = true; }
    // Lets every held read go on, and later reads run at once.
    void release();

    int reads(const QString &path) const { return m_reads.value(path); }
    int waiting() const { return m_waiting; }

    static QByteArray fixture(const QString &name);

signals:
    void released();

private:
    QCoro::Task<QByteArray> read(QString path);

    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_reads;
    QSet<QString> m_missing;
    bool m_holding = false;
    int m_waiting = 0;
};
