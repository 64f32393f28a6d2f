#pragma once

#include <QString>

// One key book of an assistant.
struct BookModel {
    QString title;       // Latin transliteration
    QString titleArabic;
};
