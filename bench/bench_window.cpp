// Times the window's "Merge All Loaded Plugins" over the load order of 3,000
// small plugins against quenbrook-cli merge-all on the same load order, and
// the window's close with each master; prints each figure beside its bar.
// The window is driven as a user drives it: the master chosen in the file
// dialog, the plugins confirmed, the closing message read. It runs on the
// platform QT_QPA_PLATFORM names (offscreen when it names none).
//
//   bench-window DATA CLI      DATA: the folder "bench-generate --window" wrote
//   bench-window --screenshots DIR DATA
//       instead copies the X server's framebuffer ($X_FRAMEBUFFER, see
//       scripts/with-x-server) into DIR: the window with each master chosen,
//       and the progress in the middle of the run.

#include "automerge/dialogs/AutoMergeDlg.h"
#include "bench/LoadOrder.h"
#include "bench/Measure.h"
#include "app/MergeDlg.h"
#include "automerge/dialogs/ProgressDlg.h"
#include "platform/ProgramStart.h"
#include "ui/DialogWindow.h"
#include "ui/KeptIcons.h"
#include "ui/NoSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace quenbrook;

namespace fs = std::filesystem;
using Measure::Clock;
using Measure::Seconds;

namespace {

// The dialog whose window `w` is, when it is a D; else null.
template <class D>
D* DialogOf(QWidget* w)
{
    auto* window = dynamic_cast<TemplateDialog::Window*>(w);
    return window ? dynamic_cast<D*>(&window->Owner()) : nullptr;
}

QWidget* WidgetOf(const TemplateDialog* dialog) { return qt::WidgetOf(dialog); }

constexpr int kRepeats = 5;

// Answers the windows a command opens, as a user would, and notes when the
// plugins were confirmed and when the closing message appeared.
class User : public QObject
{
public:
    explicit User(QString master) : m_master(std::move(master)) { qApp->installEventFilter(this); }
    ~User() override { qApp->removeEventFilter(this); }

    Clock::time_point confirmed;
    Clock::time_point answered;
    QString message;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        QWidget* window = static_cast<QWidget*>(watched);
        // Answered once the window's own event loop runs.
        if (auto* files = qobject_cast<QFileDialog*>(window)) {
            QTimer::singleShot(0, files, [files, this] {
                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_master);
                files->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
            });
        } else if (DialogOf<CAutoMergeDlg>(window)) {
            QTimer::singleShot(0, window, [window, this] {
                confirmed = Clock::now();
                window->findChild<QPushButton*>(QStringLiteral("IDC_MERGE_ALL"))->click();
            });
        } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
            answered = Clock::now();
            message = box->text();
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        }
        return false;
    }

private:
    QString m_master;
};

struct WindowRun
{
    double mergeAll = 1e300;  // from confirming the plugins to the closing message
    double close = 1e300;     // tearing the window down, its lists and list boxes
};

WindowRun TimeWindow(const fs::path& master, const fs::path& work)
{
    WindowRun best;
    for (int i = 0; i < kRepeats; ++i) {
        fs::copy_file(master, work, fs::copy_options::overwrite_existing);
        User user(QString::fromStdString(work.string()));
        auto dlg = std::make_unique<CMergeDlg>();
        dlg->Create();
        dlg->Show();
        QApplication::processEvents();
        QWidget* window = WidgetOf(dlg.get());
        window->findChild<QPushButton*>(QStringLiteral("IDC_BROWSE_MASTER"))->click();
        window->findChild<QPushButton*>(QStringLiteral("IDC_MERGE_ALL"))->click();
        if (!user.message.startsWith(QStringLiteral("Merge successful!")))
            throw std::runtime_error("the window's Merge All did not succeed: " + user.message.toStdString());
        best.mergeAll = std::min(best.mergeAll, Seconds(user.answered - user.confirmed));
        const auto start = Clock::now();
        dlg->EndDialog(2);
        dlg.reset();
        QApplication::processEvents();
        best.close = std::min(best.close, Seconds(Clock::now() - start));
    }
    return best;
}

double TimeCli(const std::string& cli, const fs::path& game, const fs::path& master, const fs::path& work)
{
    double best = 1e300;
    for (int i = 0; i < kRepeats; ++i) {
        fs::copy_file(master, work, fs::copy_options::overwrite_existing);
        const double seconds = Measure::RunProcess({cli, "merge-all", "--game", game.string(), work.string()}).seconds;
        best = std::min(best, seconds);
    }
    return best;
}

Measure::Bars g_bars;

// Lets the window paint and the X server draw, then copies the screen's pixels to `to`.
void CopyScreen(const fs::path& to)
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(30);
    }
    fs::copy_file(qEnvironmentVariable("X_FRAMEBUFFER").toStdString(), to, fs::copy_options::overwrite_existing);
    std::printf("%s\n", to.c_str());
}

// Once the progress dialog has shown half the plugins, the screen is copied.
class HalfWay : public QObject
{
public:
    explicit HalfWay(fs::path to) : m_to(std::move(to))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
        m_timer.start();
    }
    bool taken = false;

private:
    void Look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = DialogOf<CProgressDlg>(w);
            if (taken || !progress || !progress->IsVisible())
                continue;
            const auto* bar = w->findChild<QProgressBar*>(QStringLiteral("IDC_PROGRESS"));
            if (bar->value() * 2 < bar->maximum())
                continue;
            taken = true;
            CopyScreen(m_to);
        }
    }
    fs::path m_to;
    QTimer m_timer;
};

void TakeScreenshots(const fs::path& data, const fs::path& dir)
{
    fs::create_directories(dir);
    const fs::path work = data / "work-master.esp";
    for (int lists : ManyPlugins::kMasterSizes) {
        fs::copy_file(data / LoadOrder::MasterName(lists), work, fs::copy_options::overwrite_existing);
        User user(QString::fromStdString(work.string()));
        CMergeDlg dlg;
        dlg.Create();
        dlg.Show();
        QApplication::processEvents();
        QWidget* window = WidgetOf(&dlg);
        window->findChild<QPushButton*>(QStringLiteral("IDC_BROWSE_MASTER"))->click();
        CopyScreen(dir / ("counts-" + std::to_string(lists) + ".xwd"));
        if (lists == ManyPlugins::kMasterSizes[1]) {
            HalfWay halfWay(dir / "progress-half-way.xwd");
            window->findChild<QPushButton*>(QStringLiteral("IDC_MERGE_ALL"))->click();
            if (!halfWay.taken)
                throw std::runtime_error("the progress dialog was never seen half-way");
        }
    }
    fs::remove(work);
}

} // namespace

int main(int argc, char** argv)
{
    const bool screenshots = argc == 4 && std::string(argv[1]) == "--screenshots";
    if (argc != 3 && !screenshots) {
        std::cerr << "usage: bench-window DATA CLI | bench-window --screenshots DIR DATA\n";
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path data = fs::absolute(argv[screenshots ? 3 : 1]);
    const std::string cli = argv[2];
    // The game is found where the load order's own Wine prefix records it.
    qputenv("WINEPREFIX", QByteArray::fromStdString((data / ManyPlugins::WinePrefix()).string()));
    // As the program itself: its heaps grow as the command line's do.
    GrowHeapsInLargeSteps();
    QApplication app(argc, argv);
    // As the program itself: the file dialog leaves nothing in the user's settings.
    KeepNoSettings();
    // As the program itself: the standard icons are made once.
    KeepStandardIcons();
    try {
        if (screenshots) {
            TakeScreenshots(data, fs::absolute(argv[2]));
            return 0;
        }
        const fs::path game = data / ManyPlugins::GameFolder();
        const fs::path work = data / "work-master.esp";
        std::printf("Merge All Loaded Plugins over %d plugins on the %s platform, best of %d:\n\n", ManyPlugins::kPlugins,
                    qPrintable(QGuiApplication::platformName()), kRepeats);
        for (int lists : ManyPlugins::kMasterSizes) {
            const fs::path master = data / LoadOrder::MasterName(lists);
            const double cliSeconds = TimeCli(cli, game, master, work);
            const WindowRun window = TimeWindow(master, work);
            std::printf("  master of %d lists: quenbrook-cli merge-all %.3f s, the window %.3f s, closing it %.3f s\n",
                        lists, cliSeconds, window.mergeAll, window.close);
            g_bars.Print("  the window's Merge All / the command line's", window.mergeAll / cliSeconds, 1.2, "x");
            g_bars.Print("  closing the window", window.close, 0.1, "s");
        }
        fs::remove(work);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::printf("\n%s\n", g_bars.AllHold() ? "Every bar holds." : "Some bar FAILS.");
    return g_bars.AllHold() ? 0 : 1;
}
