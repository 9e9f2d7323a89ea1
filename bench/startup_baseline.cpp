// The baseline of scripts/startup-time: a bare Qt Widgets window, built by
// the same build with the same flags as the program and started the same
// way, so the program's figure is a ratio against what Qt itself costs on
// this machine and display.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("verdolina-startup-baseline"));
    window.resize(1320, 840);
    window.show();
    return QApplication::exec();
}
