// The window placed wholly on a screen of 1280 x 900 pixels, at the scale ctest
// gives (1 and 2), with room left above it for the title bar the window manager
// draws: the window system would centre the window without its frame, and at
// scale 2 the title bar would be off the top of the screen.

#include "tests/gui/GuiTestMain.h"
#include "tests/gui/Window.h"

#include <QScreen>
#include <QStyle>

class OnScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowAndItsFrameAreOnTheScreen()
    {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(room.size() * QGuiApplication::primaryScreen()->devicePixelRatio(), QSize(1280, 900));
        Window w;
        QVERIFY(w.exposed());
        const QRect client = w.win.geometry();
        const QRect frame = w.win.frameGeometry();
        QVERIFY2(room.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 in %5x%6")
                                                      .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                      .arg(frame.height()).arg(room.width()).arg(room.height())));
        // Room above the window for a title bar as high as the style's, or,
        // where the screen has no room to spare, the frame at its very top.
        const int titleBar = w.win.style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QVERIFY2(client.top() - room.top() >= titleBar || frame.top() == room.top(),
                 qPrintable(QStringLiteral("window at %1, frame at %2").arg(client.top()).arg(frame.top())));
        // Centred across.
        QVERIFY(std::abs((frame.left() - room.left()) - (room.right() - frame.right())) <= 8);
    }
};

QUENBROOK_GUI_TEST_MAIN(OnScreenTest)
#include "OnScreenTest.moc"
