// One window, shown; with VOPA_FIRST_PAINT_EXIT set it ends at its first
// frame, as vopa does, so both are timed alike.
#include "platform/gui/FirstFrameExit.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(640, 400);
    window.show();
    FirstFrameExit::Watch(&window);
    return app.exec();
}
