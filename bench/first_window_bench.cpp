// Time from starting a program to its first window on the screen: the
// application against a bare Qt window (QApplication and one QWidget) of the
// same build, started alternately within each iteration so that both see the
// same machine. Each program runs in a network namespace of its own with
// only loopback, as the application is run by hand beside the simulated
// instrument, and in a home and working directory of the run's own; both are killed
// once their window is mapped. The first window counts when the X server
// reports it mapped (MapNotify on the root window), so run under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" bench/first_window_bench
//       --application=build-rel/shell/lockin_console  (one command line)
//
// Counters: app_s and bare_s per start (means), ratio = app_s / bare_s.
// first_window/usual_start: the usual start, with the settings databases of an untimed
// first start of each program in place (which also warms the file cache).
// first_window/first_start: every start in a new, empty directory, so the
// application makes its settings databases before its window shows. Needs
// root for the namespace (unshare -n).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string application_path;
std::string self_path;

using clock_type = std::chrono::steady_clock;

// Started through unshare: the program sees loopback alone.
pid_t start_program(const std::string &program, const char *argument, const std::string &home_dir)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The application keeps its settings databases in the working directory.
        if (chdir(home_dir.c_str()) != 0)
            _exit(126);
        setenv("HOME", home_dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_dir + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_dir + "/.local/share").c_str(), 1);
        const std::string script = "ip link set lo up && exec \"$0\" $1";
        execlp("unshare", "unshare", "-n", "--", "sh", "-c", script.c_str(), program.c_str(), argument,
               static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// Seconds from start to the first window mapped on the root window; -1 when
// none came within a minute or the program ended first.
double seconds_to_first_window(Display *display, const std::string &program, const char *argument,
                               const std::string &home_dir)
{
    XSync(display, True); // drop what earlier runs left
    const auto started = clock_type::now();
    const pid_t pid = start_program(program, argument, home_dir);
    double seconds = -1;
    while (clock_type::now() - started < std::chrono::seconds(60)) {
        if (XPending(display) == 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return -1;
            usleep(200);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            seconds = std::chrono::duration<double>(clock_type::now() - started).count();
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
}

// first_start: every start in a new, empty directory.
void first_window(benchmark::State &state, bool first_start)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display || application_path.empty()) {
        state.SkipWithError("needs an X display (Xvfb) and --application=<path>");
        if (display)
            XCloseDisplay(display);
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    QTemporaryDir kept;
    const std::string kept_dir = kept.path().toStdString();
    seconds_to_first_window(display, application_path, "", kept_dir);
    seconds_to_first_window(display, self_path, "--bare-window", kept_dir);
    double app_total = 0;
    double bare_total = 0;
    for (auto _ : state) {
        QTemporaryDir fresh_app;
        QTemporaryDir fresh_bare;
        const double app = seconds_to_first_window(display, application_path, "",
                                                   first_start ? fresh_app.path().toStdString() : kept_dir);
        const double bare = seconds_to_first_window(display, self_path, "--bare-window",
                                                    first_start ? fresh_bare.path().toStdString() : kept_dir);
        if (app < 0 || bare < 0) {
            state.SkipWithError("a program showed no window");
            break;
        }
        state.SetIterationTime(app);
        app_total += app;
        bare_total += bare;
    }
    const double runs = double(state.iterations());
    if (runs > 0 && bare_total > 0) {
        state.counters["app_s"] = app_total / runs;
        state.counters["bare_s"] = bare_total / runs;
        state.counters["ratio"] = app_total / bare_total;
    }
    XCloseDisplay(display);
}
BENCHMARK_CAPTURE(first_window, usual_start, false)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(first_window, first_start, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int bare_window(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    self_path = argv[0][0] == '/' ? argv[0] : std::string(get_current_dir_name()) + "/" + argv[0];
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare-window") == 0)
            return bare_window(argc, argv);
        if (std::strncmp(argv[i], "--application=", 14) == 0) {
            application_path = argv[i] + 14;
            if (application_path[0] != '/')
                application_path = std::string(get_current_dir_name()) + "/" + application_path;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
