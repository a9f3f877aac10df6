/*
 * Tests how DadidedCommandLine::parse turns an argument list into a process kind, the switches
 * that modify it, and an operand after "--". One table fixes the Kind that each argument list must
 * choose. A second test reads the flags and values that parse sets. A third feeds addresses and
 * paths that contain switch text and expects the default Resident kind with no setup language.
 * Each check streams the joined arguments, so a failure names its row.
 */
#include "dadided/DadidedCommandLine.h"

#include <gtest/gtest.h>

namespace {

using Kind = DadidedCommandLine::Kind;

// One row of the kind table: the arguments as parse receives them, and the Kind that it must
// choose.
struct Case
{
    QStringList args;
    Kind kind;
};

} // namespace

TEST(DadidedCommandLineTest, ArgumentsChooseTheKindOfProcess)
{
    // Per the rows, switches may be joined by slashes in one element or given as separate
    // elements. An empty list, an unknown word and "/startup" in either spelling all give
    // Resident. "/drop" chooses a drop window only when it stands alone, and an extra word after
    // it gives Resident.
    const Case cases[] = {
        {{}, Kind::Resident},
        {{"/setup", "/first"}, Kind::Setup},
        {{"/setup/option"}, Kind::Setup},
        {{"/setup/option/delete"}, Kind::Setup},
        {{"/getclipbd/whole/text"}, Kind::OneShotCapture},
        {{"/getclipbd", "/option"}, Kind::OneShotCapture}, // earlier test wins
        {{"/drop"}, Kind::DropWindow},
        {{"/drop", "/message"}, Kind::Notice},     // "/drop" with more is no drop window
        {{"/drop", "extra"}, Kind::Resident},
        {{"/option"}, Kind::CaptureSettings},
        {{"/option/fromvopa"}, Kind::CaptureSettings},
        {{"/setting/ketugou"}, Kind::FreeTextSettings},
        {{"/setting"}, Kind::FreeTextSettings},
        {{"/message/hide"}, Kind::Notice},
        {{"/http"}, Kind::IconBox},
        {{"/startup"}, Kind::Resident},
        {{"-startup"}, Kind::Resident},
        {{"whatever"}, Kind::Resident},
    };
    // The loop has no other label, so the streamed join is what tells which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(DadidedCommandLine::parse(c.args).kind, c.kind) << c.args.join(' ').toStdString();
}

TEST(DadidedCommandLineTest, SwitchesThatModifyTheProcess)
{
    const DadidedCommandLine whole = DadidedCommandLine::parse({"/getclipbd/whole/text"});
    EXPECT_EQ(whole.captureMode, 1); // "/whole" wins over "/text"
    // Capture mode comes back as a number: 2 for "/text" and 0 when neither "/whole" nor "/text"
    // is given.
    EXPECT_EQ(DadidedCommandLine::parse({"/getclipbd/text"}).captureMode, 2);
    EXPECT_EQ(DadidedCommandLine::parse({"/getclipbd"}).captureMode, 0);

    // "/image" joined to the switch sets the image flag. The element after "--" becomes the
    // operand as it is.
    const DadidedCommandLine image = DadidedCommandLine::parse({"/getclipbd/image", "--", "http://a.example/x.png"});
    EXPECT_TRUE(image.image);
    EXPECT_EQ(image.operand, QStringLiteral("http://a.example/x.png"));

    const DadidedCommandLine remove = DadidedCommandLine::parse({"/setup/option/delete"});
    EXPECT_TRUE(remove.setupOption);
    EXPECT_TRUE(remove.setupDelete);
    EXPECT_FALSE(remove.setupFirst);
    // The language is read from the text after the colon of "/delete:" given as an element of its
    // own.
    EXPECT_EQ(DadidedCommandLine::parse({"/setup", "/option", "/delete:jpn"}).setupLanguage, QStringLiteral("jpn"));

    EXPECT_TRUE(DadidedCommandLine::parse({"/option", "/fromvopa"}).fromVopa);
    EXPECT_TRUE(DadidedCommandLine::parse({"/setting/ketugou"}).ketugou);
    EXPECT_TRUE(DadidedCommandLine::parse({"/message", "/wait"}).wait);
    EXPECT_TRUE(DadidedCommandLine::parse({"/message/hide"}).hide);
    EXPECT_TRUE(DadidedCommandLine::parse({"/startup"}).startup);
    EXPECT_TRUE(DadidedCommandLine::parse({"-startup"}).startup);
    // "/startup" counts only as the sole element with nothing joined to it. A second element or a
    // joined switch leaves the flag false.
    EXPECT_FALSE(DadidedCommandLine::parse({"/startup", "x"}).startup);
    EXPECT_FALSE(DadidedCommandLine::parse({"/startup/first"}).startup);
}

// An address or a path that merely contains switch text never turns into a
// request: it is no switch element, and after "--" it is only the operand.
TEST(DadidedCommandLineTest, HostileAddressesStayAddresses)
{
    // These lists hide switch text inside an address, in an operand after "--", or in an element
    // with an unknown tail or a quote. None may choose a kind or set a language.
    const QStringList hostile[] = {
        {"--", "http://evil.example/setup/option/delete:../../lib"},
        {"http://evil.example/setup/option/delete:x"},
        {"/getclipbd/image\"http://evil.example/x/setup/option\""},
        {"/getclipbd/evil"},
        {"/setup/option/delete:../../../usr/lib/x"},
        {"/rss/BaseHtml:/home/user/Documents"},
        {"http://x/drop"},
        {"--", "/drop"},
    };
    for (const QStringList &args : hostile) {
        const DadidedCommandLine command = DadidedCommandLine::parse(args);
        EXPECT_EQ(command.kind, Kind::Resident) << args.join(' ').toStdString();
        EXPECT_TRUE(command.setupLanguage.isEmpty()) << args.join(' ').toStdString();
    }

    // When a real capture switch comes first, the same sort of address after "--" is taken whole
    // as the operand, and "/rss" is read from the switch.
    const DadidedCommandLine capture =
        DadidedCommandLine::parse({"/getclipbd/rss", "--", "http://a.example/setup/option/delete:x"});
    EXPECT_EQ(capture.kind, Kind::OneShotCapture);
    EXPECT_TRUE(capture.rss);
    EXPECT_EQ(capture.operand, QStringLiteral("http://a.example/setup/option/delete:x"));

    // Only one operand is taken, and none longer than the address buffer.
    EXPECT_TRUE(DadidedCommandLine::parse({"/getclipbd/image", "--", QString(2049, 'a')}).operand.isEmpty());
    // The "/setup" that follows the operand is not read as a switch, so the kind stays
    // OneShotCapture.
    EXPECT_EQ(DadidedCommandLine::parse({"/getclipbd/image", "--", "a", "/setup"}).kind, Kind::OneShotCapture);
}
