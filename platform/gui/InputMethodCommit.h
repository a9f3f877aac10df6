#pragma once

#include <QString>

// Has the desktop's input method commit the word it is composing into the
// object that has the keyboard. Input method modules of Qt disagree on how
// that is asked: ibus's commits the word on QInputMethod::commit() and drops
// it on reset(); fcitx5's does nothing on commit() and commits the word on
// reset(). Asking commit() first, and reset() only where nothing came of it,
// puts the word in once under either convention, and the module holds no
// composition afterwards.
//
// Some engines send the word a second time a moment later: ibus-mozc
// answers the reset that ibus's module makes after its commit() with a
// commit of the same word, and a module that commits on reset() may send
// the word only after the program put it in itself. By then the keyboard
// may be in another paper, a new paper's heading or a list's editor. So a
// word the program had committed is remembered application-wide, and its
// copy that comes right after, before anything else of the input method's
// (a new composition, other text) or a key that types, is put in nowhere (a
// modifier alone, as the Alt of Alt+F4 the input method hands on late, types
// nothing). A word the
// user types again always comes with a composition of its own first, and
// goes in; the same word brought later with none (a symbol picker, the
// input method's clipboard history, an on-screen keyboard) goes in too.
namespace InputMethodCommit {

// How long a copy is waited for, counted while the program is free to read
// it: ibus-mozc's came 1 to 3 ms after the commit, and at most 12 ms after
// the program was back in its event loop where the road that committed
// held it longer (up to 460 ms) on a loaded machine.
constexpr int kLateCopyMs = 200;

// True when a commit reached the object that has the keyboard.
bool CommitAtKeyboard();

// The program put word in itself while the input method still held it: a
// commit of it that comes right after goes nowhere, as above.
void ExpectLateCopy(const QString &word);

// What the roads ask of the program's input method module; where none is
// set, the platform's (QGuiApplication::inputMethod()). A test sets a
// stand-in that follows one convention.
class Module
{
public:
    virtual ~Module() = default;
    virtual void commit() = 0;
    virtual void reset() = 0;
};

// Sets the module asked from now on; nullptr puts the platform's back.
void SetModule(Module *module);

} // namespace InputMethodCommit
