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
    root = QDir::cleanPath(root);
    return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
}

QString siblingProgram(const QString &name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

} // namespace TestPaths
