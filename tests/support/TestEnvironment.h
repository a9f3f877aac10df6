#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Every test program runs in a private home: HOME and the XDG folders point
// into a fresh temporary folder, so no test reads or writes the user's own
// settings, documents or runtime folder. Child processes started by a test
// inherit the same private home.
namespace TestEnvironment {

// Call first thing in main(), before any Qt object exists.
void isolate();
// Makes the folders of a private home in root, open to their owner only,
// and calls set with each variable that points into it and its folder.
void makeHome(const QByteArray &root, const std::function<void(const char *, const QByteArray &)> &set);
// Removes the private home when this process made it.
void cleanup();
QString home();

} // namespace TestEnvironment
