/*
 * Registers a convert and a reload command for each entry of Codes(), and lays out the two
 * submenus from the first eight. A conversion asks first, settles the open paper and reads its
 * file in the code it was read in. It then rewrites the declarations, encodes the text in the
 * target and saves it after a backup, then opens the paper again forced to the target. A reload
 * only sets the loader's forced code and path and opens the paper again. ShowConvMessage makes one
 * message box on first use and keeps it as long as this object.
 */
#include "app/editing/CharsetCommands.h"

#include "app/editing/CConvMessageDlg.h"
#include "app/editing/CCharsetReloadDlg.h"
#include "app/hosts/FrameHost.h"
#include "app/frame/FrameSettings.h"
#include "app/papers/PaperRoad.h"
#include "common/CommandIds.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditEx.h"
#include "editors/CWBParent.h"
#include "editors/IBrowserFrame.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "platform/gui/Prompt.h"
#include "store/CFileSet.h"
#include "store/PaperText.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/PaperCharset.h"

#include <QFile>

namespace {

using Item = CommandTable::MenuItem;

} // namespace

const QList<CharsetCommands::Code> &CharsetCommands::Codes()
{
    // The order is used by MenuLayout: items 0-3 stand at the top and 4-7 under その他. dos-874 and
    // _autodetect_all get commands named by their code but sit in neither submenu. Being static,
    // the list lives on, so references into it stay valid.
    static const QList<Code> codes = {
        {ID_CONVERT_SHIFT_JIS, ID_RELOAD_SHIFT_JIS, "Shift-JIS", "Shift-JIS", "shift-jis", "Shift_JIS"},
        {ID_CONVERT_EUC_JP, ID_RELOAD_EUC_JP, "EUC-JP", "EUC-JP", "euc-jp", "EUC-JP"},
        {ID_CONVERT_UTF8, ID_RELOAD_UTF8, "UTF-8", "UTF-8", "utf-8", "UTF-8"},
        {ID_CONVERT_WESTERN, ID_RELOAD_WESTERN, "欧文", "欧文", "iso-8859-1", "iso-8859-1"},
        {ID_CONVERT_GB2312, ID_RELOAD_GB2312, "簡体中国語(GB2312)", "簡体中国語(GB2312)", "gb2312", "gb2312"},
        {ID_CONVERT_BIG5, ID_RELOAD_BIG5, "繁体中国語(BIG5)", "繁体中国語(BIG-5)", "big5", "big5"},
        {ID_CONVERT_EUC_KR, ID_RELOAD_EUC_KR, "韓国語(H)", "韓国語(H)", "euc-kr", "euc_kr"},
        {ID_CONVERT_JOHAB, ID_RELOAD_JOHAB, "韓国語(JOHAB)", "韓国語(JOHAB)", "johab", "johab"},
        {ID_CONVERT_DOS874, ID_RELOAD_DOS874, nullptr, nullptr, "dos-874", "dos-874"},
        {ID_CONVERT_AUTODETECT, ID_RELOAD_AUTODETECT, nullptr, nullptr, "_autodetect_all", "_autodetect_all"},
    };
    return codes;
}

CharsetCommands::CharsetCommands(const FrameContext &frame)
    : m_frame(frame)
{
}

CharsetCommands::~CharsetCommands() = default;

QString CharsetCommands::OpenPaperPath() const
{
    return m_frame.files.GetPaperPath(CFileSet::kCurrent);
}

void CharsetCommands::RegisterCommands(CommandTable &commands)
{
    // A paper shown as data is no text to convert.
    const auto editable = [this] {
        // Conversion needs a saved, writable paper that the paper road does not mark as not
        // editable.
        return !m_frame.files.IsNewPaper() && !m_frame.files.IsReadOnly() && !m_frame.parts.papers->m_bNotEditable;
    };
    for (const Code &code : Codes()) {
        const QString name = QString::fromLatin1(code.code);
        CommandTable::Command convert;
        convert.text = code.convertText ? QString::fromUtf8(code.convertText) : name;
        convert.enabled = editable;
        convert.checked = [this, name] {
            QString remembered;
            // The item is checked by comparing its code with the code remembered for the open
            // paper's path, through IsItemMarked.
            m_frame.files.GetRememberedCharset(OpenPaperPath(), remembered);
            return PaperCharset::IsItemMarked(name, remembered);
        };
        convert.run = [this, name] { ConvertPaperCharset(name); };
        commands.Add(code.convertId, convert);
        // Reload is enabled for any saved paper, read-only ones too, since it leaves the file as
        // it is. The lambda holds code by reference into the static list.
        commands.Add(code.reloadId, {code.reloadText ? QString::fromUtf8(code.reloadText) : name, {},
                                     [this] { return !m_frame.files.IsNewPaper(); }, {}, {},
                                     [this, &code] { ReloadInCharset(code); }});
    }
}

QList<CommandTable::MenuItem> CharsetCommands::MenuLayout()
{
    const auto submenu = [](bool convert) {
        const auto id = [convert](const Code &code) { return convert ? code.convertId : code.reloadId; };
        const QList<Code> &codes = Codes();
        // The items are picked by index, so reordering Codes() moves them between the top and その他.
        return QList<Item>{id(codes[0]), id(codes[1]), id(codes[2]), id(codes[3]),
                           {QStringLiteral("その他"), {id(codes[4]), id(codes[5]), id(codes[6]), id(codes[7])}}};
    };
    return {{QStringLiteral("文字コード変換"), submenu(true)}, {QStringLiteral("文字コード指定再読込"), submenu(false)}};
}

bool CharsetCommands::ReadOpenPaper(const QString &path, QString &text) const
{
    // The paper as saved a moment ago: never a file a link put in its
    // place since leads to, which the save would then carry into the box.
    const AtomicFile::Held read = m_frame.files.ReadPaperToRewrite(path);
    if (!read.isRead())
        return false;
    // In the code it was read in; data, which no code reads whole, is not
    // converted.
    QString fallback;
    m_frame.files.GetDefaultCharset(fallback);
    // The default code is the fallback for the reading. Read gives nothing for data, and the paper
    // is then not converted.
    std::optional<PaperCharset::Reading> reading = PaperCharset::Read(
        m_frame.converter, path, read.bytes, fallback, m_frame.parts.papers->Loader().m_strOpenCharset);
    if (!reading)
        return false;
    // The text is carried on with CR LF line ends.
    text = PaperText::WithCrLf(std::move(reading->text));
    return true;
}

void CharsetCommands::ConvertPaperCharset(const QString &target)
{
    QWidget *window = m_frame.host.Window();
    if (m_frame.files.IsNewPaper()) {
        Prompt::Warning(window, IDS_CONVERT_NEEDS_PAPER);
        return;
    }
    const QString path = OpenPaperPath();
    QString current;
    m_frame.files.GetRememberedCharset(path, current);
    // Choosing the code already remembered does nothing, without a question.
    if (current == target)
        return;
    const QString question = LoadString(IDS_ASK_CONVERT_CHARSET)
                                 .arg(PaperCharset::DisplayName(current), PaperCharset::DisplayName(target));
    // A letter the new code cannot hold is lost with the conversion.
    if (Prompt::AskBeforeLosing(window, question, Prompt::YesNo, Prompt::QuestionIcon) != Prompt::Yes)
        return;
    PaperRoad &papers = *m_frame.parts.papers;
    // What was typed is written first; a page edited in the browser too.
    papers.SettleOpenPaper();
    QString text;
    if (!ReadOpenPaper(path, text)) {
        Prompt::Information(window, IDS_READ_FAILED);
        return;
    }
    const PaperFormat format = papers.Loader().OpenFormat();
    // own is the text encoded back in its current code, taken before the declarations change, for
    // the test below.
    const std::optional<QByteArray> own = PaperText::Encode(m_frame.converter, text, papers.OpenCharset(), format);
    // The declarations are rewritten before encoding, so the saved bytes name the target.
    text = PaperCharset::RewriteDeclarations(text, target);
    // A code that cannot hold the paper leaves it as it is, in its code;
    // so does one whose next opening would not read back the stray bytes
    // that its own code's does.
    const std::optional<QByteArray> bytes = PaperText::Encode(m_frame.converter, text, target, format);
    if (!bytes) {
        Prompt::Information(window, PaperCharset::CannotHoldMessage(m_frame.converter, text, target));
        return;
    }
    // The conversion is refused only when the text has stray bytes, the target's bytes would not
    // open as written, and the current code's bytes would. If the current code cannot reproduce
    // them either, it goes on.
    if (StrayBytes::Contains(text) && !papers.OpensAsWritten(*bytes, target) && own
        && papers.OpensAsWritten(*own, papers.OpenCharset())) {
        Prompt::Information(window, PaperCharset::NotOpenedMessage(text, target));
        return;
    }
    // The code is remembered and a backup made before the save. A failed save shows its error, and
    // the paper is still opened again in the target.
    m_frame.files.RememberCharset(path, target);
    papers.MakeBackupCopy();
    QString error;
    if (!m_frame.files.SavePaperText(text, QString(), TRUE, target, papers.Loader().OpenFormat(), &error))
        Prompt::Information(window, error);
    // Shown again, read in the new code.
    papers.Loader().m_strForcedCharset = target;
    papers.Loader().m_strForcedPath = path;
    if (m_frame.panes.mainHost && m_frame.panes.mainHost->GetBrowser())
        papers.ShowFileInBrowser(path);
    m_frame.browser.OpenPath(path, false);
}

void CharsetCommands::ReloadInCharset(const Code &code)
{
    PaperLoader &loader = m_frame.parts.papers->Loader();
    // The forced-reload flag is set before the notice, whether or not the notice is shown.
    loader.m_bForcedReload = 1;
    // Once the notice's OK has written a nonzero CHARSET_RELOAD_NOMESSAGE, the notice is skipped.
    if (!__GetProfileInt(QStringLiteral("Option"), QStringLiteral("CHARSET_RELOAD_NOMESSAGE"), 0)) {
        CCharsetReloadDlg notice(QString::fromLatin1(code.noticeName), m_frame.host.Window());
        Prompt::Run(notice);
    }
    loader.m_strForcedCharset = QString::fromLatin1(code.code);
    loader.m_strForcedPath = OpenPaperPath();
    // Opens the current selection again, now under the forced code and path.
    m_frame.parts.papers->OpenPaper(m_frame.files.GetCurSel(), TRUE, FALSE);
}

void CharsetCommands::ShowConvMessage(const QString &text)
{
    // Made once and reused. show() leaves the box modeless over the frame.
    if (!m_convMessage)
        m_convMessage = std::make_unique<CConvMessageDlg>(m_frame.host.Window());
    m_convMessage->SetText(text);
    m_convMessage->show();
}
