#pragma once

#include <QChar>
#include <QString>

// The names Windows can open, and the file systems whose names Windows
// reads. A FAT, exFAT or NTFS stick carried to a Windows PC shows there every
// name its Linux driver took, also those that Windows' own calls refuse and
// so can neither open, copy nor delete: a device name ("aux.txt"), a dot
// or blank at the end, or one of \ / : * ? " < > | (which ntfs-3g takes and
// exfat-fuse refuses). The program writes such a character in the
// full-width form it gives it in a name made from a heading, and a device
// name with "_" after it, as a heading "CON" becomes "CON_.txt".
class WindowsName
{
public:
    // The full-width form a name takes for a character Windows refuses in
    // names ("：" for ":", "￥" for "\"); c itself for any other.
    static QChar wideForm(QChar c);
    // Whether base, trimmed and in any case, is a device name: CON, PRN,
    // AUX, NUL, COM1 to COM9, LPT1 to LPT9, or COM and LPT with "¹", "²" or
    // "³", which Windows reads as 1, 2 and 3.
    static bool isDeviceName(const QString &base);

    // name as Windows opens it, unchanged where it does: each character it
    // refuses in its full-width form, a tab as four blanks, other control
    // characters left out, "_" after a device name that stands before the
    // first dot ("aux.txt" → "aux_.txt", "nul.tar.gz" → "nul_.tar.gz":
    // Windows reads both as the device), and dots and blanks at the end
    // full-width ("末尾ドット." → "末尾ドット．"). Fitting a fitted name
    // changes nothing. Empty where nothing is left (control characters
    // alone).
    static QString fitted(const QString &name);
    // Whether name holds a character Windows refuses in any name (one of
    // \ / : * ? " < > | or a control character), as against a name Windows
    // refuses only for its end or as a device.
    static bool holdsRefusedCharacter(const QString &name);
    // The same for a name made of stem and extension (with its dot, or
    // empty), each fitted where it stands: stem + extension is then the
    // fitted name, and a number put between them keeps it one.
    static void fit(QString &stem, QString &extension);
    // name as it is to stand in folder: fitted where Windows reads the
    // folder's names (isWindowsDisk), else as it is.
    static QString fittedIn(const QString &folder, const QString &name);
    // The same for a name made of stem and extension.
    static void fitIn(const QString &folder, QString &stem, QString &extension);
    // The first entry below folder whose name Windows could not open, by
    // its path from folder ("資料/aux.txt"); empty where there is none.
    // Walked by descriptor without following links: what a link points to
    // is not below the folder.
    static QString firstUnopenableWithin(const QString &folder);

    // Whether the file system that holds folder is one whose names Windows
    // reads: FAT, exFAT or NTFS, through the kernel's drivers or FUSE
    // (exfat-fuse, ntfs-3g). A block device mounted through FUSE whose file
    // system neither the system's device database nor its boot sector
    // tells counts as one: those drivers are what mounts a stick so.
    static bool isWindowsDisk(const QString &folder);
};
