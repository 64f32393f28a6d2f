#pragma once

#include <QString>

// What a start tells the user when a copy of the program that does not
// answer holds the data folder: started from a desktop launcher, the program
// has no terminal to say it in, so a small message box says it, in the
// user's language.
namespace AnotherCopyNotice {

// The saved language when the store at storePath can be read without opening
// it (the running copy has it open), else the one the system's language
// suggests.
QString language(const QString &storePath);

// Shows the message and waits until the user closes it; answers the
// program's exit status.
int show(const QString &storePath);

} // namespace AnotherCopyNotice
