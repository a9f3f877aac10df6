#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CFileSet;

// The paper list's hand-off to the link converter: the HTML papers go into
// "Marlisk.ini" in the runtime folder (made anew, exclusively, 0600), and
// the converter is started with its switch and the list as separate
// arguments, or, when it runs already, told about the new list over its
// window.
class LinkConverterHandOff
{
public:
    // What the hand-off asks of the paper list.
    struct Selection
    {
        bool wholeBox = false;     // every HTML paper of the current box
        bool listHasFocus = false; // else the selected rows, or the open paper
        QList<int> selectedPapers; // paper indexes of the selected rows, in row order
        bool groupRowSelected = false; // a selected row, though it holds no paper
    };

    // Runs the hand-off; relative asks for relative image paths ("/i"),
    // else for the zone mark ("/z"). Answers the number of the message to
    // show (61353, 61354, 61355), 0 when there is none.
    static int StartLinkConverter(CFileSet &files, bool relative, const Selection &selection);

    // The HTML papers (".html", ".htm") of the selection, in order.
    static QStringList SelectedHtmlPapers(CFileSet &files, const Selection &selection);
    // The list file's path and the converter to start; tests name another.
    static QString ListPath();
    static void SetProgram(const QString &program);
};
