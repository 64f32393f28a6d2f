#pragma once

#include "models/bookmark_model.h"

#include <QList>
#include <QString>

class FakePreferencesStore;

// Saved notes as a student of the Shafi'i school would keep them: answers of
// the assistants, personal notes in Indonesian, Arabic and English, and a
// book card. Every book and author named is real; no note quotes Qur'an or
// hadith text.
namespace SampleNotes {

BookmarkModel fiqhAnswer();    // an AI answer with citations (Matn Abi Shuja')
BookmarkModel personalNote();  // the conditions of prayer, after Safinat al-Naja
BookmarkModel arabicNote();    // an Arabic summary of the chapter on waters
BookmarkModel bookCard();      // Fath al-Qarib, saved from the catalogue
BookmarkModel tafsirAnswer();  // how Tafsir al-Jalalayn was written
BookmarkModel hadithAnswer();  // the grades of hadith in Ibn al-Salah's Muqaddima
BookmarkModel englishNote();   // a reading plan for al-Nawawi's Forty

// All of the above, newest first.
QList<BookmarkModel> all();
// count notes made from the samples in turn, each with its own id and time.
QList<BookmarkModel> generated(int count);

// Stores notes as the device list of the user (by default nobody: the list
// the notes service reads when nobody is signed in).
void store(FakePreferencesStore &preferences, const QList<BookmarkModel> &notes,
           const std::optional<QString> &userId = std::nullopt);
// Stores a damaged value under that list's key.
void storeDamaged(FakePreferencesStore &preferences);

} // namespace SampleNotes
