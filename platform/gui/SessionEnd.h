#pragma once

#include <functional>

// A session that ends without a logout: SIGTERM or SIGHUP (systemd
// stopping the user's session, a shutdown that passes the session manager
// by, the terminal or ssh connection that started the program going away),
// SIGINT (Ctrl+C in the terminal that started it), or the display going
// away under the program.
//
// The signals end a program as its close does. From the program's start
// they are caught and become a close on the event loop: every question
// open then or asked later is answered as its escape key answers it, the
// answer that changes nothing and so keeps the user's data
// (Prompt::AnswerForTheUser), work under way on the window's thread is
// asked to stop between two of its steps (WorkUnderWay), and once none
// waits, that work has ended and no inner loop runs, the close the
// program installed runs. A close the program refuses (it
// holds typing it could keep nowhere else) leaves it running, its user
// answering again, and is asked again every 3 s, once the user is in the
// middle of no question, until it goes through.
//
// A display that goes away ends the process from inside Qt, which calls
// exit() once it finds its X connection broken: before that, what the
// program installed to keep without a display runs, with no event loop.
class SessionEnd
{
public:
    struct Roads
    {
        // The program's close; false when it refused to close. None: the
        // event loop is quit.
        std::function<bool()> close;
        // What the program can still write without a display and without
        // the event loop.
        std::function<void()> keepWithoutDisplay;
    };

    // From the start of a program with windows (SetUpDesktopProgram): the
    // signals are caught, and the close they ask for waits for Install.
    // A signal the program was started to ignore (nohup, SIGINT in a
    // background job of a shell) stays ignored.
    static void Catch();
    // The program's roads, once it can close: a close a signal asked for
    // before runs now.
    static void Install(Roads roads = {});
    // A signal asked the program to end, and its close is under way.
    static bool IsEnding();
};
