/*
 * Builds the code question as a label, a combo of eight fixed codes plus at most one added item
 * for a detected code outside them, and the 開く/キャンセル buttons. accept turns the chosen item back
 * into a code through CodeOfItem and keeps it for Result. The default code passed in plays no part
 * here.
 */
#include "app/editing/CCharsetCheckDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFixedItems = 8;

// kItemTexts and kItemCodes go by the same index: combo item i is read back as kItemCodes[i], so
// the two must keep the same order.
const char *const kItemTexts[kFixedItems] = {"Unicode(UTF-8)",     "日本語(shift-jis)",  "日本語(euc-jp)",
                                             "欧文(iso-8859-1)",   "簡体中国語(GB2312)", "繁体中国語(Big-5)",
                                             "韓国語(euc-kr)",     "韓国語(Johab)"};
const char *const kItemCodes[kFixedItems] = {"utf-8", "shift-jis", "euc-jp", "iso-8859-1",
                                             "gb2312", "big5",     "euc-kr", "johab"};

} // namespace

CCharsetCheckDlg::CCharsetCheckDlg(const QString & /*defaultCharset*/, const QString &detected, QWidget *parent)
    : QDialog(parent)
    , m_combo(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("文字コード判定"));
    auto *text = new QLabel(LoadString(IDS_CHARSET_QUESTION), this);
    text->setObjectName(QString::number(kTextId));
    text->setWordWrap(true);
    m_combo->setObjectName(QString::number(kComboId));
    for (const char *item : kItemTexts)
        m_combo->addItem(QString::fromUtf8(item));

    // The detected code is compared lower-cased, so "UTF-8" selects item 0.
    const QString code = detected.toLower();
    int selected = -1;
    for (int i = 0; i < kFixedItems; ++i) {
        if (code == QLatin1String(kItemCodes[i]))
            selected = i;
    }
    // A code outside the list becomes a ninth item at index kFixedItems and is selected.
    // "_autodetect_all" and an empty code add nothing and leave selected at -1, so no item is
    // shown first.
    if (selected < 0 && code != QLatin1String("_autodetect_all") && !code.isEmpty()) {
        m_combo->addItem(code == QLatin1String("iso-2022-jp") ? QStringLiteral("日本語JIS(ISO-2022-JP)") : code);
        selected = kFixedItems;
    }
    m_combo->setCurrentIndex(selected);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_combo);
    layout->addWidget(buttons);
}

QString CCharsetCheckDlg::CodeOfItem(int index, const QString &text)
{
    if (index >= 0 && index < kFixedItems)
        return QLatin1String(kItemCodes[index]);
    if (index < 0)
        return {};
    // For the added item, the result is the text between the first '(' and the next ')':
    // "日本語JIS(ISO-2022-JP)" gives "ISO-2022-JP". An added "koi8-r" has no parentheses and is
    // returned whole.
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    return open >= 0 && close > open ? text.mid(open + 1, close - open - 1) : text;
}

void CCharsetCheckDlg::accept()
{
    // With no item chosen currentIndex is -1, so the result is empty, as after キャンセル.
    m_strResult = CodeOfItem(m_combo->currentIndex(), m_combo->currentText());
    QDialog::accept();
}
