// One window, shown; with VOPA_FIRST_PAINT_EXIT set it ends at its first
// paint, as vopa does, so both are timed alike.
#include <QApplication>
#include <QMainWindow>
#include <QPaintEvent>

namespace {

class Window : public QMainWindow
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QMainWindow::paintEvent(event);
        if (qEnvironmentVariableIsSet("VOPA_FIRST_PAINT_EXIT"))
            QCoreApplication::exit(0);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Window window;
    window.resize(640, 400);
    window.show();
    return app.exec();
}
