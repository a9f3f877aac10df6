/*
 * Builds the update page: the daily check switch, a read-only summary of the update tool's records
 * and a button that starts the tool at once. The summary is computed once at construction:
 * UpdateFolder finds the record folder, ReadUpdateFiles reads the newest version and the last
 * check day, NextCheckDate works out the following check, and VersionText formats the four lines.
 * Missing data shows as runs of hyphens instead of values.
 */
#include "app/options/COptionDlgEx_Tab5.h"

#include "common/Messages.h"
#include "common/Names.h"
#include "common/StringTable.h"
#include "common/Switches.h"
#include "platform/ProgramFolder.h"
#include "platform/WholeFile.h"
#include "platform/gui/Prompt.h"
#include "platform/ipc/IpcClient.h"
#include "store/CFolderSet.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using Keys = OptionKeys;

// Placeholders for missing values; NextCheckDate treats any text with a hyphen, including both of
// these, as no previous check.
const QString kNone = QStringLiteral("----------------");
const QString kNotFound = QStringLiteral("-----");
const QString kDayFormat = QStringLiteral("yyyy/MM/dd");
constexpr int kUpdateRunning = 62605;
constexpr qint64 kMaxInfo = 64 * 1024;

// The file of that name in folder, its case aside, as the update tool
// writes "update.txt" and the page asks for "Update.txt".
QFileInfo fileNamed(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return QFileInfo(dir.filePath(name));
    for (const QString &entry : dir.entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QFileInfo(dir.filePath(entry));
    }
    return QFileInfo(dir.filePath(name));
}

QString previousCheck(const QString &folder)
{
    const QFileInfo record = fileNamed(folder, QStringLiteral("Update.txt"));
    // A missing or empty record counts as no check; a file whose time cannot be read shows the
    // shorter placeholder instead of a day.
    if (!record.exists() || record.size() == 0)
        return kNone;
    const QDateTime written = record.lastModified();
    return written.isValid() ? written.toLocalTime().date().toString(kDayFormat) : kNotFound;
}

} // namespace

COptionDlgEx_Tab5::COptionDlgEx_Tab5(QWidget *parent)
    : OptionPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    AddCheckBox(layout, IDC_RENNOWDATE, QStringLiteral("1日1回アップデートを確認する"), Keys::Rennowdate);
    auto *versions = new QPlainTextEdit(this);
    Named(versions, IDC_VERSIONS);
    versions->setReadOnly(true);
    versions->setPlainText(VersionText(ReadUpdateFiles(UpdateFolder())));
    layout->addWidget(versions);
    auto *checkNow = new QPushButton(QStringLiteral("今すぐ確認"), this);
    Named(checkNow, IDC_CHECKNOW);
    layout->addWidget(checkNow);
    connect(checkNow, &QPushButton::clicked, this, &COptionDlgEx_Tab5::OnCheckNow);
}

QString COptionDlgEx_Tab5::UpdateFolder()
{
    // An empty app data folder yields an empty path, which ReadUpdateFiles treats as having no
    // records at all.
    const QString data = CFolderSet().GetAppDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Rennowdate");
}

QString COptionDlgEx_Tab5::NewestVersion(const QString &info)
{
    const qsizetype section = info.indexOf(QStringLiteral("[Vopadesk]"));
    // Starting one character before the section marker keeps any earlier Version= line out of the
    // search; with no marker the whole text is searched. For the text Version=abc followed by a
    // line end the result is abc.
    const QString region = section < 0 ? info : info.mid(qMax<qsizetype>(0, section - 1));
    const QString key = QStringLiteral("Version=");
    const qsizetype at = region.indexOf(key);
    if (at < 0)
        return {};
    QString value = region.mid(at + key.size());
    // To the end of its line, also on a last line without a line end.
    const qsizetype end = value.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? value : value.left(end);
}

QString COptionDlgEx_Tab5::NextCheckDate(const QString &previous)
{
    // Hyphenated placeholders are caught here; any other text that does not parse as a day also
    // yields the placeholder in the next step.
    if (previous.contains(u'-'))
        return kNone;
    const QDate day = QDate::fromString(previous, kDayFormat);
    return day.isValid() ? day.addDays(2).toString(kDayFormat) : kNone;
}

COptionDlgEx_Tab5::UpdateFiles COptionDlgEx_Tab5::ReadUpdateFiles(const QString &folder)
{
    UpdateFiles files;
    const QByteArray info =
        folder.isEmpty() ? QByteArray() : ReadWholeFile(QDir(folder).filePath(QStringLiteral("OnlineUpdateInfo.txt")));
    files.newest = NewestVersion(QString::fromLatin1(info.left(kMaxInfo)));
    if (files.newest.isEmpty())
        files.newest = kNone;
    files.previous = folder.isEmpty() ? kNone : previousCheck(folder);
    files.next = NextCheckDate(files.previous);
    return files;
}

QString COptionDlgEx_Tab5::VersionText(const UpdateFiles &files)
{
    // The version number is divided by 1000 and shown with two decimals, so 2500 shows as 2.50.
    const QString current = QString::number(double(kVopaVersion) / 1000.0, 'f', 2);
    return QStringLiteral("現在のバージョン ： %1\r\n\r\n最新のバージョン ： %2\r\n\r\n前回の確認 ： %3\r\n\r\n次回の確認 ： %4")
        .arg(current, files.newest, files.previous, files.next);
}

void COptionDlgEx_Tab5::OnCheckNow()
{
    // An open window of the update tool's class means it is already running, so a warning is shown
    // instead of starting it a second time.
    if (FindWindow(VopaNames::kRennowClass)) {
        Prompt::Warning(this, kUpdateRunning);
        return;
    }
    StartProgram(VopaNames::kRennowProgram, {VopaSwitches::kRennowVersion + VopaNames::kEdition,
                                             VopaSwitches::kRennowDirect, VopaSwitches::kRennowManual});
}

QList<OptionKeys::Write> COptionDlgEx_Tab5::Writes() const
{
    // Option/Update is read by no one; it is written as 0.
    return {CheckWrite(Keys::Rennowdate, IDC_RENNOWDATE), {Keys::Update, 0}};
}

void COptionDlgEx_Tab5::ResetToBeginner()
{
    SetChecked(IDC_RENNOWDATE, true);
}
