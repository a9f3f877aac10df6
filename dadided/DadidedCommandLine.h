#pragma once

#include <QString>
#include <QStringList>

// The command line of Dadided: which kind of process this start is, with the
// switches that modify it. Switches are whole argument elements, each made
// of known words only ("/setup/option" joins two); an element that is not
// such a switch is never read as one, so an address can never turn into a
// request. An address or a path comes after "--" as an argument of its own.
struct DadidedCommandLine
{
    enum Kind {
        Setup,           // "/setup": browser context-menu set-up
        OneShotCapture,  // "/getclipbd"
        DropWindow,      // exactly "/drop"
        CaptureSettings, // "/option"
        FreeTextSettings, // "/setting" (the dialog only with "/ketugou")
        Notice,          // "/message"
        IconBox,         // "/http"
        Resident,        // anything else; "/startup" only with Option/StayTask
    };

    Kind kind = Resident;
    // Resident start from the log-on entry: only when Option/StayTask is on.
    bool startup = false;

    // Set-up.
    bool setupOption = false;
    bool setupDelete = false;
    bool setupFirst = false;
    QString setupLanguage; // "/delete:<name>": the language whose entries go

    // One-shot capture: 0 selection as HTML, 1 whole page, 2 text only.
    int captureMode = 0;
    bool image = false;
    bool firefox = false;
    bool rss = false;
    // The argument after "--": the image's address, or the base folder of
    // a capture from a browser log.
    QString operand;

    bool fromVopa = false; // capture settings opened by the main program
    bool ketugou = false;  // the free-text settings dialog
    bool hide = false;     // notice: close the open notice
    bool wait = false;     // notice: the waiting notice

    static DadidedCommandLine parse(const QStringList &arguments);

    // The longest operand taken: the image address buffer of the capture.
    static constexpr qsizetype kMaxOperand = 2048;
};
