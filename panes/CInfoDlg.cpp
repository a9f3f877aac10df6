/*
 * Counts the text of the 文字情報 dialog and shows the counts in six read-only fields. Count gets the
 * bytes by converting the text to the paper's code, then walks the UTF-16 units, sorting each unit
 * into line breaks, tabs or characters, and sorting each character by width. The constructor
 * builds the fields in kFields order, and the values array follows that same order. Each field is
 * then widened to fit its text. Field reads any field or the heading back by its control id, which
 * is set as its object name.
 */
#include "panes/CInfoDlg.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "platform/gui/FontSubstitution.h"
#include "store/codec/CTextCodeConverter.h"
#include "store/codec/CodeNames.h"
#include "store/codec/Cp932.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <unicode/uchar.h>

namespace {

// Counting a text this long shows the busy cursor.
constexpr qsizetype kLongText = 1000;

// The read-only fields by control id, with their labels.
struct Field
{
    int id;
    const char *label;
};
constexpr Field kFields[] = {
    {1003, "総バイト数 ："}, {1002, "総文字数 ："}, {1005, "全角文字数 ："},
    {1009, "半角文字数 ："}, {1011, "改行数 ："},  {1010, "タブ数 ："},
};
// Control id of the heading label, set as its object name.
constexpr int kHeading = 1197;

bool wideOutsideCp932(char32_t codePoint)
{
    // Uses the East Asian Width property from ICU; ambiguous characters count as wide.
    switch (u_getIntPropertyValue(UChar32(codePoint), UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
    case U_EA_AMBIGUOUS:
        return true;
    default:
        return false;
    }
}

QString filled(int stringId, qsizetype n)
{
    // Every "%d" in the loaded string is replaced with n.
    return LoadString(stringId).replace(QStringLiteral("%d"), QString::number(n));
}

// A read-only field as wide as its text.
int widthForText(const QLineEdit &field)
{
    // The line edit's own margin beside its text, as Qt's line edit keeps it.
    constexpr int kSideMargin = 2;
    const QMargins around = field.textMargins() + field.contentsMargins();
    // The text's width plus 2 pixels each side and the margins: a 60-pixel text with no margins
    // gives 64, and the style then adds its frame.
    const int inner = field.fontMetrics().horizontalAdvance(field.text()) + 2 * kSideMargin + around.left()
        + around.right();
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    return field.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, field.height()), &field).width();
}

} // namespace

CInfoDlg::Counts CInfoDlg::Count(QStringView text, const QString &charset, CTextCodeConverter &converter)
{
    Counts counts;
    QByteArray bytes;
    converter.ConvertToCharset(charset, text, bytes);
    counts.bytes = bytes.size();
    // A paper's code counts as CP932 by its iconv name.
    const bool cp932 = CodeNames::code(charset).iconv == "CP932";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // "\r\n" counts as one line break, and so does a lone "\r"; a lone "\n" is not a line
        // break here and counts as a character. "a\r\nb\t" gives 2 characters, 1 line break and 1
        // tab.
        if (unit == u'\r') {
            ++counts.lineBreaks;
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            continue;
        }
        if (unit == u'\t') {
            ++counts.tabs;
            continue;
        }
        ++counts.characters;
        char32_t codePoint = unit.unicode();
        // A surrogate pair counts as one character; a lone surrogate counts as one character with
        // its own unit value.
        const bool pair = unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            codePoint = QChar::surrogateToUcs4(unit, text[++i]);
        // In a CP932 paper a surrogate pair always counts as half-width.
        const bool wide = cp932 ? !pair && Cp932::isDoubleByte(unit.unicode()) : wideOutsideCp932(codePoint);
        ++(wide ? counts.fullWidth : counts.halfWidth);
    }
    return counts;
}

CInfoDlg::CInfoDlg(const QString &text, bool selection, const QString &charset, CTextCodeConverter &converter,
                   QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("文字情報"));
    setFont(MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // The busy cursor shows only for texts over 1000 UTF-16 units, and is restored after the
    // count.
    if (text.size() > kLongText)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    const Counts counts = Count(text, charset, converter);
    if (text.size() > kLongText)
        QApplication::restoreOverrideCursor();

    auto *heading = new QLabel(LoadString(selection ? IDS_INFO_SELECTION : IDS_INFO_WHOLE_TEXT));
    heading->setObjectName(QString::number(kHeading));
    // Same order as kFields: bytes, characters, full-width, half-width, line breaks, tabs.
    const QString values[] = {
        QStringLiteral("%1 Bytes").arg(counts.bytes), filled(IDS_INFO_CHARACTERS, counts.characters),
        filled(IDS_INFO_WIDTH_COUNT, counts.fullWidth), filled(IDS_INFO_WIDTH_COUNT, counts.halfWidth),
        filled(IDS_INFO_PIECES, counts.lineBreaks), filled(IDS_INFO_PIECES, counts.tabs),
    };
    auto *form = new QFormLayout;
    for (size_t i = 0; i < std::size(kFields); ++i) {
        auto *field = new QLineEdit(values[i]);
        field->setObjectName(QString::number(kFields[i].id));
        field->setReadOnly(true);
        form->addRow(QString::fromUtf8(kFields[i].label), field);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Each count is read whole: a field is as wide as its text at the
    // dialog's font, which the fields have taken only now.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setMinimumWidth(widthForText(*field));
}

QString CInfoDlg::Field(int id) const
{
    // Line edits are searched before labels; the heading is found as a label by kHeading.
    if (const auto *field = findChild<QLineEdit *>(QString::number(id)))
        return field->text();
    if (const auto *label = findChild<QLabel *>(QString::number(id)))
        return label->text();
    return {};
}
