/*
 * Joins single ids into a database path and gives up the whole path with CloudPathError at the
 * first segment that fails the check.
 */
#include "services/cloud_document_path.h"

#include <QStringList>

bool isCloudPathSegment(const QString &segment)
{
    // A segment of 500 UTF-16 units comes to at most 1500 bytes and passes unconverted; from 501
    // units on, the real UTF-8 size decides.
    constexpr qsizetype kMaxBytes = 1500;
    if (segment.isEmpty() || segment.contains(QLatin1Char('/')) || !segment.isValidUtf16())
        return false;
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return false;
    // The length test keeps "__" and "___" allowed, where the opening and closing underscores
    // would be the same characters.
    if (segment.size() >= 4 && segment.startsWith(QLatin1String("__")) && segment.endsWith(QLatin1String("__")))
        return false;
    // A UTF-16 unit never takes more than three bytes: most segments need
    // no conversion to be measured.
    return segment.size() * 3 <= kMaxBytes || segment.toUtf8().size() <= kMaxBytes;
}

QString cloudPath(std::initializer_list<QString> segments)
{
    QStringList parts;
    for (const QString &segment : segments) {
        if (!isCloudPathSegment(segment))
            throw CloudPathError();
        parts << segment;
    }
    return parts.join(QLatin1Char('/'));
}
