#pragma once

#include <QString>
#include <QStringList>

// What the main program's command line asks for. Switches are whole
// argument elements; the first element that is no switch is the file to
// open. "Exactly" switches must be the only argument.
struct StartupCommand
{
    // Start modes of the main window. Every other mode opens recent paper
    // mode (1 the first).
    enum Mode : int { NewPaper = 0, FirstRecent = 1, Continue = 10, OpenFile = 11, FixedPhrase = 12 };

    int startMode = NewPaper;
    QString filePath;         // the file argument, as given
    bool wait = false;        // "/w": wait a second before anything else
    bool harnwickOnly = false; // exactly "/t"
    bool initBoxes = false;   // exactly "/inithako"
    bool fixedPhrase = false; // exactly "/o_teikei": also a further window
    bool history = false;     // exactly "/his"
    bool firstRun = false;    // "/first"
    bool tagOption = false;   // "/tagoption"
    bool otherWindow = false; // "/ow"
    bool option = false;      // "/option"

    static StartupCommand parse(const QStringList &arguments);
    // Whether the element is a switch of the main program.
    static bool isSwitch(const QString &argument);
};
