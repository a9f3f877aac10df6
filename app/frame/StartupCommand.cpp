/*
 * Turns the main program's argument list into a StartupCommand. The independent flags come from
 * whichever switches are present, and the first element that is not a switch becomes the file. One
 * start mode is then chosen by a fixed precedence: file, recent switch, continue, fixed phrase,
 * history, first run, tag option.
 */
#include "app/frame/StartupCommand.h"

#include "common/Switches.h"

using namespace VopaSwitches;

namespace {

// "/r" alone or with one character after it.
bool isRecentSwitch(const QString &argument)
{
    // Accepts the prefix with at most one character after it: kRecent followed by "5" matches, but
    // followed by "12" it does not, and that element is then taken as the file.
    return argument.startsWith(kRecent) && argument.size() <= kRecent.size() + 1;
}

} // namespace

bool StartupCommand::isSwitch(const QString &argument)
{
    static const QStringList switches{kWait,      kHarnwickOnly, kInitBoxes, kContinue,    kFixedPhrase,
                                      kHistory,   kFirstRun,     kTagOption, kOtherWindow, kOption};
    return switches.contains(argument) || isRecentSwitch(argument);
}

StartupCommand StartupCommand::parse(const QStringList &arguments)
{
    StartupCommand command;
    // A switch tested with only counts only as the sole element, so it is ignored beside any other
    // argument, including a file.
    auto only = [&](const QString &s) { return arguments.size() == 1 && arguments.first() == s; };
    auto has = [&](const QString &s) { return arguments.contains(s); };

    command.wait = has(kWait);
    command.harnwickOnly = only(kHarnwickOnly);
    command.initBoxes = only(kInitBoxes);
    command.otherWindow = has(kOtherWindow);
    command.option = has(kOption);

    // Any element missing from the switch list, such as an unknown "/x", is taken as the file
    // path.
    for (const QString &argument : arguments) {
        if (!isSwitch(argument)) {
            command.filePath = argument;
            break;
        }
    }

    // One chain: the first that matches wins.
    const auto recent = std::find_if(arguments.begin(), arguments.end(), isRecentSwitch);
    // A file argument decides the mode even when a recent switch is also given.
    if (!command.filePath.isEmpty()) {
        command.startMode = OpenFile;
    } else if (recent != arguments.end()) {
        // The character's code plus one; "/r" alone is the first recent paper.
        command.startMode = recent->size() > kRecent.size() ? int(recent->at(kRecent.size()).unicode()) + 1 : FirstRecent;
    } else if (has(kContinue)) {
        command.startMode = Continue;
    } else if (only(kFixedPhrase)) {
        command.startMode = FixedPhrase;
        command.fixedPhrase = true;
    } else if (only(kHistory)) {
        // History, first run and tag option set only their flag and leave the start mode at
        // NewPaper.
        command.history = true;
    } else if (has(kFirstRun)) {
        command.firstRun = true;
    } else if (has(kTagOption)) {
        command.tagOption = true;
    }
    return command;
}
