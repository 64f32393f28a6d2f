#pragma once

#include <QMetaType>
#include <QString>

// A reference book of an assistant, as the built-in assistant table names it.
struct BookModel {
    QString title;       // Latin transliteration
    QString titleArabic;

    bool operator==(const BookModel &) const = default;
};
Q_DECLARE_METATYPE(BookModel)
