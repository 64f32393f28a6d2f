#include "core/asset_bundle.h"

#include <QFile>

namespace {
AssetBundle::Reader &testReader()
{
    static AssetBundle::Reader reader;
    return reader;
}
} // namespace

AssetError::AssetError(const QString &path)
    : std::runtime_error(QStringLiteral("Unable to load asset: %1").arg(path).toStdString()), m_path(path)
{
}

QByteArray AssetBundle::loadBundled(const QString &path)
{
    QFile file(QStringLiteral(":/") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw AssetError(path);
    return file.readAll();
}

QCoro::Task<QByteArray> AssetBundle::load(QString path)
{
    if (testReader()) {
        // A copy: the reader may be replaced while this read waits.
        const Reader reader = testReader();
        co_return co_await reader(path);
    }
    co_return loadBundled(path);
}

void AssetBundle::setReaderForTests(Reader reader) { testReader() = std::move(reader); }

void AssetBundle::resetForTests() { testReader() = nullptr; }
