#include "model/app_log.h"
#include "shell/frameless_helper.h"
#include "shell/main_window.h"
#include "toolkit/lock_in_font_tools.h"

#include <QApplication>
#include <QFile>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml>

namespace {

// Application-wide style sheet; the resources carry none today, so every
// window styles itself.
void apply_application_style_sheet(QApplication &app)
{
    QFile file(QStringLiteral(":/qss/qss/windows_style.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    app.setStyleSheet(QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul)));
}

} // namespace

int main(int argc, char *argv[])
{
    app_log_start();
    // The few Qt Quick items in the forms render in software.
    qputenv("QT_OPENGL", "software");
    qputenv("QSG_RENDER_LOOP", "basic");
    // Qt 5 on X11 always initialises Xlib for threads; AA_X11InitThreads is obsolete.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    QApplication app(argc, argv);
    lock_in_font_tools::install_font_substitutes();
    main_window window;
    apply_application_style_sheet(app);
    qmlRegisterType<frameless_helper>("lockin.frameless", 1, 0, "FramelessHelper");
    window.show();
    return app.exec();
}
