/*
 * Serves registry-style calls from VopaSet. Only keys under HKEY_CURRENT_USER\Software\Qel\Vopa
 * exist, each the VopaSet section at its path below that root, the root itself being the empty
 * section. Opening or creating a key hands out a fresh number that carries no state; every later
 * call finds its section from the full name in VOPAREGKEY and needs a nonzero hKey. Values pass
 * between VopaSet::Value and the registry's byte layout, and results are Win32 error codes.
 */
#include "platform/VopaRegistry.h"

#include "platform/VopaSet.h"

#include <QAtomicInteger>

#include <cstring>
#include <optional>

namespace {

const QString kRootPath = QStringLiteral("Software\\Qel\\Vopa");

// Other roots give an empty name, so RegKeyFullName then yields "\" followed by the subkey.
QString rootName(HKEY root)
{
    switch (root) {
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    default: return {};
    }
}

// The section that serves a key path below HKEY_CURRENT_USER, if any.
std::optional<QString> sectionOfPath(QString path)
{
    // Trailing backslashes are dropped first. A deeper path must have a backslash right after the
    // root, so "Software\Qel\VopaX" is refused; "software\qel\vopa\Recent\" gives "Recent", with
    // its case kept as given.
    while (path.endsWith(u'\\'))
        path.chop(1);
    if (path.compare(kRootPath, Qt::CaseInsensitive) == 0)
        return QString();
    if (path.size() > kRootPath.size() && path.at(kRootPath.size()) == u'\\'
        && path.startsWith(kRootPath, Qt::CaseInsensitive))
        return path.mid(kRootPath.size() + 1);
    return std::nullopt;
}

std::optional<QString> sectionOfKey(const VOPAREGKEY *key)
{
    // A key whose hKey is 0 is not open.
    if (!key || key->hKey == 0)
        return std::nullopt;
    const QString prefix = QStringLiteral("HKEY_CURRENT_USER\\");
    // The name must be the full path as RegKeyFullName builds it for HKEY_CURRENT_USER.
    if (!key->name.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    return sectionOfPath(key->name.mid(prefix.size()));
}

HKEY newHandle()
{
    // Numbers start at 0x1000 and are drawn atomically, so threads never share one, and none is 0,
    // the value a failed open leaves; none is ever given back.
    static QAtomicInteger<quintptr> next(0x1000);
    return HKEY(next.fetchAndAddRelaxed(1));
}

QString joined(const QString &section, const QString &sub)
{
    // The root's empty section joins to the subkey alone.
    return section.isEmpty() ? sub : section + u'\\' + sub;
}

QByteArray valueBytes(const VopaSet::Value &v)
{
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // size + 1 UTF-16 units include the terminating NUL: "ab" gives 6 bytes.
        QByteArray bytes(reinterpret_cast<const char *>(v.text.utf16()), (v.text.size() + 1) * 2);
        return bytes;
    }
    case REG_DWORD: {
        QByteArray bytes(4, '\0');
        // The four bytes are copied in the machine's own byte order.
        std::memcpy(bytes.data(), &v.dword, 4);
        return bytes;
    }
    default:
        return v.bytes;
    }
}

// A key outside the tree is an invalid parameter; a missing value is ERROR_FILE_NOT_FOUND.
LONG queryValue(const VOPAREGKEY *key, const QString &name, VopaSet::Value &out)
{
    const auto section = sectionOfKey(key);
    if (!section)
        return ERROR_INVALID_PARAMETER;
    const auto value = VopaSet::instance().value(*section, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    out = *value;
    return ERROR_SUCCESS;
}

} // namespace

QString RegKeyFullName(HKEY root, const QString &subKey)
{
    return rootName(root) + u'\\' + subKey;
}

LONG __RegOpenKeyEx(HKEY root, const QString &subKey, DWORD, REGSAM, HKEY *result)
{
    // Cleared first, so every failure leaves 0 in result.
    if (result)
        *result = 0;
    // Any root but HKEY_CURRENT_USER, or a path outside the tree, is not found.
    const auto section = root == HKEY_CURRENT_USER ? sectionOfPath(subKey) : std::nullopt;
    if (!section)
        return ERROR_FILE_NOT_FOUND;
    // A section opens where it exists or has children; the root always opens.
    if (!section->isEmpty() && !VopaSet::instance().hasSection(*section)
        && VopaSet::instance().childSections(*section).isEmpty())
        return ERROR_FILE_NOT_FOUND;
    if (result)
        *result = newHandle();
    return ERROR_SUCCESS;
}

LONG __RegCreateKeyEx(HKEY root, const QString &subKey, DWORD, const QString &, DWORD, REGSAM, void *,
                      HKEY *result)
{
    if (result)
        *result = 0;
    const auto section = root == HKEY_CURRENT_USER ? sectionOfPath(subKey) : std::nullopt;
    // Creating outside the tree is refused as access denied rather than not found.
    if (!section)
        return ERROR_ACCESS_DENIED;
    // Like the registry, creating a key creates every key above it.
    QString path;
    // Each level is created in turn: "A\B\C" creates "A", "A\B" and "A\B\C"; empty parts are
    // skipped, and the root itself creates nothing.
    for (const QString &part : section->split(u'\\', Qt::SkipEmptyParts)) {
        path = joined(path, part);
        if (!VopaSet::instance().createSection(path))
            return ERROR_ACCESS_DENIED;
    }
    if (result)
        *result = newHandle();
    return ERROR_SUCCESS;
}

LONG __RegQueryValueEx(const VOPAREGKEY *key, const QString &name, DWORD *, DWORD *type, BYTE *data, DWORD *size)
{
    VopaSet::Value value;
    const LONG status = queryValue(key, name, value);
    if (status != ERROR_SUCCESS)
        return status;
    // The type is given even where no size is.
    if (type)
        *type = value.type;
    const QByteArray bytes = valueBytes(value);
    // Without size the call only tells that the value exists; data without size is an invalid
    // parameter.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // room is the caller's capacity, while *size always gets the length needed, so a call without
    // data learns the size for the next; where room is short, data is left untouched.
    const DWORD room = *size;
    *size = DWORD(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < DWORD(bytes.size()))
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.constData(), size_t(bytes.size()));
    return ERROR_SUCCESS;
}

LONG __RegSetValueEx(const VOPAREGKEY *key, const QString &name, DWORD, DWORD type, const BYTE *data, DWORD size)
{
    const auto section = sectionOfKey(key);
    if (!section)
        return ERROR_INVALID_PARAMETER;
    VopaSet::Value v;
    v.type = type;
    const char *bytes = reinterpret_cast<const char *>(data);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // size / 2 UTF-16 units are read, an odd last byte dropped, and the text ends at its first
        // NUL; an expandable string is stored as REG_SZ.
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes), qsizetype(size / 2));
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        v.type = REG_SZ;
        v.text = text;
        break;
    }
    case REG_DWORD:
        // Fewer than 4 bytes are refused; bytes past the fourth are ignored.
        if (size < 4)
            return ERROR_INVALID_PARAMETER;
        std::memcpy(&v.dword, bytes, 4);
        break;
    default:
        // Every other type keeps its bytes and type as given.
        v.bytes = QByteArray(bytes, qsizetype(size));
        break;
    }
    return VopaSet::instance().setValue(*section, name, v) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG __RegEnumValue(const VOPAREGKEY *key, DWORD index, QString &name, DWORD *type)
{
    const auto section = sectionOfKey(key);
    if (!section)
        return ERROR_INVALID_PARAMETER;
    // index counts in the order VopaSet::keys gives; past the end is ERROR_NO_MORE_ITEMS. A value
    // gone before its type is read reports REG_NONE.
    const QStringList names = VopaSet::instance().keys(*section);
    if (index >= DWORD(names.size()))
        return ERROR_NO_MORE_ITEMS;
    name = names.at(index);
    if (type) {
        const auto value = VopaSet::instance().value(*section, name);
        *type = value ? value->type : REG_NONE;
    }
    return ERROR_SUCCESS;
}

LONG __RegEnumKeyEx(const VOPAREGKEY *key, DWORD index, QString &name)
{
    const auto section = sectionOfKey(key);
    if (!section)
        return ERROR_INVALID_PARAMETER;
    const QStringList names = VopaSet::instance().childSections(*section);
    if (index >= DWORD(names.size()))
        return ERROR_NO_MORE_ITEMS;
    name = names.at(index);
    return ERROR_SUCCESS;
}

LONG __RegQueryString(const VOPAREGKEY *key, const QString &name, QString &out)
{
    VopaSet::Value value;
    const LONG status = queryValue(key, name, value);
    if (status == ERROR_SUCCESS)
        out = VopaSet::toString(value);
    return status;
}

LONG __RegQueryDWord(const VOPAREGKEY *key, const QString &name, DWORD &out)
{
    VopaSet::Value value;
    const LONG status = queryValue(key, name, value);
    // toInt's default 0 stands where the value does not read as a number.
    if (status == ERROR_SUCCESS)
        out = DWORD(VopaSet::toInt(value, 0));
    return status;
}

LONG __RegQueryInfoKey(const VOPAREGKEY *key, DWORD *subKeys, DWORD *values)
{
    const auto section = sectionOfKey(key);
    if (!section)
        return ERROR_INVALID_PARAMETER;
    // Either count may be left out by passing null.
    if (subKeys)
        *subKeys = DWORD(VopaSet::instance().childSections(*section).size());
    if (values)
        *values = DWORD(VopaSet::instance().keys(*section).size());
    return ERROR_SUCCESS;
}

LONG __RegDeleteValue(const VOPAREGKEY *key, const QString &name)
{
    const auto section = sectionOfKey(key);
    if (!section)
        return ERROR_INVALID_PARAMETER;
    return VopaSet::instance().removeValue(*section, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG __RegDeleteKey(const VOPAREGKEY *key, const QString &subKey)
{
    const auto section = sectionOfKey(key);
    if (!section || subKey.isEmpty())
        return ERROR_INVALID_PARAMETER;
    // subKey is taken below the key's own section; a key with subkeys is refused, so deletion
    // never removes more than one section.
    const QString target = joined(*section, subKey);
    VopaSet &set = VopaSet::instance();
    if (!set.childSections(target).isEmpty())
        return ERROR_ACCESS_DENIED;
    return set.removeSection(target) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG __RegCloseKey(const VOPAREGKEY *key)
{
    // Closing releases nothing, since a handle holds nothing; it only checks that the key is open.
    return key && key->hKey ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}
