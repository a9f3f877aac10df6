#pragma once

// Has the desktop's input method commit the word it is composing into the
// object that has the keyboard. Input method modules of Qt disagree on how
// that is asked: ibus's commits the word on QInputMethod::commit() and drops
// it on reset(); fcitx5's does nothing on commit() and commits the word on
// reset(). Asking commit() first, and reset() only where nothing came of it,
// puts the word in once under either convention, and the module holds no
// composition afterwards.
namespace InputMethodCommit {

// True when a commit reached the object that has the keyboard.
bool CommitAtKeyboard();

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
