/*
 * Keeps a paper's label in the settings under a key made from its local creation time. Of derives
 * that key and reads the label stored under it. CarryTo moves the label to the key a rewrite
 * produced. Both RewritePaper overloads read the label before writing and carry it afterwards, so
 * a write that changes the time does not strand the label.
 */
#include "platform/KeyedLabel.h"

#include "common/FileTime.h"
#include "platform/AtomicFile.h"
#include "platform/FileAttributes.h"
#include "platform/VopaSet.h"

#include <QFile>

#include <algorithm>

namespace {

QString section() { return QString::fromLatin1(KeyedLabel::kSection); }

QString base32(quint32 value) { return QString::number(value, 32); }

} // namespace

QString KeyedLabel::KeyOf(const FILETIME &local)
{
    // Dropping the low word's last four bits merges 16 ticks of 100 ns, so times less than 1.6 µs
    // apart can share a key.
    return base32(local.dwHighDateTime) + base32(local.dwLowDateTime >> 4);
}

KeyedLabel KeyedLabel::Of(const QString &path)
{
    const FILETIME created = FileTime::toLocal(FileAttributes::creationTime(path));
    // A zero high word counts as no time, giving an empty key and label 0.
    if (created.dwHighDateTime == 0)
        return {};
    const QString key = KeyOf(created);
    // A stored negative label is read as 0.
    return {key, std::max(0, __GetProfileInt(section(), key, 0))};
}

void KeyedLabel::CarryTo(const QString &path) const
{
    if (label <= 0)
        return;
    const KeyedLabel now = Of(path);
    // An unchanged key means the write kept the time, so nothing moves.
    if (now.key.isEmpty() || now.key == key)
        return;
    __WriteProfileInt(section(), now.key, label);
    Forget(key);
}

void KeyedLabel::Forget(const QString &key)
{
    VopaSet::instance().removeValue(section(), key);
}

bool KeyedLabel::RewritePaper(const QString &path, const QByteArray &bytes, bool keepLastWrite, const QString &landing)
{
    // Read before writing, because the write may change the key and the last-write time.
    const KeyedLabel label = Of(path);
    const FILETIME written = FileAttributes::lastWriteTime(path);
    if (!AtomicFile::writeAsRead(path, bytes, landing))
        return false;
    if (keepLastWrite)
        FileAttributes::setLastWriteTime(path, written);
    label.CarryTo(path);
    return true;
}

bool KeyedLabel::RewritePaper(const AtomicFile::Held &held, const QByteArray &bytes, bool keepLastWrite)
{
    const QString file = QFile::decodeName(held.file);
    const KeyedLabel label = Of(file);
    if (!AtomicFile::rewrite(held, bytes, keepLastWrite))
        return false;
    label.CarryTo(file);
    return true;
}
