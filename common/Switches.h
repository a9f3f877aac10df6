#pragma once

// Command-line switches that one program passes to another. Each switch is
// one argument element; a path or an address is always an element of its own.

#include <QString>

namespace VopaSwitches {

// The main program.
inline const QString kWait = QStringLiteral("/w");
inline const QString kHarnwickOnly = QStringLiteral("/t");
inline const QString kInitBoxes = QStringLiteral("/inithako");
inline const QString kRecent = QStringLiteral("/r"); // followed by one character: recent paper (code + 1)
inline const QString kContinue = QStringLiteral("/c");
inline const QString kFixedPhrase = QStringLiteral("/o_teikei");
inline const QString kHistory = QStringLiteral("/his");
inline const QString kFirstRun = QStringLiteral("/first");
inline const QString kTagOption = QStringLiteral("/tagoption");
inline const QString kOtherWindow = QStringLiteral("/ow");
inline const QString kOption = QStringLiteral("/option");

// Dadided. A switch element may join several of its words ("/setup/option");
// an address or a path follows "--" as an argument of its own.
inline const QString kDadidedStartup = QStringLiteral("/startup");
inline const QString kDadidedSetup = QStringLiteral("/setup");
inline const QString kDadidedSetupOption = QStringLiteral("/setup/option");
inline const QString kDadidedSetupDelete = QStringLiteral("/setup/option/delete");
inline const QString kDadidedSettingKetugou = QStringLiteral("/setting/ketugou");
inline const QString kDadidedDrop = QStringLiteral("/drop");
inline const QString kDadidedFromVopa = QStringLiteral("/fromvopa");
inline const QString kDadidedMessage = QStringLiteral("/message");
inline const QString kDadidedHide = QStringLiteral("/hide");
inline const QString kDadidedWait = QStringLiteral("/wait");
inline const QString kDadidedGetClipboard = QStringLiteral("/getclipbd");
inline const QString kOperands = QStringLiteral("--");

// Rennow.
inline const QString kRennowVersion = QStringLiteral("/version:"); // followed by the edition
inline const QString kRennowDirect = QStringLiteral("Direct");
inline const QString kRennowManual = QStringLiteral("/Mode:Manual");

// Marlisk: the list file follows as its own argument.
inline const QString kMarliskImages = QStringLiteral("/i");
inline const QString kMarliskMark = QStringLiteral("/z");

} // namespace VopaSwitches

namespace VopaSwitches {

// The argument that starts the main program on recent paper n (1-9): "/r"
// followed by the character whose code is n - 1, "/r" alone for the first.
inline QString RecentSwitch(int n)
{
    return n <= 1 ? kRecent : kRecent + QChar(char16_t(n - 1));
}

} // namespace VopaSwitches
