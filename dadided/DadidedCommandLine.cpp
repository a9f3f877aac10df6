/*
 * Turns the argument list into a DadidedCommandLine. Each element in front of the operand marker
 * is read as a switch by splitSwitch, and the words of all of them are pooled into one set. The
 * single element right after the marker becomes the operand. parse then picks the kind from the
 * pooled words in a fixed order of precedence and copies the words that modify that kind into
 * flags. Elements that are not switches are dropped without any effect.
 */
#include "dadided/DadidedCommandLine.h"

#include "common/Switches.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// These are the only words a switch may hold. "delete" here is the bare word, which is distinct
// from the "delete:<name>" form. The set is a function-local static, built once on the first call.
const QSet<QString> &knownWords()
{
    static const QSet<QString> words{
        QStringLiteral("setup"),   QStringLiteral("option"),  QStringLiteral("delete"),
        QStringLiteral("first"),   QStringLiteral("getclipbd"), QStringLiteral("whole"),
        QStringLiteral("text"),    QStringLiteral("image"),   QStringLiteral("firefox"),
        QStringLiteral("rss"),     QStringLiteral("drop"),    QStringLiteral("setting"),
        QStringLiteral("ketugou"), QStringLiteral("message"), QStringLiteral("hide"),
        QStringLiteral("wait"),    QStringLiteral("http"),    QStringLiteral("startup"),
        QStringLiteral("fromvopa"),
    };
    return words;
}

const QString kDeletePrefix = QStringLiteral("delete:");

// A language name is a plain word: it never carries a path.
bool isLanguageName(const QString &name)
{
    // Allows 1 to 32 letters, digits, "_" or "-": "delete:en_US" passes, while "delete:.." does
    // not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return plain.match(name).hasMatch();
}

struct Words
{
    QSet<QString> words;
    QString language;

    bool has(const char *word) const { return words.contains(QLatin1String(word)); }
};

// The words of a switch element, none when the element is not a switch.
bool splitSwitch(const QString &element, Words &into)
{
    if (element == QLatin1String("-startup")) {
        into.words.insert(QStringLiteral("startup"));
        return true;
    }
    // "/" alone, or an element not starting with "/", is no switch. An empty part, as in
    // "/setup//option" or a trailing "/", is not a known word and rejects the whole element.
    if (element.size() < 2 || !element.startsWith(QLatin1Char('/')))
        return false;
    // Words gather in a local set first, so one unknown part leaves the pooled words untouched:
    // "/setup/bogus" adds nothing, not even "setup".
    Words found;
    const QStringList parts = element.mid(1).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (knownWords().contains(part)) {
            found.words.insert(part);
        } else if (part.startsWith(kDeletePrefix) && isLanguageName(part.mid(kDeletePrefix.size()))) {
            found.language = part.mid(kDeletePrefix.size());
        } else {
            return false;
        }
    }
    into.words.unite(found.words);
    // A later "delete:<name>" replaces an earlier one.
    if (!found.language.isEmpty())
        into.language = found.language;
    return true;
}

} // namespace

DadidedCommandLine DadidedCommandLine::parse(const QStringList &arguments)
{
    DadidedCommandLine command;
    Words words;
    // Only the element right after the marker is an operand, and only when it is at most
    // kMaxOperand units long. Elements after it are ignored.
    const qsizetype operands = arguments.indexOf(VopaSwitches::kOperands);
    const QStringList switches = operands < 0 ? arguments : arguments.first(operands);
    for (const QString &element : switches)
        splitSwitch(element, words);
    if (operands >= 0 && operands + 1 < arguments.size() && arguments.at(operands + 1).size() <= kMaxOperand)
        command.operand = arguments.at(operands + 1);

    const bool onlyElement = arguments.size() == 1;
    // The order of these branches is the precedence: "/setup/option" is Setup because setup is
    // tested first, and "/getclipbd" wins over "/option", "/message" and the rest.
    if (words.has("setup")) {
        command.kind = Setup;
        command.setupOption = words.has("option");
        // setupDelete needs the bare word "delete"; "/setup/delete:en" sets only the language.
        command.setupDelete = words.has("delete");
        command.setupFirst = words.has("first");
        command.setupLanguage = words.language;
    } else if (words.has("getclipbd")) {
        command.kind = OneShotCapture;
        // "whole" wins over "text", and with neither the mode is 0.
        command.captureMode = words.has("whole") ? 1 : words.has("text") ? 2 : 0;
        command.image = words.has("image");
        command.firefox = words.has("firefox");
        command.rss = words.has("rss");
    } else if (onlyElement && arguments.first() == VopaSwitches::kDadidedDrop) {
        command.kind = DropWindow;
    } else if (words.has("option")) {
        command.kind = CaptureSettings;
        command.fromVopa = words.has("fromvopa");
    } else if (words.has("setting")) {
        command.kind = FreeTextSettings;
        command.ketugou = words.has("ketugou");
    } else if (words.has("message")) {
        command.kind = Notice;
        command.hide = words.has("hide");
        command.wait = words.has("wait");
    } else if (words.has("http")) {
        command.kind = IconBox;
    } else {
        command.kind = Resident;
        // The pooled "startup" word is not consulted here; only a lone startup argument, in either
        // spelling, counts.
        command.startup = onlyElement
            && (arguments.first() == VopaSwitches::kDadidedStartup || arguments.first() == QLatin1String("-startup"));
    }
    return command;
}
