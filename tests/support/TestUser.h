#pragma once

#include <QProcessEnvironment>
#include <QString>

class QProcess;

// Mozc's server refuses to run as root, and its client talks only to a
// server of its own user. Where the tests run as root (as in CI), an input
// method with Mozc, and the programs that type through it, run as an
// unprivileged user that the test command makes (tools/test.sh: "vopa-im").
// An environment marked for that user starts its processes as the user
// (TestChild::start and the input method's own processes ask here); as
// anyone else they start as the test's own user.
namespace TestUser {

// Gives environment a home of its own in folder: HOME, the XDG folders,
// TMPDIR and the test home, made there.
void makeHome(QProcessEnvironment &environment, const QString &folder);

// Where this process is root: gives folder, with all it holds, to the user
// and marks environment for it. Empty when done (or not needed), else why
// the user cannot be had here.
QString handOver(QProcessEnvironment &environment, const QString &folder);

// Has process start as the user environment is marked for, where this
// process is root; nothing otherwise.
void startAs(QProcess &process, const QProcessEnvironment &environment);

} // namespace TestUser
