#include "fake_asset_bundle.h"

#include "core/asset_bundle.h"
#include "base/async.h"
#include "test_paths.h"

#include <QFile>
#include <QPointer>
#include <QSet>

FakeAssetBundle::FakeAssetBundle()
{
    AssetBundle::Reader reader = [this](QString path) { return read(std::move(path)); };
    AssetBundle::setReaderForTests(std::move(reader));
}

FakeAssetBundle::~FakeAssetBundle()
{
    AssetBundle::resetForTests();
    release();
}

void FakeAssetBundle::put(const QString &path, const QByteArray &bytes)
{
    m_missing.remove(path);
    m_files.insert(path, bytes);
}

void FakeAssetBundle::putFixture(const QString &path, const QString &fixtureName) { put(path, fixture(fixtureName)); }

void FakeAssetBundle::markMissing(const QString &path)
{
    m_files.remove(path);
    m_missing.insert(path);
}

void FakeAssetBundle::clear(const QString &path)
{
    m_files.remove(path);
    m_missing.remove(path);
}

void FakeAssetBundle::release()
{
    m_holding = false;
    emit released();
}

QByteArray FakeAssetBundle::fixture(const QString &name)
{
    QFile file(TestPaths::fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QCoro::Task<QByteArray> FakeAssetBundle::read(QString path)
{
    m_reads[path] += 1;
    if (m_holding) {
        QPointer<FakeAssetBundle> self(this);
        ++m_waiting;
        // Destroying the bundle, or the test's end, ends the hold too.
        const zq::WaitEnd end = co_await zq::waitForSignal(this, &FakeAssetBundle::released);
        if (!self)
            throw AssetError(path);
        --m_waiting;
        if (end != zq::WaitEnd::Signalled)
            throw AssetError(path);
    }
    if (m_missing.contains(path))
        throw AssetError(path);
    const auto it = m_files.constFind(path);
    if (it != m_files.constEnd())
        co_return *it;
    co_return AssetBundle::loadBundled(path);
}
