#pragma once

#include <QDateTime>
#include <QString>

class IFColorHost;
class QWidget;

// What OK knew before it wrote: the frame compares it with the new values.
struct OptionChanges
{
    QString oldDataRoot;     // where new boxes were made (Option/NewTray or its default)
    QString oldTeikei;       // Option/Teikei as it was stored
    bool contextMenuWasOn = false; // Setting/IEExtMenu when the dialog opened
};

// What the options dialog asks of the main window: the choosers, the
// interface colours, the clock of its date previews, the data root, and
// the window's own work once the options are written.
class OptionsDialogHost
{
public:
    virtual QString ChooseFolder(QWidget *parent, const QString &title, const QString &start) = 0;
    virtual QString ChooseProgram(QWidget *parent, const QString &start) = 0;
    virtual IFColorHost &Colors() = 0;
    virtual QDateTime Now() const = 0;
    virtual QString DataRoot() const = 0;
    // Every key is written: the window, its parts and its store take them.
    virtual void OptionsWritten(const OptionChanges &changes) = 0;

protected:
    ~OptionsDialogHost() = default;
};
