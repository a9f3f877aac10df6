#include "editors/CEditCore.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "editors/CEditFrame.h"
#include "platform/VopaSet.h"
#include "platform/WholeFile.h"
#include "platform/gui/MessageBeep.h"
#include "store/PaperText.h"
#include "store/codec/PaperCharset.h"
#include "store/codec/StrayBytes.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHeadingLimit = 500;

bool isIndentChar(QChar c)
{
    return c == u'\u3000' || c == u' ' || c == u'\t';
}

bool isMarker(QChar c)
{
    return c == kMarkerOpen || c == kMarkerClose;
}

QString toLf(QString text)
{
    return text.replace(kCrLf, QStringLiteral("\n"));
}

// The positions of one marker character in text, offset by base.
std::vector<int> markersIn(QStringView text, char16_t marker, int base)
{
    std::vector<int> positions;
    for (qsizetype i = text.indexOf(QChar(marker)); i >= 0; i = text.indexOf(QChar(marker), i + 1))
        positions.push_back(base + int(i));
    return positions;
}

// The pairs of the markers at opens and closes (each in order): a ｢ pairs
// with the first ｣ after it; markers inside a pair, a ｣ before any ｢ and a
// ｢ without a later ｣ belong to no pair. One walk over both lists.
std::vector<MARKERPAIR> pairsOf(const std::vector<int> &opens, const std::vector<int> &closes)
{
    std::vector<MARKERPAIR> pairs;
    auto close = closes.begin();
    for (auto open = opens.begin(); open != opens.end();) {
        const int at = *open;
        close = std::find_if(close, closes.end(), [at](int p) { return p > at; });
        if (close == closes.end())
            break;
        pairs.push_back({at, *close});
        const int closed = *close;
        open = std::find_if(open, opens.end(), [closed](int p) { return p > closed; });
    }
    return pairs;
}

} // namespace

int GetMarkerStrings(const QString &extension, QByteArray &open, QByteArray &close)
{
    if (extension.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0) {
        open = "[[";
        close = "]]";
        return 2;
    }
    if (extension.compare(QLatin1String(".html"), Qt::CaseInsensitive) == 0) {
        open = QByteArray(1, char(0xA2));
        close = QByteArray(1, char(0xA3));
        return 1;
    }
    open.clear();
    close.clear();
    return 0;
}

CEditCore::CEditCore(CEditFrame *frame)
    : m_pFrame(frame)
{
    SetOwner(this);
    RegisterCommands(m_commands);
    m_commands.SetRefusal([this](UINT) { Beep(); });
}

CEditCore::~CEditCore() = default;

void CEditCore::Beep()
{
    MessageBeep(0xFFFFFFFF);
}

void CEditCore::RefuseWriteProtected()
{
    Beep();
    if (m_pFrame)
        m_pFrame->TellWriteProtected();
}

// ---------------------------------------------------------------- text

void CEditCore::SetText(const QString &text)
{
    m_linkRanges.clear();
    if (m_pFrame)
        m_pFrame->StopLoaderThreads();
    IndexMarkers(text);
    RebuildMarkerPairs();
    SetWindowText(text);
    ClearUndo();
    UpdateMargins(TRUE);
}

void CEditCore::SetTextDirect(const QString &text, const QList<MARKERPAIR> &pairs)
{
    IndexMarkers(text);
    SetWindowText(text);
    m_markerPairs.assign(std::vector<MARKERPAIR>(pairs.begin(), pairs.end()));
}

void CEditCore::IndexMarkers(QStringView text)
{
    m_opens.assign(markersIn(text, kMarkerOpen, 0));
    m_closes.assign(markersIn(text, kMarkerClose, 0));
}

BOOL CEditCore::GetSelText(QString &out) const
{
    out = GetSelectedText();
    return !out.isEmpty();
}

void CEditCore::GetHeadingTitle(QString &out) const
{
    out = GetTextRange(0, std::min(HardLineEnd(0), kHeadingLimit));
}

void CEditCore::SelectHeadingLine(BOOL scroll)
{
    // The whole first line, also when it wraps: the frame replaces it by a
    // heading made from all of it.
    const int end = HardLineEnd(0);
    const QString line = GetTextRange(0, end);
    int selEnd = end;
    const int dot = int(line.lastIndexOf(u'.'));
    if (dot >= 0 && m_pFrame
        && line.sliced(dot).compare(m_pFrame->GetOpenPaperExt(), Qt::CaseInsensitive) == 0)
        selEnd = dot;
    SetSel(0, selEnd, scroll);
    Redraw();
}

void CEditCore::SelectHeading()
{
    SelectHeadingLine(TRUE);
}

void CEditCore::SelectHeading(const QString &newHeading)
{
    SelectHeadingLine(FALSE);
    BeginUndo();
    ReplaceSel(newHeading);
    Redraw();
    SetInsertedText(newHeading);
    AddUndo(KindPlain);
}

BOOL CEditCore::SetReadOnlyFlag(BOOL readOnly)
{
    m_bReadOnly = readOnly;
    return TRUE;
}

void CEditCore::LoadEditOptions()
{
    m_bAutoIndent = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("AutoIndent"), 0);
    m_bSelAll = __GetProfileInt(QStringLiteral("Option"), QStringLiteral("SelAll"), 0);
}

BOOL CEditCore::IsTextPaper() const
{
    const QString ext = m_pFrame ? m_pFrame->GetOpenPaperExt() : QStringLiteral(".txt");
    return ext.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- marker pairs

QList<MARKERPAIR> CEditCore::BuildMarkerPairs(QStringView text)
{
    const std::vector<MARKERPAIR> pairs = pairsOf(markersIn(text, kMarkerOpen, 0), markersIn(text, kMarkerClose, 0));
    return QList<MARKERPAIR>(pairs.begin(), pairs.end());
}

void CEditCore::RebuildMarkerPairs()
{
    m_markerPairs.assign(pairsOf(m_opens.toVector(), m_closes.toVector()));
}

std::optional<MARKERPAIR> CEditCore::NextPairFrom(int pos) const
{
    // The pair rule over the positions of the markers: the first ｢ from pos
    // and the first ｣ after it.
    const int open = m_opens.partitionPoint([pos](int p) { return p < pos; });
    if (open == m_opens.size())
        return std::nullopt;
    const MARKERPAIR pair{m_opens.at(open), 0};
    const int close = m_closes.partitionPoint([&pair](int p) { return p <= pair.nOpen; });
    if (close == m_closes.size())
        return std::nullopt;
    return MARKERPAIR{pair.nOpen, m_closes.at(close)};
}

QList<MARKERPAIR> CEditCore::GetMarkerPairs() const
{
    const std::vector<MARKERPAIR> pairs = m_markerPairs.toVector();
    return QList<MARKERPAIR>(pairs.begin(), pairs.end());
}

int CEditCore::ClassifyMarkers(QStringView text, int *count)
{
    const QChar open(kMarkerOpen), close(kMarkerClose);
    if (count)
        *count = int(text.count(open) + text.count(close));
    const qsizetype firstOpen = text.indexOf(open), firstClose = text.indexOf(close);
    const qsizetype lastOpen = text.lastIndexOf(open), lastClose = text.lastIndexOf(close);
    int kind = 0;
    if (firstClose >= 0 && (firstOpen < 0 || firstClose < firstOpen))
        kind |= 1;
    if (lastOpen >= 0 && (lastClose < 0 || lastOpen > lastClose))
        kind |= 2;
    return kind;
}

int CEditCore::FindPairClosingFrom(int pos) const
{
    const int i = m_markerPairs.partitionPoint([pos](const MARKERPAIR &p) { return p.nClose < pos; });
    return i == m_markerPairs.size() ? -1 : i;
}

int CEditCore::FindPairOfMarker(int pos) const
{
    const int i = FindPairClosingFrom(pos);
    if (i < 0)
        return -1;
    const MARKERPAIR p = m_markerPairs.at(i);
    return p.nOpen == pos || p.nClose == pos ? i : -1;
}

QString CEditCore::StripMarkers(QString text)
{
    text.remove(QChar(kMarkerOpen));
    text.remove(QChar(kMarkerClose));
    return text;
}

// ---------------------------------------------------------------- changes

void CEditCore::UpdateMarkerIndex(int start, int oldEnd, int newEnd)
{
    // The markers of [start, oldEnd) make way for those of the new text; the
    // later ones move along.
    const QString inserted = GetTextRange(start, newEnd);
    const auto update = [&](MarkerList &list, char16_t marker) {
        const int first = list.partitionPoint([start](int p) { return p < start; });
        const int last = list.partitionPoint([oldEnd](int p) { return p < oldEnd; });
        list.replace(first, last, newEnd - oldEnd, markersIn(inserted, marker, start));
    };
    update(m_opens, kMarkerOpen);
    update(m_closes, kMarkerClose);
}

void CEditCore::UpdateMarkerPairs(int start, int oldEnd, int newEnd)
{
    // The same table as a full rebuild, found by following the pair rule
    // only from the last pair that closed before the edit until it runs into
    // a pair that the old table had too: from there on the markers and the
    // pairs are the old ones, shifted.
    const int delta = newEnd - oldEnd;
    const PairList &old = m_markerPairs;
    const int closing = FindPairClosingFrom(start);
    const int keep = closing < 0 ? old.size() : closing;
    // An old position in the new text; -1 for one the edit removed.
    const auto moved = [&](int p) { return p < start ? p : (p < oldEnd ? -1 : p + delta); };
    const auto shifted = [&](const MARKERPAIR &p) { return MARKERPAIR{moved(p.nOpen), moved(p.nClose)}; };
    std::vector<MARKERPAIR> fresh;
    int resume = old.size(); // old pairs from here on stay, shifted
    int j = keep;
    std::optional<MARKERPAIR> pair = NextPairFrom(keep > 0 ? old.at(keep - 1).nClose + 1 : 0);
    for (; pair; pair = NextPairFrom(pair->nClose + 1)) {
        if (pair->nOpen >= newEnd) {
            while (j < old.size() && shifted(old.at(j)).nOpen < pair->nOpen)
                ++j;
            if (j < old.size() && shifted(old.at(j)) == *pair) {
                resume = j;
                break;
            }
        }
        fresh.push_back(*pair);
    }

    // What looks different: the pairs that went and the ones that came,
    // unless they are the same pairs moved along with the text.
    bool same = resume - keep == int(fresh.size());
    for (int i = 0; same && i < int(fresh.size()); ++i)
        same = shifted(old.at(keep + i)) == fresh[size_t(i)];
    if (!same) {
        int from = INT_MAX, to = -1;
        // A removed marker's place is the edit's start.
        const auto place = [&](int p) { return moved(p) < 0 ? start : moved(p); };
        for (int i = keep; i < resume; ++i) {
            from = std::min(from, place(old.at(i).nOpen));
            to = std::max(to, place(old.at(i).nClose));
        }
        for (const MARKERPAIR &p : fresh) {
            from = std::min(from, p.nOpen);
            to = std::max(to, p.nClose);
        }
        MarkerPairsChanged(from, to);
    }
    m_markerPairs.replace(keep, resume, delta, fresh);
}

void CEditCore::OnTextChanged(int start, int oldEnd, int newEnd)
{
    // The table follows every edit, whatever made it.
    UpdateMarkerIndex(start, oldEnd, newEnd);
    UpdateMarkerPairs(start, oldEnd, newEnd);
    // Links belong to the text they were found in, whoever changed it.
    StopLinkScan();
    if (!m_linkRanges.isEmpty())
        m_linkRanges.clear();
    if (m_bIgnoreChange) {
        m_bIgnoreChange = 0;
        return;
    }
    if (m_bBackupPending) {
        m_bBackupPending = 0;
        if (m_pFrame)
            m_pFrame->MakeBackupCopy();
    }
    if (!m_bReadOnly && m_pFrame)
        m_pFrame->ArmSaveTimer(300);
    UpdateMargins(FALSE);
}

void CEditCore::ReplaceRecorded(int start, int end, const QString &text, int kind)
{
    SetSel(start, end, FALSE);
    BeginUndo();
    ReplaceSel(text);
    SetInsertedText(text);
    AddUndo(kind);
}

// ---------------------------------------------------------------- clipboard

QByteArray CEditCore::EncodePrivateText(QStringView text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

QString CEditCore::DecodePrivateText(const QByteArray &bytes)
{
    // The block is as long as its text and the NUL unit that ends it: a NUL
    // before that is a character of the text (a UTF-16 paper may hold one),
    // and what follows it is the text's too.
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8)));
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QMimeData *CEditCore::MimeDataFor(const QString &text, BOOL withPrivate) const
{
    auto *data = new QMimeData;
    const bool lone = StrayBytes::FindLone(text) >= 0;
    if (withPrivate || lone) {
        data->setData(QString::fromLatin1(kVopaTextMime), EncodePrivateText(text));
        const QString source =
            m_pFrame ? m_pFrame->GetOpenPaperCharset() + QLatin1Char('\n') + m_pFrame->GetOpenPaperPath() : QString();
        data->setData(QString::fromLatin1(kVopaTextSourceMime), source.toUtf8());
    }
    QString plain = withPrivate && IsTextPaper() ? StripMarkers(text) : text;
    if (lone)
        plain = StrayBytes::LoneAs(std::move(plain), QChar::ReplacementCharacter);
    data->setText(toLf(std::move(plain)));
    return data;
}

BOOL CEditCore::CopyToClipboard(QString &text, BOOL withPrivate)
{
    QGuiApplication::clipboard()->setMimeData(MimeDataFor(text, withPrivate));
    if (withPrivate && IsTextPaper())
        text = StripMarkers(text);
    return TRUE;
}

BOOL CEditCore::PasteFromClipboard(QString &out, BOOL allowPrivate)
{
    // Nothing usable on the clipboard is a failure: the caller must not go
    // on to replace the selection by nothing.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    int start, end;
    GetSel(start, end);
    const QString text = data ? OfferedText(data, allowPrivate, start, end) : QString();
    if (text.isEmpty())
        return FALSE;
    out = text;
    return TRUE;
}

QString CEditCore::OfferedText(const QMimeData *data, BOOL withMarkers, int start, int end) const
{
    const QString mime = QString::fromLatin1(kVopaTextMime);
    if (data->hasFormat(mime)) {
        // Inside a span its text comes without markers: spans never nest.
        QString text = DecodePrivateText(data->data(mime));
        if (!withMarkers)
            text = StripMarkers(text);
        if (!text.isEmpty()) {
            text = ForeignText(std::move(text), true);
            return StrayBytes::FindLone(text) < 0 || KeepsStrayMarksOf(data, start, end, text) ? text : ForeignText(text);
        }
    }
    if (!data->hasText())
        return {};
    // Text of other programs ends its lines in LF (or CR).
    return ForeignText(PaperText::ToCrLf(data->text()));
}

bool CEditCore::KeepsStrayMarksOf(const QMimeData *data, int start, int end, const QString &text) const
{
    const QString mime = QString::fromLatin1(kVopaTextSourceMime);
    if (!data->hasFormat(mime))
        return false;
    const QString source = QString::fromUtf8(data->data(mime));
    const qsizetype lineEnd = source.indexOf(u'\n');
    return !m_pFrame
        || (lineEnd >= 0 && m_pFrame->KeepsStrayMarks(source.left(lineEnd), source.mid(lineEnd + 1), start, end, text));
}

QString CEditCore::ForeignText(QString text, bool keepMarks) const
{
    const QChar standIn = m_pFrame ? m_pFrame->GetMarkStandIn() : QChar(QChar::ReplacementCharacter);
    return PaperCharset::ForeignText(std::move(text), standIn, keepMarks);
}

QString CEditCore::SplitOffOpenMarkers(QString &text, int *count)
{
    int markers = 0;
    const int kind = ClassifyMarkers(text, &markers);
    QString rest;
    if (kind & 1) {
        text.remove(FindFirstChar(text, QChar(kMarkerClose)), 1);
        --markers;
        rest = QChar(kMarkerClose);
    }
    if (kind & 2) {
        text.remove(FindLastChar(text, QChar(kMarkerOpen)), 1);
        --markers;
        rest = kind == 3 ? QString() : QString(QChar(kMarkerOpen));
    }
    if (count)
        *count = markers;
    return rest;
}

void CEditCore::RemovePair(int pairIndex, int caretAfter)
{
    const MARKERPAIR pair = m_markerPairs.at(pairIndex);
    ReplaceRecorded(pair.nClose, pair.nClose + 1, QString(), KindPair);
    ReplaceRecorded(pair.nOpen, pair.nOpen + 1, QString(), KindPair);
    SetSel(caretAfter, caretAfter, FALSE);
    Redraw();
}

void CEditCore::DeleteSelection(BOOL toClipboard)
{
    int s, e;
    GetSel(s, e);
    QString text = GetSelectedText();
    QString rest;
    int count = 0;
    if (IsTextPaper()) {
        if (e - s == 1 && isMarker(text[0])) {
            const int pair = FindPairOfMarker(s);
            if (pair >= 0) {
                const MARKERPAIR p = m_markerPairs.at(pair);
                RemovePair(pair, s == p.nOpen ? p.nOpen : p.nClose - 1);
                return;
            }
        }
        if (text == QStringView(u"\uFF63\uFF62")) {
            // The border of two adjacent spans: they become one.
            ReplaceRecorded(s, e, QString(), KindPlain);
            Redraw();
            return;
        }
        rest = SplitOffOpenMarkers(text, &count);
    }
    if (toClipboard && !CopyToClipboard(text, count >= 1))
        return;
    ReplaceRecorded(s, e, rest, KindPlain);
    Redraw();
}

// ---------------------------------------------------------------- commands

bool CEditCore::IsLinkBoxMode() const
{
    return m_pFrame && m_pFrame->IsLinkBoxMode();
}

void CEditCore::RegisterCommands(CommandTable &table)
{
    const auto canChange = [this] { return CanEdit() && !IsLinkBoxMode(); };
    const auto key = [](QKeyCombination combination) { return QKeySequence(combination); };
    table.Add(ID_EDIT_UNDO, {QStringLiteral("元に戻す"), {key(Qt::CTRL | Qt::Key_Z)},
                             [this, canChange] { return CanUndo() && canChange(); }, {}, {}, [this] { OnEditUndo(); }});
    table.Add(ID_EDIT_REDO, {QStringLiteral("やり直す"),
                             {key(Qt::CTRL | Qt::Key_Y), key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                             [this, canChange] { return CanRedo() && canChange(); }, {}, {}, [this] { OnEditRedo(); }});
    table.Add(ID_EDIT_CUT, {QStringLiteral("切り取り"), {key(Qt::CTRL | Qt::Key_X), key(Qt::SHIFT | Qt::Key_Delete)},
                            [this, canChange] { return HasSelection() && canChange(); }, {}, {}, [this] { OnEditCut(); }});
    table.Add(ID_EDIT_COPY, {QStringLiteral("コピー"), {key(Qt::CTRL | Qt::Key_C), key(Qt::CTRL | Qt::Key_Insert)},
                             [this] { return HasSelection(); }, {}, {}, [this] { OnEditCopy(); }});
    table.Add(ID_EDIT_PASTE, {QStringLiteral("貼り付け"), {key(Qt::CTRL | Qt::Key_V), key(Qt::SHIFT | Qt::Key_Insert)},
                              [canChange] {
                                  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
                                  return data && data->hasText() && canChange();
                              },
                              {}, {}, [this] { OnEditPaste(); }});
    table.Add(ID_EDIT_CLEAR, {QStringLiteral("削除"), {}, [this] { return HasSelection() && CanEdit(); }, {}, {},
                              [this] { OnEditClear(); }});
    table.Add(ID_EDIT_SELECT_ALL, {QStringLiteral("すべてを選択"), {key(Qt::CTRL | Qt::Key_A)},
                                   [this] { return IsEditorEnabled(); }, {}, {}, [this] { OnEditSelectAll(); }});
    table.Add(ID_SELECT_HEADING, {QStringLiteral("見出しを選択\tCtrl+S"), {key(Qt::CTRL | Qt::Key_S)},
                                  [this] { return IsEditorEnabled(); }, {}, {}, [this] { OnSelectHeading(); }});
    table.Add(ID_MARKER, {QString(), {key(Qt::CTRL | Qt::Key_B)}, [this] { return IsTextPaper() && CanEdit(); }, {},
                          [this] { return GetMarkerCommandText(); }, [this] { OnMarker(); }});
    table.Add(ID_INSERT_DATE, {QStringLiteral("日付を入れる\tF8"), {key(Qt::Key_F8)}, [this] { return CanEdit(); },
                               {}, {}, [this] { OnInsertDate(); }});
    const auto notLinkBox = [this] { return !IsLinkBoxMode(); };
    table.Add(ID_GO_TO_START, {QStringLiteral("文頭へ\tCtrl+Home"), {key(Qt::CTRL | Qt::Key_Home)}, notLinkBox, {},
                               {}, [this] { OnGoToStart(); }});
    table.Add(ID_GO_TO_END, {QStringLiteral("文末へ\tCtrl+End"), {key(Qt::CTRL | Qt::Key_End)}, notLinkBox, {}, {},
                             [this] { OnGoToEnd(); }});
    table.Add(ID_WORD_FORWARD, {QString(), {key(Qt::CTRL | Qt::Key_Right)}, {}, {}, {}, [this] { OnWordForward(); }});
    table.Add(ID_WORD_BACK, {QString(), {key(Qt::CTRL | Qt::Key_Left)}, {}, {}, {}, [this] { OnWordBack(); }});
    table.Add(ID_OPEN_URL, {QStringLiteral("アドレスを開く"), {}, {}, {},
                            [this] {
                                return m_bLinkUnderCaretIsMail ? QStringLiteral("メールを書く")
                                                               : QStringLiteral("アドレスを開く");
                            },
                            [this] { OpenUrlUnderCaret(); }});
}

QString CEditCore::GetMarkerCommandText() const
{
    if (!IsCommandEnabled(ID_MARKER))
        return QStringLiteral("マーカ\tCtrl+B");
    int s, e;
    GetSel(s, e);
    const int pair = s == e ? FindPairClosingFrom(s - 1) : -1;
    if (pair >= 0 && m_markerPairs.at(pair).nOpen <= s)
        return QStringLiteral("マーカを消す\tCtrl+B");
    return QStringLiteral("マーカで塗る\tCtrl+B");
}

void CEditCore::OnEditCopy()
{
    QString text;
    if (!GetSelText(text)) {
        Beep();
        return;
    }
    // Never a marker whose partner stays behind.
    int count = 0;
    if (IsTextPaper())
        SplitOffOpenMarkers(text, &count);
    CopyToClipboard(text, count >= 1);
}

void CEditCore::OnEditCut()
{
    DeleteSelection(TRUE);
}

void CEditCore::OnEditPaste()
{
    FocusEditor();
    int s, e;
    GetSel(s, e);
    // No markers into a span: spans never nest.
    const int pair = FindPairClosingFrom(e);
    const BOOL allowPrivate = !(pair >= 0 && m_markerPairs.at(pair).nOpen < s);
    QString text;
    if (!PasteFromClipboard(text, allowPrivate)) {
        Beep();
        return;
    }
    if (s != e) {
        const int kind = ClassifyMarkers(GetSelectedText(), nullptr);
        if (kind & 1)
            text.prepend(QChar(kMarkerClose));
        if (kind & 2)
            text.append(QChar(kMarkerOpen));
    }
    ReplaceRecorded(s, e, text, KindPlain);
    Redraw();
}

void CEditCore::OnEditClear()
{
    DeleteSelection(FALSE);
}

void CEditCore::OnEditUndo()
{
    Undo();
    Redraw();
}

void CEditCore::OnEditRedo()
{
    Redo();
    Redraw();
}

void CEditCore::OnEditSelectAll()
{
    if (!m_bSelAll)
        SetSel(0, -1, FALSE);
    else if (GetLineCount() > 1)
        SetSel(LineIndex(1), -1, FALSE);
    Redraw();
    FocusEditor();
}

void CEditCore::OnSelectHeading()
{
    SelectHeading();
    FocusEditor();
}

void CEditCore::OnInsertDate()
{
    QString text = m_pFrame ? m_pFrame->FormatDateString() : QString();
    int s, e;
    GetSel(s, e);
    if (e >= GetWindowTextLength())
        text += kCrLf;
    ReplaceRecorded(s, e, text, KindPlain);
    Redraw();
}

void CEditCore::InsertSignature()
{
    const QString date = m_pFrame ? m_pFrame->FormatDateString() : QString();
    QString text;
    const WholeFile::Bytes signature =
        m_pFrame ? WholeFile::read(m_pFrame->GetDataRoot() + QStringLiteral("/署名.txt")) : WholeFile::Bytes();
    if (signature.read())
        text = kCrLf + ForeignText(m_pFrame->DecodeText(signature.bytes)).replace(QLatin1String("%date%"), date);
    else
        text = LoadString(IDS_SIGNATURE_FALLBACK).replace(QLatin1String("%s"), date);
    const int anchor = GetAnchor(), caret = GetCaret();
    const int end = GetWindowTextLength();
    ReplaceRecorded(end, end, text, KindPlain);
    Redraw();
    SetSel(anchor, caret, TRUE);
}

// ---------------------------------------------------------------- marking

void CEditCore::OnMarker()
{
    int s, e;
    GetSel(s, e);
    if (s == e) {
        // Inside or touching a span: unmark it.
        const int pair = FindPairClosingFrom(s - 1);
        if (pair >= 0 && m_markerPairs.at(pair).nOpen <= s) {
            const MARKERPAIR p = m_markerPairs.at(pair);
            const int caret = s == p.nClose + 1 ? s - 2 : (s > p.nOpen ? s - 1 : s);
            RemovePair(pair, caret);
            return;
        }
        const int line = LineFromChar(s);
        if (LineLength(line) == 0) {
            Beep();
            return;
        }
        s = LineIndex(line);
        e = s + LineLength(line);
    }
    const int pair = FindPairClosingFrom(e);
    if (pair >= 0 && m_markerPairs.at(pair).nOpen <= s) {
        Beep();
        return;
    }
    // A selection that runs onto the next line leaves the line break out;
    // a soft-wrapped line has none to leave out.
    if (e - s >= 2 && GetTextRange(e - 2, e) == kCrLf)
        e -= 2;
    if (e <= s) {
        Beep();
        return;
    }
    MarkRange(s, e);
}

void CEditCore::MarkRange(int s, int e)
{
    QString text = GetTextRange(s, e);
    int count = 0;
    const int kind = ClassifyMarkers(text, &count);
    const QString plain = StripMarkers(text);
    const QString open{QChar(kMarkerOpen)}, close{QChar(kMarkerClose)};
    int caret = e;
    switch (kind) {
    case 0:
        if (count == 0) {
            ReplaceRecorded(e, e, close, KindPair);
            ReplaceRecorded(s, s, open, KindPair);
            caret = e + 2;
        } else {
            ReplaceRecorded(s, e, open + plain + close, KindPlain);
            caret = e + 2 - count;
        }
        break;
    case 1:
        if (count == 1) {
            // The span grows to the selection's end: its ｣ moves.
            const int inner = s + FindFirstChar(text, QChar(kMarkerClose));
            ReplaceRecorded(e, e, close, KindPair);
            ReplaceRecorded(inner, inner + 1, QString(), KindPair);
            caret = e;
        } else {
            ReplaceRecorded(s, e, plain + close, KindPlain);
            caret = e - (count - 1);
        }
        break;
    case 2:
        if (count == 1) {
            // The span starts at the selection's start: its ｢ moves.
            const int inner = s + FindLastChar(text, QChar(kMarkerOpen));
            ReplaceRecorded(inner, inner + 1, QString(), KindPair);
            ReplaceRecorded(s, s, open, KindPair);
            caret = e;
        } else {
            ReplaceRecorded(s, e, open + plain, KindPlain);
            caret = e - (count - 1);
        }
        break;
    default:
        if (count <= 2) {
            // The two spans join.
            const int lastOpen = s + FindLastChar(text, QChar(kMarkerOpen));
            const int firstClose = s + FindFirstChar(text, QChar(kMarkerClose));
            ReplaceRecorded(lastOpen, lastOpen + 1, QString(), KindPair);
            ReplaceRecorded(firstClose, firstClose + 1, QString(), KindPair);
            caret = e;
        } else {
            ReplaceRecorded(s, e, plain, KindPlain);
            caret = e - count;
        }
        break;
    }
    SetSel(caret, caret, FALSE);
    Redraw();
}

// ---------------------------------------------------------------- keys

QPair<int, int> CEditCore::CharRangeBefore(int pos) const
{
    const QString pair = GetTextRange(pos - 2, pos);
    if (pair.size() == 2 && (pair == kCrLf || (pair[0].isHighSurrogate() && pair[1].isLowSurrogate())))
        return {pos - 2, pos};
    return {pos - 1, pos};
}

QPair<int, int> CEditCore::CharRangeAt(int pos) const
{
    const QString pair = GetTextRange(pos, pos + 2);
    if (pair.size() == 2 && (pair == kCrLf || (pair[0].isHighSurrogate() && pair[1].isLowSurrogate())))
        return {pos, pos + 2};
    return {pos, pos + 1};
}

void CEditCore::OnChar(char32_t ch, BOOL shift)
{
    if (m_bReadOnly) {
        RefuseWriteProtected();
        return;
    }
    switch (ch) {
    case 27:   // Esc
    case 0x7F: // Ctrl+Backspace
        return;
    case 8:
        Backspace();
        return;
    case 9:
        if (HasSelection())
            BlockIndent(shift);
        else
            TypeText(QStringLiteral("\t"));
        return;
    case 10:
        TypeText(kCrLf);
        return;
    case 13:
        Enter(shift);
        return;
    default:
        TypeText(QString::fromUcs4(&ch, 1));
        return;
    }
}

void CEditCore::TypeText(const QString &text)
{
    if (m_bReadOnly) {
        RefuseWriteProtected();
        return;
    }
    // The window repaints what the change touched.
    BeginUndo();
    ReplaceSel(text);
    SetInsertedText(text);
    AddUndo(KindPlain);
}

void CEditCore::CommitImeResult(const QString &text)
{
    if (text.isEmpty())
        return;
    TypeText(text);
}

void CEditCore::Backspace()
{
    if (HasSelection()) {
        DeleteSelection(FALSE);
        return;
    }
    const int caret = GetCaret();
    if (caret == 0)
        return;
    if (FindPairOfMarker(caret - 1) >= 0) {
        // A marker of a pair takes its partner with it.
        SetSel(caret - 1, caret, FALSE);
        DeleteSelection(FALSE);
        return;
    }
    const auto [start, end] = CharRangeBefore(caret);
    DeleteChars(start, end, KindPlain);
}

void CEditCore::DeleteChars(int start, int end, int kind)
{
    // The step remembers the caret's first visible line, and the removed
    // characters as the range.
    BeginUndo();
    SetRemovedRange(start, end, GetTextRange(start, end));
    SetSel(start, end, FALSE);
    ReplaceSel(QString());
    SetInsertedText(QString());
    AddUndo(kind);
}

void CEditCore::OnKeyDelete()
{
    if (m_bReadOnly) {
        RefuseWriteProtected();
        return;
    }
    if (HasSelection()) {
        DeleteSelection(FALSE);
        return;
    }
    const int caret = GetCaret();
    if (caret >= GetWindowTextLength())
        return;
    if (FindPairOfMarker(caret) >= 0) {
        SetSel(caret, caret + 1, FALSE);
        DeleteSelection(FALSE);
        return;
    }
    const auto [start, end] = CharRangeAt(caret);
    DeleteChars(start, end, KindCaretToStart);
}

void CEditCore::BlockIndent(BOOL outdent)
{
    int s, e;
    GetSel(s, e);
    QString text = GetSelectedText();
    const qsizetype before = text.size();
    // Every line start of the selected text: its start and after each CR LF.
    for (qsizetype lineStart = 0; lineStart >= 0;) {
        if (!outdent) {
            if (lineStart < text.size())
                text.insert(lineStart, u'\t');
        } else if (lineStart < text.size() && text[lineStart] == u'\t') {
            text.remove(lineStart, 1);
        } else {
            for (int n = 0; n < 4 && lineStart < text.size() && text[lineStart] == u' '; ++n)
                text.remove(lineStart, 1);
        }
        const qsizetype crlf = text.indexOf(kCrLf, lineStart);
        lineStart = crlf < 0 ? -1 : crlf + 2;
    }
    if (text.size() == before)
        return;
    ReplaceRecorded(s, e, text, KindPlain);
    Redraw();
    SetSel(s, s + int(text.size()), FALSE);
}

void CEditCore::Enter(BOOL shift)
{
    int s, e;
    GetSel(s, e);
    QString text = kCrLf;
    if (m_bAutoIndent && !shift) {
        // The indent of the paragraph the caret is in, up to the caret.
        const QString before = GetTextRange(HardLineStart(HardLineFromChar(s)), s);
        qsizetype i = 0;
        while (i < before.size() && isIndentChar(before[i]))
            ++i;
        text += before.first(i);
    }
    TypeText(text);
}

// ---------------------------------------------------------------- dragging

void CEditCore::MoveSelectionTo(int pos)
{
    int s, e;
    GetSel(s, e);
    if (pos >= s && pos <= e)
        return;
    QString moved = GetSelectedText();
    QString plain = moved;
    QString rest;
    if (IsTextPaper()) {
        rest = SplitOffOpenMarkers(moved);
        plain = StripMarkers(plain);
    }
    // Into a span only the plain text goes: spans never nest.
    const int pair = FindPairClosingFrom(pos);
    const QString &insert = pair >= 0 && m_markerPairs.at(pair).nOpen < pos ? plain : moved;

    ReplaceRecorded(s, e, rest, KindPair);
    // What stood after the selection moved back by what left it.
    if (pos > e)
        pos -= (e - s) - int(rest.size());
    ReplaceRecorded(pos, pos, insert, KindPair);
    SetSel(pos, pos + int(insert.size()), TRUE);
    Redraw();
}

void CEditCore::RemoveMovedSelection()
{
    int s, e;
    GetSel(s, e);
    QString text = GetSelectedText();
    const QString rest = IsTextPaper() ? SplitOffOpenMarkers(text) : QString();
    ReplaceRecorded(s, e, rest, KindPlain);
    Redraw();
}
