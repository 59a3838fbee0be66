// End to end: the application connects to the simulated DA2011 and a user
// works the sweeper: a frequency sweep, a level sweep, the two runs compared
// in the history, one exported, and the set-up kept in a device-window preset.
// Sweeps over the simulator's resonator find its peak and width, also when
// one answer is lost.

#include "tools/sweeper/sweeper_display_app.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/sqlite.h"
#include "shell/config_save_load.h"
#include "shell/device_information_app.h"
#include "shell/display_application_manager.h"
#include "shell/input_dialog.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/sim_tool_window.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"
#include "toolkit/qcustomplot_header.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <cmath>
#include <complex>
#include <memory>

namespace {

constexpr int wait_ms = 30000;
constexpr int run_wait_ms = 120000;
constexpr int sweeper_window_index = 5; // open_function_window's index of "Sweeper"

QVector<double> keys_of(const QCPGraph *graph)
{
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

void type_into(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
}

QVector<double> values_of(const QCPGraph *graph)
{
    QVector<double> values;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        values << it->value;
    return values;
}

class sweeper_sim : public ::testing::Test
{
protected:
    virtual QStringList simulator_options() const { return {"--echo-commands"}; }

    void SetUp() override
    {
        keep_link_on_loopback();
        ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), simulator_options()));
        window = shown_main_window_listing(da2011);
        init = window->initializations();
        // Connected, with the sweeper built.
        sweeper = connected_tool<sweeper_display_app>(*window, display_application_manager::sweeper_slot, wait_ms);
        ASSERT_NE(sweeper, nullptr);
        // Shown, it has loaded its page "last" and shows it.
        init->display_manager()->open_function_window(sweeper_window_index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sweeper->isVisible(); }, wait_ms));
        QTest::qWait(300);
        ASSERT_TRUE(stopped());
    }

    template <typename widget_type>
    widget_type *child(const char *name)
    {
        return sweeper->findChild<widget_type *>(QString::fromLatin1(name));
    }

    bool stopped() { return child<QPushButton>("sweeper_stop_button")->isChecked(); }
    QCPGraph *graph(int g) { return sweeper->context()->graphs.value(g); }

    sim_test_peer da2011;
    std::unique_ptr<main_window> window;
    system_initializations *init = nullptr;
    sweeper_display_app *sweeper = nullptr;
};

TEST_F(sweeper_sim, a_user_sweeps_a_frequency_and_a_level_compares_the_runs_and_exports_one)
{
    // Single with the factory set-up: the start value at once, then after
    // the settle a query and the next frequency, step by step.
    // (The peer is read only after the event loop has run: reading it blocks.)
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() == 100 && stopped(); }, run_wait_ms));
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("FREQ1,100"), wait_ms));
    for (int next : {200, 300, 400}) {
        QString line;
        ASSERT_TRUE(da2011.wait_for_command(QStringLiteral("RALL?"), wait_ms, &line));
        // The next frequency follows the query, on its line or the next one.
        const QString set = QStringLiteral("FREQ1,%1").arg(next);
        if (!line.split(QLatin1Char(';')).contains(set)) {
            EXPECT_TRUE(da2011.wait_for_command(set, wait_ms)) << next;
        }
    }
    QVector<double> frequencies;
    for (int i = 1; i <= 100; ++i)
        frequencies << 100.0 * i;
    EXPECT_EQ(keys_of(graph(0)), frequencies);
    // Each answer carries the oscillator frequency it was measured at.
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(sweeper->runs()[0][i].osc_freq[0], frequencies[i], 1e-6) << i;

    // A level sweep of sine output 1 from 0.1 V to 0.35 V in 0.1 V steps.
    child<QComboBox>("sweeper_parameters_combox")->setCurrentIndex(2);
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("350 mV"));
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sweeper->context()->graphs.size() == 2 && graph(1)->dataCount() == 4 && stopped(); },
        run_wait_ms));
    const QVector<double> levels = keys_of(graph(1));
    ASSERT_EQ(levels.size(), 4);
    const double expected_levels[] = {0.1, 0.2, 0.3, 0.35};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(levels[i], expected_levels[i], 1e-12);
    // The DA2011's one sine output takes its level without a channel.
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.1"), wait_ms));
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("SLVL0.35"), wait_ms));

    // History: two rows; the first run comes back as the current one and is saved.
    ASSERT_EQ(sweeper->history()->rowCount(), 2);
    child<QPushButton>("sweeper_history_tool_button")->click();
    auto *view = child<QListView>("history_list_view");
    emit view->clicked(sweeper->history()->index(0));
    EXPECT_EQ(sweeper->context()->current_index, 0);
    child<QPushButton>("sweeper_save_tool_button")->click();
    child<QPushButton>("save_save_file_button")->click();
    const QString path = child<QTextEdit>("save_save_path_edit")->toPlainText();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("data_sweep_")));
    const QStringList lines = file_lines_once(path, 5 + 100, wait_ms);
    ASSERT_EQ(lines.size(), 5 + 100);
    EXPECT_EQ(lines[1], "Sweep 1");
    EXPECT_EQ(lines[4].split(QLatin1Char(',')).size(), 39);
    for (int row = 0; row < 100; ++row) {
        const QStringList fields = lines[5 + row].split(QLatin1Char(','));
        ASSERT_EQ(fields.size(), 39) << row;
        EXPECT_NEAR(fields[37].toDouble(), frequencies[row], 1e-3) << row;
    }
    QFile::remove(path);
}

TEST_F(sweeper_sim, a_device_window_preset_restores_the_set_up)
{
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("250 Hz"));
    type_into(child<QLineEdit>("sweeper_stop_value_edit"), QStringLiteral("1.5 kHz"));

    init->display_manager()->open_function_window(0);
    // The device window's panel is made anew when it opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *device = qobject_cast<device_information_app *>(
        init->window_table()[display_application_manager::device_slot].data());
    ASSERT_NE(device, nullptr);
    auto *panel = device->findChild<config_save_load *>();
    ASSERT_NE(panel, nullptr);
    panel->findChild<QPushButton *>(QStringLiteral("save_button"))->click();
    auto *dialog = window->findChild<input_dialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("content_text_edit"))->setText(QStringLiteral("sweep_p1"));
    dialog->findChild<QPushButton *>(QStringLiteral("confirm_button"))->click();
    const QString family = normalize_model(QStringLiteral("DA2011"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !sqlite_instance()->page_load(family, "0", "sweep", "frequency", "sweep_p1").isEmpty(); },
        wait_ms));

    // Changed afterwards, then the preset is loaded and the sweeper opened again.
    type_into(child<QLineEdit>("sweeper_start_value_edit"), QStringLiteral("700 Hz"));
    auto *users = panel->findChild<QListView *>(QStringLiteral("save_load_list_view"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->listed_users().contains(QStringLiteral("sweep_p1")); }, wait_ms));
    users->setCurrentIndex(users->model()->index(panel->listed_users().indexOf(QStringLiteral("sweep_p1")), 0));
    panel->findChild<QPushButton *>(QStringLiteral("load_button"))->click();
    init->display_manager()->open_function_window(sweeper_window_index);
    auto *start = child<QLineEdit>("sweeper_start_value_edit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return start->text() == QLatin1String("250.000Hz"); }, wait_ms))
        << start->text().toStdString();
    double stored = 0;
    device_state_store().get_sweeper_parameter(&stored, cfg_sweep_start, 0);
    EXPECT_DOUBLE_EQ(stored, 250);
    device_state_store().get_sweeper_parameter(&stored, cfg_sweep_stop, 0);
    EXPECT_DOUBLE_EQ(stored, 1500);
    sqlite_instance()->user_delete(family, QStringLiteral("sweep_p1"));
}

// The simulator's resonator (5 kHz, Q 5: half-power points 4524.94 Hz and
// 5524.94 Hz) driven by its sine output at 0.2 V peak, with little noise.
class sweeper_resonance_sim : public sweeper_sim
{
protected:
    static constexpr double centre_hz = 5000, q = 5, level_v = 0.2;

    QStringList simulator_options() const override
    {
        return {"--echo-commands", "--centre", "5000", "--q", "5", "--noise", "0.00001"};
    }

    void SetUp() override
    {
        sweeper_sim::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(da2011.control(QStringLiteral("apply SIGO1")));
        ASSERT_TRUE(da2011.control(QStringLiteral("apply SLVL0.2")));
    }

    // R of demodulator 1 at `frequency_hz`: the level in rms times the response.
    static double expected_r(double frequency_hz)
    {
        const double x = frequency_hz / centre_hz;
        const std::complex<double> damping(0.0, x / q);
        return level_v / std::sqrt(2.0) * std::abs(damping / (1.0 - x * x + damping));
    }

    // Where the chart crosses `level` between two points, from index `from` in direction `step`.
    static double crossing(const QVector<double> &keys, const QVector<double> &values, int from, int step,
                           double level)
    {
        for (int i = from; i + step >= 0 && i + step < keys.size(); i += step) {
            const double a = values[i], b = values[i + step];
            if (a >= level && b < level)
                return keys[i] + (keys[i + step] - keys[i]) * (a - level) / (a - b);
        }
        return std::nan("");
    }
};

TEST_F(sweeper_resonance_sim, a_frequency_sweep_finds_the_resonance_peak_and_its_half_power_width)
{
    // The factory sweep: 100 Hz to 10 kHz in 100 Hz steps, R of demodulator 1.
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() == 100 && stopped(); }, run_wait_ms));
    const QVector<double> keys = keys_of(graph(0));
    const QVector<double> values = values_of(graph(0));
    const int peak = int(std::max_element(values.begin(), values.end()) - values.begin());
    EXPECT_NEAR(keys[peak], centre_hz, 100.0);
    EXPECT_NEAR(values[peak], level_v / std::sqrt(2.0), 1e-3);
    const double half_power = values[peak] / std::sqrt(2.0);
    const double width = crossing(keys, values, peak, 1, half_power) - crossing(keys, values, peak, -1, half_power);
    EXPECT_NEAR(width, centre_hz / q, 0.1 * centre_hz / q);
}

// One answer lost mid-sweep: its point is missing, and every other point
// stands at the frequency it was measured at, not at a neighbour's.
TEST_F(sweeper_resonance_sim, a_lost_answer_leaves_every_other_point_at_its_own_frequency)
{
    child<QPushButton>("sweeper_singal_button")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph(0)->dataCount() >= 40; }, run_wait_ms));
    ASSERT_TRUE(da2011.control(QStringLiteral("lose-answer")));
    // The sweep goes on past the lost answer to the stop value.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stopped() && !keys_of(graph(0)).isEmpty() && keys_of(graph(0)).last() == 10000; },
        run_wait_ms));
    const QVector<double> keys = keys_of(graph(0));
    const QVector<double> values = values_of(graph(0));
    ASSERT_EQ(keys.size(), 99);
    int missing = -1;
    for (int i = 0, step = 1; i < keys.size(); ++i, ++step) {
        if (missing < 0 && keys[i] != 100.0 * step) {
            missing = step;
            ++step;
        }
        EXPECT_EQ(keys[i], 100.0 * step) << i;
        EXPECT_NEAR(values[i], expected_r(keys[i]), 1e-4) << keys[i];
    }
    EXPECT_GE(missing, 40);
}

} // namespace
