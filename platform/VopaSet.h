#pragma once

#include "common/WinTypes.h"
#include "platform/FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The settings library that all five programs share. Settings are kept as
// the registry keeps them: sections named like key paths ("Tray\3"), values
// typed as strings, double words or bytes, names compared without regard to
// case but written with the case first given. They live in one INI-style
// text file: "vopa.ini" in the program folder when that file exists
// (portable use), otherwise the user's own settings file.
//
// Several processes use one file at once. Every read sees the newest write of
// any process (the file is read again when it changed on disk); every write
// takes an exclusive lock, applies its change to the newest contents and
// replaces the file atomically, so no process loses another's key.
//
// A change the disk refuses (full, read-only) is not dropped: this process
// keeps it, reads it back as written, and writes it with its next write
// that lands (writeUnwritten tries again without a change of its own).
class VopaSet
{
public:
    enum Type : DWORD { String = 1, Binary = 3, Dword = 4 };

    struct Value
    {
        DWORD type = String;
        QString text;       // String
        QByteArray bytes;   // Binary and other raw types
        DWORD dword = 0;    // Dword
    };

    explicit VopaSet(const QString &filePath, bool iniUse = false);
    ~VopaSet();
    VopaSet(const VopaSet &) = delete;
    VopaSet &operator=(const VopaSet &) = delete;

    // The store of this process, opened at the default place on first use.
    static VopaSet &instance();
    // Makes path the store of this process (tests, or a program that was
    // told where its settings are).
    static void useFile(const QString &path, bool iniUse = false);
    // "vopa.ini" in the program folder when it exists, else the user's file.
    static QString defaultPath(const QString &programFolder, bool *iniUse = nullptr);

    QString filePath() const { return m_path; }
    bool isIniUse() const { return m_iniUse; }

    std::optional<Value> value(const QString &section, const QString &key);
    // A value read as the profile calls read it: text gives its leading
    // number, a double word its decimal text.
    static int toInt(const Value &value, int defaultValue);
    static QString toString(const Value &value);
    int getInt(const QString &section, const QString &key, int defaultValue);
    QString getString(const QString &section, const QString &key, const QString &defaultValue = {});
    std::optional<QByteArray> getBinary(const QString &section, const QString &key);

    bool setValue(const QString &section, const QString &key, const Value &value);
    bool writeInt(const QString &section, const QString &key, int value);
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeBinary(const QString &section, const QString &key, const QByteArray &bytes);
    bool removeValue(const QString &section, const QString &key);

    // Changes the disk refused that this process keeps until a write lands.
    bool hasUnwritten();
    // Why the last write was refused (errno); 0 when it landed.
    int refusal();
    // Writes the changes kept; true when none is left.
    bool writeUnwritten();
    // Called when a write is refused while no change was kept before: once
    // for every time writing the settings starts failing. It runs on the
    // thread that wrote, inside the store's lock: it may only hand the news
    // on (post it), never read or write settings itself.
    static void setRefusalListener(std::function<void()> listener);

    bool hasSection(const QString &section);
    // Creates an empty section (a registry key without values).
    bool createSection(const QString &section);
    // Removes a section and every section below it ("Tray" takes "Tray\3").
    bool removeSection(const QString &section);
    // The value names of a section, in the order they were first written.
    QStringList keys(const QString &section);
    // The names of the sections directly below path ("Tray" → "3", "4").
    QStringList childSections(const QString &path);

    // Groups many writes into one locked read-modify-write of the file.
    class Batch
    {
    public:
        explicit Batch(VopaSet &set = VopaSet::instance());
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        VopaSet &m_set;
    };

private:
    struct Entry
    {
        QString key;
        QString raw; // as written in the file
    };
    // One change of the contents, kept to be applied again over what
    // another process wrote while the disk refused this one's.
    struct Change
    {
        enum Kind { Set, Remove, Create, RemoveTree };
        Kind kind;
        QString section;
        QString key;
        QString raw;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // folded key -> entries

        const Entry *find(const QString &key) const;
        // True when the section changed.
        bool set(const QString &key, const QString &raw);
        bool remove(const QString &key);
    };
    void refresh();
    void parse(const QString &content);
    // Applies change to the contents read; true when they changed.
    bool apply(const Change &change);
    // A change of this write, applied and kept until the write lands.
    bool change(const Change &change);
    QString serialize() const;

    // Writes run between beginWrite() and endWrite(): the lock is taken and
    // the newest contents are read before the change is applied.
    bool beginWrite();
    bool endWrite();

    Section *findSection(const QString &name);
    Section &sectionFor(const QString &name);
    void reindex();
    const Entry *findEntry(const QString &section, const QString &key);

    const QString m_path;
    const bool m_iniUse;
    QRecursiveMutex m_mutex;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_index; // folded section name -> m_sections
    // The file as last read or written here; none for no file.
    std::optional<FileStamp> m_stamp;
    int m_lockFd = -1;
    int m_writeDepth = 0;
    bool m_dirty = false;
    // The changes of the write under way, and those the disk refused.
    QList<Change> m_changes;
    QList<Change> m_unwritten;
    int m_refusal = 0;
};

// The library's own call names, as every program calls them. They act on
// VopaSet::instance().
BOOL IsINIUse();
int __GetProfileInt(const QString &section, const QString &key, int defaultValue);
// Puts the stored string, or the default, into out; returns its length.
int __GetProfileString(const QString &section, const QString &key, QString &out,
                       const QString &defaultValue = {});
BOOL __WriteProfileInt(const QString &section, const QString &key, int value);
BOOL __WriteProfileString(const QString &section, const QString &key, const QString &value);
BOOL __WriteProfileBinary(const QString &section, const QString &key, const BYTE *bytes, UINT length);
