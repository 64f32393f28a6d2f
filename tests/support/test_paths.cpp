#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace TestPaths {

QString fixture(const QString &relative)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Test programs lie in the build's tests folder, benchmarks one beside it.
    QString root = programDir.filePath(QStringLiteral("fixtures"));
    if (!QFileInfo(root).isDir())
        root = programDir.filePath(QStringLiteral("../tests/fixtures"));
    // The link resolved, so that ".." steps into the source tree.
    root = QFileInfo(root).canonicalFilePath();
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

QString source(const QString &relative) { return QDir::cleanPath(fixture() + QStringLiteral("/../../") + relative); }

QString siblingProgram(const QString &name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

} // namespace TestPaths
