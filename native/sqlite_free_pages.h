#pragma once

struct sqlite3;

// Deleted values the preferences file may still hold: pages a rewrite or a
// removal freed keep their old bytes (the store does not zero them one by
// one, which would write every freed page twice), and the log keeps old
// versions of pages until it is emptied.

// Rebuilds the database when it has free pages, which leaves none; nothing
// to do (and nothing written) when it has none. Gives up after `limitMs`,
// leaving the file as it was. False when the pages are still there.
bool clearFreePages(sqlite3 *db, int limitMs);

// Folds the whole log back into the database and cuts it to nothing, so no
// old page version stays in it. False when a reader kept it from finishing.
bool emptyLog(sqlite3 *db);
