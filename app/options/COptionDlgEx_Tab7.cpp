/*
 * Builds the advanced page: a hidden advanced mode switch forced on, the system folder switch it
 * enables, the F4 choice, four character set lists and two message switches. Stored values map to
 * list positions through EntryOfCharset and small inline rules, and Writes maps them back, falling
 * back to a default wherever a list has no selection.
 */
#include "app/options/COptionDlgEx_Tab7.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

using Keys = OptionKeys;

// One entry of the standard charset list: the text shown and the code stored for it.
struct CharsetEntry
{
    const char *text;
    int code;
};
// The standard-charset list, UTF-8 first.
const std::array<CharsetEntry, 8> kCharsets = {{
    {"UTF-8 [推奨]", 2},
    {"Shift-JIS", 0},
    {"EUC-JP", 1},
    {"欧文", 3},
    {"簡体中国語(GB2312)", 4},
    {"繁体中国語(BIG5)", 5},
    {"韓国語(H)", 6},
    {"韓国語(JOHAB)", 7},
}};
constexpr int kUtf8Entry = 0;

// The list's object name is its id as text, which lets Control find it later by id.
QComboBox *addList(QGridLayout *grid, QWidget *page, int row, int id, const QString &label, const QStringList &items)
{
    auto *list = new QComboBox(page);
    list->setObjectName(QString::number(id));
    list->addItems(items);
    grid->addWidget(new QLabel(label, page), row, 0);
    grid->addWidget(list, row, 1);
    return list;
}

} // namespace

COptionDlgEx_Tab7::COptionDlgEx_Tab7(QWidget *parent)
    : OptionPage(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The advanced mode is always on here, whatever was stored.
    QCheckBox *jokyu = AddCheckBox(layout, IDC_JOKYU, QStringLiteral("上級者向けの設定を使う"), Keys::Jokyu);
    jokyu->setChecked(true);
    jokyu->hide();
    AddCheckBox(layout, IDC_SYSTEM, QStringLiteral("一覧に表示する属性にシステムフォルダを含む"), Keys::System);

    auto *f4 = new QGroupBox(QStringLiteral("一覧リストの動作（F4キーの動作）"), this);
    auto *f4Layout = new QVBoxLayout(f4);
    auto *resize = new QRadioButton(QStringLiteral("本文表示エリアサイズ変更"), f4);
    auto *fixed = new QRadioButton(QStringLiteral("本文表示エリアサイズ固定"), f4);
    Named(resize, IDC_F4_RESIZE);
    // Any nonzero stored F4Old checks the fixed button; zero checks resize.
    Named(fixed, IDC_F4_FIXED);
    (Keys::Int(Keys::F4Old) ? fixed : resize)->setChecked(true);
    f4Layout->addWidget(resize);
    f4Layout->addWidget(fixed);
    layout->addWidget(f4);

    QStringList charsets;
    for (const CharsetEntry &entry : kCharsets)
        charsets << QString::fromUtf8(entry.text);
    const QStringList capture{QStringLiteral("UTF-8"), QStringLiteral("常に標準文字コード")};
    auto *grid = new QGridLayout;
    addList(grid, this, 0, IDC_CHARSET, QStringLiteral("新規ファイル作成時の文字コード（標準文字コード）"), charsets)
        ->setCurrentIndex(EntryOfCharset(Keys::Int(Keys::DefaultCharset)));
    // TextOpenCharset is inverted: stored 0 selects the always standard entry 1, any other value
    // selects auto detect; Writes reverses this, writing 1 for entry 0 or no selection.
    addList(grid, this, 1, IDC_TEXTOPEN, QStringLiteral("テキストファイル表示時の文字コード"),
            {QStringLiteral("自動判定する"), QStringLiteral("常に標準文字コード")})
        ->setCurrentIndex(Keys::Int(Keys::TextOpenCharset) == 0 ? 1 : 0);
    // The two capture lists take the stored value as the position directly; a value outside the
    // list selects nothing and is written back as 0.
    addList(grid, this, 2, IDC_SAVEDHTMLMHT, QStringLiteral("HTML/MHT形式取り込み時の文字コード"), capture)
        ->setCurrentIndex(Keys::Int(Keys::SavedHtmlMht));
    addList(grid, this, 3, IDC_SAVEDTEXT, QStringLiteral("テキスト形式取り込み時の文字コード"), capture)
        ->setCurrentIndex(Keys::Int(Keys::SavedText));
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("※標準文字コード群：Shift-JIS ＋ UTF-8 ＋ 選択した標準文字コード"), this));
    AddCheckBox(layout, IDC_RELOAD_NOMESSAGE,
                QStringLiteral("文字コード指定再読込を実行した際に、確認のダイアログを表示しない"),
                Keys::CharsetReloadNoMessage);
    AddCheckBox(layout, IDC_BASECHARSET_NOMESSAGE,
                QStringLiteral("標準文字コード群と異なる文字コードのファイルを開く際に、確認のダイアログを表示しない"),
                Keys::BaseCharsetNoMessage);
    layout->addStretch();
    // Connected after the forced check, so OnJokyuChanged is called once directly to set the
    // system switch's enabled state.
    connect(jokyu, &QCheckBox::toggled, this, &COptionDlgEx_Tab7::OnJokyuChanged);
    OnJokyuChanged();
}

int COptionDlgEx_Tab7::EntryOfCharset(int code)
{
    // Codes 0, 8 and 9 all show as Shift-JIS, so saving writes 8 or 9 back as 0; unknown codes
    // select nothing.
    switch (code) {
    case 0:
    case 8:
    case 9:
        return 1; // Shift-JIS
    case 1:
        return 2;
    case 2:
        return kUtf8Entry;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return code;
    default:
        return -1;
    }
}

int COptionDlgEx_Tab7::CharsetOfEntry(int entry)
{
    // No selection or an out-of-range entry saves the UTF-8 code, 2.
    return entry >= 0 && entry < int(kCharsets.size()) ? kCharsets[size_t(entry)].code : kCharsets[kUtf8Entry].code;
}

void COptionDlgEx_Tab7::OnJokyuChanged()
{
    Control<QCheckBox>(IDC_SYSTEM)->setEnabled(IsChecked(IDC_JOKYU));
}

QList<OptionKeys::Write> COptionDlgEx_Tab7::Writes() const
{
    // Turns no selection into entry 0.
    const auto entry = [this](int id) { return qMax(0, Control<QComboBox>(id)->currentIndex()); };
    // HtmlMhtNoMessage is written from the same box as BaseCharsetNoMessage, so both keys always
    // get the same value.
    return {CheckWrite(Keys::Jokyu, IDC_JOKYU),
            CheckWrite(Keys::System, IDC_SYSTEM),
            {Keys::F4Old, Control<QRadioButton>(IDC_F4_FIXED)->isChecked() ? 1 : 0},
            {Keys::DefaultCharset, CharsetOfEntry(Control<QComboBox>(IDC_CHARSET)->currentIndex())},
            {Keys::SavedHtmlMht, entry(IDC_SAVEDHTMLMHT)},
            {Keys::SavedText, entry(IDC_SAVEDTEXT)},
            CheckWrite(Keys::BaseCharsetNoMessage, IDC_BASECHARSET_NOMESSAGE),
            CheckWrite(Keys::CharsetReloadNoMessage, IDC_RELOAD_NOMESSAGE),
            CheckWrite(Keys::HtmlMhtNoMessage, IDC_BASECHARSET_NOMESSAGE),
            {Keys::TextOpenCharset, Control<QComboBox>(IDC_TEXTOPEN)->currentIndex() == 1 ? 0 : 1}};
}

void COptionDlgEx_Tab7::ResetToBeginner()
{
    SetChecked(IDC_JOKYU, false);
    Control<QRadioButton>(IDC_F4_FIXED)->setChecked(true);
    SetChecked(IDC_RELOAD_NOMESSAGE, false);
    SetChecked(IDC_BASECHARSET_NOMESSAGE, false);
    // Position 0 is UTF-8 for the standard set and both capture lists, and auto detect for text
    // display.
    for (const int id : {IDC_CHARSET, IDC_TEXTOPEN, IDC_SAVEDHTMLMHT, IDC_SAVEDTEXT})
        Control<QComboBox>(id)->setCurrentIndex(0);
}
