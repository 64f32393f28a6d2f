#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

// A shipped file that is missing or cannot be read.
class AssetError : public std::runtime_error {
public:
    explicit AssetError(const QString &path);
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

// The data files shipped with the application, named by their bundle path
// ("assets/data/text_table.json"); they are compiled in as Qt resources.
class AssetBundle {
public:
    using Reader = std::function<QCoro::Task<QByteArray>(QString path)>;

    // The whole file; fails with AssetError when it cannot be read.
    static QCoro::Task<QByteArray> load(QString path);
    // The bundled file itself, read at once; throws AssetError.
    static QByteArray loadBundled(const QString &path);

    // Tests read through a reader of their own; an empty reader restores the bundle.
    static void setReaderForTests(Reader reader);
    static void resetForTests();
};
