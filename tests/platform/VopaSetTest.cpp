/*
 * Exercises VopaSet, a settings store kept in one INI-style file whose section and key names
 * compare without case, and whose backslashes in section names form a tree. Each handle sees
 * another handle's write at its next read, and a write keeps keys other handles wrote, so no
 * writer loses a key, even across processes. A Batch holds writes until it ends. Changes a full
 * disk refuses stay in the handle until a write lands. The profile and registry-style free
 * functions reach the same store once useFile names its file.
 */
#include "platform/VopaRegistry.h"
#include "platform/VopaSet.h"

#include "tests/support/TestChild.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestMount.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <memory>

namespace {

// Keeps only the permission bits, including setuid, setgid and sticky. If stat fails, the zeroed
// struct makes the result 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Each test gets a fresh temporary folder, so registry.ini starts absent.
class VopaSetTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("registry.ini")); }
    QByteArray fileBytes() const { return TestFiles::readFile(path()); }

    QTemporaryDir m_dir;
};

} // namespace

// Missing section, key or file all give the caller's default. getString without a default gives an
// empty string, and getBinary gives an empty optional.
TEST_F(VopaSetTest, AbsentValuesAnswerTheCallersDefault)
{
    VopaSet set(path());
    EXPECT_EQ(set.getInt("Option", "Sound", 7), 7);
    EXPECT_EQ(set.getString("Option", "Mailer", "x"), "x");
    EXPECT_TRUE(set.getString("Option", "Mailer").isEmpty());
    EXPECT_FALSE(set.getBinary("Setting", "HookKeys2").has_value());
    EXPECT_FALSE(QFile::exists(path())); // reading never creates the file
}

// Later writes with other cases change the value but not the stored name. keys() and the written
// file both show the first spelling, "SortMode".
TEST_F(VopaSetTest, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    VopaSet set(path());
    set.writeInt("Tray\\3", "SortMode", 2);
    EXPECT_EQ(set.getInt("TRAY\\3", "sortmode", 0), 2);
    set.writeInt("tray\\3", "SORTMODE", 1);
    EXPECT_EQ(set.getInt("Tray\\3", "SortMode", 0), 1);
    EXPECT_EQ(set.keys("Tray\\3"), QStringList{"SortMode"});
    // Shows the file's layout: a bracketed section line, then its keys on LF-ended lines.
    EXPECT_TRUE(fileBytes().contains("[Tray\\3]\nSortMode="));
}

TEST_F(VopaSetTest, ValuesRoundTripThroughTheFile)
{
    // The length is given explicitly so the embedded zero byte is kept rather than ending the
    // array.
    const QByteArray binary("\x00\x01\xff\x7f", 4);
    // Leading and trailing blanks, quotes, an equals sign, CR LF, a tab and a backslash must all
    // come back unchanged after the file is reread.
    const QString awkward = QStringLiteral(" \"lead\"=x\r\n\tC:\\Vopa Data ");
    {
        VopaSet set(path());
        set.writeInt("Option", "Negative", -1);
        set.writeString("Option", "Japanese", QString::fromUtf8("ゴミ箱"));
        set.writeString("Option", "Awkward", awkward);
        // A string shaped like the "dword:" form stays a string.
        set.writeString("Option", "LooksTyped", "dword:12");
        set.writeString("Option", "Empty", "");
        // A ']' in a section name and '=' in a key name must not end the name.
        set.writeString("Odd]Section", "key=with=equals", "v");
        set.writeBinary("Setting", "HookKeys2", binary);
    }
    VopaSet set(path());
    EXPECT_EQ(set.getInt("Option", "Negative", 0), -1);
    EXPECT_EQ(set.getString("Option", "Japanese"), QString::fromUtf8("ゴミ箱"));
    EXPECT_EQ(set.getString("Option", "Awkward"), awkward);
    EXPECT_EQ(set.getString("Option", "LooksTyped"), "dword:12");
    EXPECT_EQ(set.getString("Option", "Empty", "default"), "");
    EXPECT_EQ(set.getString("Odd]Section", "key=with=equals"), "v");
    EXPECT_EQ(set.getBinary("Setting", "HookKeys2").value(), binary);
}

// Traced for Two: "x\r\r\r\n" drops only the CR LF pair, leaving "x\r\r". The unterminated last
// line "end\r\r" loses one final CR, giving "end\r".
TEST_F(VopaSetTest, AValueEndingInCarriageReturnsKeepsThemThroughRewrites)
{
    // Written by another program: the CR before each line's LF ends the
    // line, the others belong to the value.
    TestFiles::writeFile(path(), "[Option]\r\nOne=abc\r\r\nTwo=x\r\r\r\nLast=end\r\r");
    VopaSet set(path());
    // Three rounds check that each rewrite writes the trailing CRs so the next read gets them back
    // unchanged.
    for (int rewrite = 0; rewrite < 3; ++rewrite) {
        SCOPED_TRACE(rewrite);
        EXPECT_EQ(set.getString("Option", "One"), "abc\r");
        EXPECT_EQ(set.getString("Option", "Two"), "x\r\r");
        EXPECT_EQ(set.getString("Option", "Last"), "end\r");
        set.writeInt("Option", "Count", rewrite);
        EXPECT_EQ(VopaSet(path()).getString("Option", "One"), "abc\r");
    }
}

TEST_F(VopaSetTest, IntegersAreReadFromTextAsIniFilesDo)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; written by hand\n[Option]\nA=12\nB= -3 apples\nC=abc\nD=dword:0000000a\n");
    f.close();
    // The second argument turns on INI use, which isIniUse reports.
    VopaSet set(path(), true);
    EXPECT_TRUE(set.isIniUse());
    EXPECT_EQ(set.getInt("Option", "A", 0), 12);
    // " -3 apples" reads as -3: leading blanks are skipped and text after the number is ignored.
    // "abc" has no number, so C gives the default 5.
    EXPECT_EQ(set.getInt("Option", "B", 0), -3);
    EXPECT_EQ(set.getInt("Option", "C", 5), 5);
    // The hexadecimal dword form is read as 10, and getString renders it in decimal.
    EXPECT_EQ(set.getInt("Option", "D", 0), 10);
    EXPECT_EQ(set.getString("Option", "D"), "10");
}

TEST_F(VopaSetTest, ASecondHandleSeesEveryWriteAtItsNextRead)
{
    VopaSet a(path());
    VopaSet b(path());
    EXPECT_EQ(b.getInt("Setting", "GetTray", 1000), 1000);
    a.writeInt("Setting", "GetTray", 1234);
    // b sees a's write without being reopened.
    EXPECT_EQ(b.getInt("Setting", "GetTray", 1000), 1234);
    b.writeString("Setting", "Other", "x");
    EXPECT_EQ(a.getString("Setting", "Other"), "x");
    // b's write kept the key a wrote instead of replacing the file with b's own view.
    EXPECT_EQ(a.getInt("Setting", "GetTray", 0), 1234); // b's write kept a's key
}

TEST_F(VopaSetTest, SectionsFormATreeOfKeys)
{
    VopaSet set(path());
    set.writeInt("Tray", "Count", 2);
    set.writeInt("Tray\\1", "ID", 11);
    set.writeInt("Tray\\2", "ID", 12);
    set.writeInt("Tray\\2\\Deep", "X", 1);
    set.writeInt("Trays", "X", 1);
    // The name matches without case and gives direct children only. "2\\Deep" is a grandchild and
    // "Trays" only shares the prefix, so neither appears.
    EXPECT_EQ(set.childSections("tray"), (QStringList{"1", "2"}));
    // Removing a section removes its whole subtree, leaving sibling "Trays".
    EXPECT_TRUE(set.removeSection("TRAY\\2"));
    EXPECT_FALSE(set.hasSection("Tray\\2\\Deep"));
    EXPECT_TRUE(set.hasSection("Trays"));
    EXPECT_TRUE(set.removeValue("Tray\\1", "id"));
    EXPECT_EQ(set.getInt("Tray\\1", "ID", -1), -1);
}

TEST_F(VopaSetTest, ABatchWritesTheFileOnce)
{
    VopaSet set(path());
    set.writeInt("A", "k", 0);
    // Snapshot taken before the batch, to show that none of its 50 writes reach the file early.
    const QByteArray before = fileBytes();
    {
        VopaSet::Batch batch(set);
        for (int i = 0; i < 50; ++i)
            set.writeInt("Window\\Main", QStringLiteral("k%1").arg(i), i);
        EXPECT_EQ(fileBytes(), before);
    }
    // Once the batch ends, a fresh handle finds the last key, so the held writes reached the file.
    VopaSet other(path());
    EXPECT_EQ(other.getInt("Window\\Main", "k49", -1), 49);
}

TEST_F(VopaSetTest, ChangesAFullDiskRefusesAreKeptAndWrittenWithTheNextWriteThatLands)
{
    QString why;
    const std::unique_ptr<TestMount> disk = TestMount::smallDisk(&why);
    if (!disk)
        GTEST_SKIP() << why.toStdString();
    const QString file = disk->path() + QStringLiteral("/registry.ini");
    VopaSet set(file);
    // Written while there is room, so the file holds Dropped before the disk fills.
    set.writeInt("Option", "Dropped", 1);
    int refusals = 0;
    // The listener is set on the class, not on this handle.
    VopaSet::setRefusalListener([&refusals] { ++refusals; });
    ASSERT_TRUE(disk->fill());

    // Both changes fail to land and return false. They stay pending in the handle.
    EXPECT_FALSE(set.writeInt("Option", "StatusBar", 1));
    EXPECT_FALSE(set.removeValue("Option", "Dropped"));
    // Heard of once; read back as written; the file as it was.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(set.refusal(), ENOSPC);
    EXPECT_TRUE(set.hasUnwritten());
    // This handle reads its own pending changes: the new value, and Dropped as removed, while a
    // fresh handle still finds Dropped in the file.
    EXPECT_EQ(set.getInt("Option", "StatusBar", 0), 1);
    EXPECT_EQ(set.getInt("Option", "Dropped", -1), -1);
    EXPECT_EQ(VopaSet(file).getInt("Option", "Dropped", -1), 1);

    // Room again: another program writes first; the kept changes stand
    // over its contents and land with the next write.
    disk->makeRoom();
    // A write by another handle lands first. The pending changes must then lie over its contents,
    // not over the stale copy.
    VopaSet(file).writeInt("Option", "Other", 5);
    EXPECT_EQ(set.getInt("Option", "StatusBar", 0), 1);
    // The pending write brings both changes into the file, and hasUnwritten turns false.
    EXPECT_TRUE(set.writeUnwritten());
    EXPECT_FALSE(set.hasUnwritten());
    VopaSet written(file);
    EXPECT_EQ(written.getInt("Option", "StatusBar", 0), 1);
    // Other's key survives, so the pending changes merged with the other handle's write.
    EXPECT_EQ(written.getInt("Option", "Other", 0), 5);
    EXPECT_EQ(written.getInt("Option", "Dropped", -1), -1);
    // Cleared because the listener captures the local counter, which dies with this test.
    VopaSet::setRefusalListener({});
}

TEST_F(VopaSetTest, ProfileAndRegistryCallsShareOneStore)
{
    VopaSet::useFile(path());
    // The profile calls write section Setting, which the registry path below opens as a key.
    __WriteProfileString("Setting", "Name", QString::fromUtf8("箱"));
    __WriteProfileInt("Setting", "Number", 42);
    const BYTE bytes[] = {1, 2, 3};
    __WriteProfileBinary("Setting", "Keys", bytes, 3);

    HKEY handle = 0;
    ASSERT_EQ(__RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qel\\Vopa\\Setting", 0, KEY_READ, &handle),
              ERROR_SUCCESS);
    const VOPAREGKEY key{handle, RegKeyFullName(HKEY_CURRENT_USER, "Software\\Qel\\Vopa\\Setting")};

    QString text;
    // The lowercase name finds "Name", because registry names compare without case too.
    EXPECT_EQ(__RegQueryString(&key, "name", text), ERROR_SUCCESS);
    EXPECT_EQ(text, QString::fromUtf8("箱"));

    DWORD type = 0, size = 0;
    // A null data pointer asks only for type and size: a dword is 4 bytes.
    EXPECT_EQ(__RegQueryValueEx(&key, "Number", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    DWORD number = 0;
    EXPECT_EQ(__RegQueryValueEx(&key, "Number", nullptr, &type, reinterpret_cast<BYTE *>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 42u);

    BYTE small[2];
    size = sizeof small;
    // A 2-byte buffer cannot take the 3 stored bytes. The call reports ERROR_MORE_DATA and sets
    // size to 3, the size needed.
    EXPECT_EQ(__RegQueryValueEx(&key, "Keys", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 3u);

    const DWORD seven = 7;
    EXPECT_EQ(__RegSetValueEx(&key, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&seven), 4),
              ERROR_SUCCESS);
    // A value set through the registry calls is read back through the profile call, with names in
    // other cases.
    EXPECT_EQ(__GetProfileInt("SETTING", "seven", 0), 7);
    EXPECT_EQ(__RegDeleteValue(&key, "Seven"), ERROR_SUCCESS);
    EXPECT_EQ(__RegQueryDWord(&key, "Seven", number), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(__RegCloseKey(&key), ERROR_SUCCESS);
}

// Only keys under the store's own path exist.
TEST_F(VopaSetTest, RegistryKeysOutsideTheStoreDoNotExist)
{
    VopaSet::useFile(path());
    HKEY handle = 0;
    EXPECT_EQ(__RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Internet Explorer", 0, KEY_READ, &handle),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(__RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Qel\\Vopa", 0, KEY_READ, &handle),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(__RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Qel\\Vopa\\Missing", 0, KEY_READ, &handle),
              ERROR_FILE_NOT_FOUND);
    // Creating a key outside the store is refused, not just missing.
    EXPECT_EQ(__RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Other", 0, {}, 0, KEY_ALL_ACCESS, nullptr, &handle),
              ERROR_ACCESS_DENIED);
    // A key with a sub-key cannot be deleted, as on Windows.
    ASSERT_EQ(__RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Qel\\Vopa\\Tag\\1", 0, {}, 0, KEY_ALL_ACCESS,
                               nullptr, &handle),
              ERROR_SUCCESS);
    const VOPAREGKEY root{handle, RegKeyFullName(HKEY_CURRENT_USER, "Software\\Qel\\Vopa")};
    // Deleting Tag, which still holds sub-key 1, is refused.
    EXPECT_EQ(__RegDeleteKey(&root, "Tag"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(__RegDeleteKey(&root, "Tag\\1"), ERROR_SUCCESS);
    QString name;
    // After its only sub-key is deleted, Tag remains and is enumerated at index 0.
    EXPECT_EQ(__RegEnumKeyEx(&root, 0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Tag");
}

// Child process: writes 100 keys spread over three sections, each key named by the given prefix
// and its index.
VOPA_TEST_CHILD(settingsWriter)
{
    VopaSet set(args.at(0));
    const QString prefix = args.at(1);
    for (int i = 0; i < 100; ++i)
        set.writeInt(QStringLiteral("Section%1").arg(i % 3), prefix + QString::number(i), i);
    return 0;
}

// Both writers run at once. Every one of the 200 keys must survive, so each write merges with the
// file as it then stands.
TEST_F(VopaSetTest, TwoProcessesWritingAtOnceLoseNoKey)
{
    std::unique_ptr<QProcess> a(TestChild::start("settingsWriter", {path(), "a"}));
    std::unique_ptr<QProcess> b(TestChild::start("settingsWriter", {path(), "b"}));
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    ASSERT_EQ(a->exitCode(), 0) << a->readAll().toStdString();
    ASSERT_EQ(b->exitCode(), 0) << b->readAll().toStdString();

    VopaSet set(path());
    for (int i = 0; i < 100; ++i) {
        const QString section = QStringLiteral("Section%1").arg(i % 3);
        EXPECT_EQ(set.getInt(section, QStringLiteral("a%1").arg(i), -1), i);
        EXPECT_EQ(set.getInt(section, QStringLiteral("b%1").arg(i), -1), i);
    }
}

// The value read becomes the exit status, or -1 when absent.
VOPA_TEST_CHILD(settingsReader)
{
    return VopaSet(args.at(0)).getInt("Shared", "Value", -1);
}

TEST_F(VopaSetTest, AnotherProcessReadsWhatThisOneWrote)
{
    VopaSet set(path());
    set.writeInt("Shared", "Value", 33);
    // 33 and 34 fit within an exit status, so the child's read comes back unchanged.
    EXPECT_EQ(TestChild::run("settingsReader", {path()}).exitCode, 33);
    set.writeInt("Shared", "Value", 34);
    EXPECT_EQ(TestChild::run("settingsReader", {path()}).exitCode, 34);
}

TEST_F(VopaSetTest, AVopaIniInTheProgramFolderSwitchesToPortableUse)
{
    bool ini = true;
    // No vopa.ini in the given folder gives the per-user path under XDG_CONFIG_HOME and sets ini
    // to false.
    const QString user = VopaSet::defaultPath(m_dir.path(), &ini);
    EXPECT_FALSE(ini);
    EXPECT_TRUE(user.endsWith("/Qel/Vopa/registry.ini"));
    EXPECT_TRUE(user.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));

    // An empty vopa.ini in the program folder is enough to switch to it, with ini true.
    QFile(m_dir.filePath("vopa.ini")).open(QIODevice::WriteOnly);
    EXPECT_EQ(VopaSet::defaultPath(m_dir.path(), &ini), m_dir.filePath("vopa.ini"));
    EXPECT_TRUE(ini);
}

// The settings name papers by their headings: under Debian's umask, and
// even where an older file let others read it, they are the user's alone.
// A settings file kept beside the program is as its folder allows.
TEST_F(VopaSetTest, TheSettingsAreReadByTheUserAlone)
{
    // With umask 022 a new file would be readable by group and others. The old umask is restored
    // at the end.
    const mode_t umask = ::umask(022);
    {
        VopaSet set(path());
        set.writeString("Recent", "File1", QString::fromUtf8("/箱/秘密の見出し.txt"));
    }
    EXPECT_EQ(modeOf(path()) & 077, 0u);
    // The file is loosened to 0644 by hand; the next write must take group and other bits away
    // again.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        VopaSet set(path());
        set.writeInt("Option", "Sound", 1);
    }
    EXPECT_EQ(modeOf(path()) & 077, 0u);

    const QString portable = m_dir.filePath(QStringLiteral("vopa.ini"));
    {
        // A file in portable INI use keeps what the umask allows: read for group and others.
        VopaSet set(portable, true);
        set.writeInt("Option", "Sound", 1);
    }
    EXPECT_EQ(modeOf(portable) & 077, 044u);
    ::umask(umask);
}
