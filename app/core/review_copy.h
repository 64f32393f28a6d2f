#pragma once

#include <QString>

// Picks one of three inline texts by the interface language. Note the order:
// Indonesian, Arabic, English.
QString reviewCopy(const QString &id, const QString &ar, const QString &en);
