// End to end: the application connects to the simulated instrument over its
// pseudo-terminal and docks the lock-in window, whose panels are built from
// the description the instrument sent, send their settings to it, follow
// what it reports, keep their settings across a close and record its
// demodulator records.

#include "lockin/lock_in_interface_app.h"
#include "panels/demodulator_list.h"
#include "panels/demodulator_process.h"
#include "panels/equation_process.h"
#include "panels/osci_process.h"
#include "panels/sample_rate_list.h"
#include "panels/signal_in_list.h"
#include "panels/sine_out_list.h"
#include "shell/display_application_manager.h"
#include "shell/instrument_type_widget.h"
#include "shell/lock_in_menu_bar_manager.h"
#include "shell/main_windos_widget_manager.h"
#include "shell/main_window.h"
#include "shell/system_initializations.h"

#include "link/communication_app.h"
#include "link/communication_device_manager.h"
#include "model/app_log.h"
#include "model/device_state_store.h"
#include "model/sqlite.h"
#include "model/sys_config_types.h"
#include "link/communication_app.h"
#include "tests/common/connect_over_usb.h"
#include "tests/common/hang_watchdog.h"
#include "tests/common/file_creation_told.h"
#include "tests/common/small_disk.h"
#include "tests/panels/panel_probe.h"
#include "tests/shell/loopback_link.h"
#include "tests/sim/sim_test_peer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int discovery_wait_ms = watchdog_ms;
constexpr int connect_wait_ms = watchdog_ms;
constexpr int instrument_wait_ms = watchdog_ms;
constexpr int command_wait_ms = watchdog_ms;

const char *const section_widgets[] = {
    "signal_inputs_all_list_page_widget", "ref_inputs_all_list_page_widget",   "oscillators_all_list_page_widget",
    "osc_multi_freq_all_list_page_widget", "demodulators_all_list_page_widget", "sample_all_list_page_widget",
    "sine_out_all_list_page_widget",
};

double stored_phase(int demodulator)
{
    double phase = 0;
    device_state_store_instance().get_lock_in_parameter(&phase, cfg_lock_in_demod_phase, demodulator, 0);
    return phase;
}

qint32 stored_reference(int demodulator)
{
    qint32 reference = -1;
    device_state_store_instance().get_lock_in_parameter(&reference, cfg_lock_in_demod_ref_source, demodulator, 0);
    return reference;
}

QString phase_text(QWidget *panel, const char *edit)
{
    return text_of(child<QLineEdit>(panel, QString::fromLatin1(edit)));
}

// The application connected to a simulated instrument of the model, its
// Lock_in window docked in the upper pane.
class lock_in_sim_session
{
public:
    bool connect_to(const QString &model)
    {
        keep_link_on_loopback();
        if (!peer.start(model, {QStringLiteral("--echo-commands")}))
            return false;
        // The store may still hold what an earlier instrument reported.
        const quint64 blocks = device_state_store_instance().config_block_count();
        window = main_window_listing(peer.pty_path);
        window->show();
        if (!connect_over_usb(*window, discovery_wait_ms))
            return false;
        upper = upper_pane(*window);
        if (!QTest::qWaitFor([&] { return upper->count() > 0; }, connect_wait_ms))
            return false;
        lock_in = qobject_cast<lock_in_interface_app *>(upper->widget(0));
        // The panels show what the instrument reported once its first block is in.
        return lock_in && QTest::qWaitFor(
                              [blocks] { return device_state_store_instance().config_block_count() > blocks; },
                              instrument_wait_ms);
    }

    lock_in_display_ui_manager &model() const { return lock_in->ui_manager(); }
    void press(const char *view_button) const
    {
        child<QPushButton>(lock_in, QString::fromLatin1(view_button))->click();
    }
    // Closes the Lock_in tab as its close button does, and opens it again
    // from the menu bar.
    void close_lock_in() const { emit upper->tabCloseRequested(upper->indexOf(lock_in)); }
    void open_lock_in() const
    {
        window->menu_bar()->findChild<QToolButton *>(QStringLiteral("lock_in_tool_button"))->click();
    }

    sim_test_peer peer;
    std::unique_ptr<main_window> window;
    QTabWidget *upper = nullptr;
    lock_in_interface_app *lock_in = nullptr;
};

TEST(lock_in_sim, connecting_docks_lock_in_whose_show_and_close_switch_the_demodulator_stream)
{
    keep_link_on_loopback();
    sim_test_peer da2011;
    ASSERT_TRUE(da2011.start(QStringLiteral("DA2011"), {QStringLiteral("--echo-commands")}));
    auto window = main_window_listing(da2011.pty_path);
    window->show();
    auto *upper = upper_pane(*window);
    auto *lower = lower_pane(*window);
    ASSERT_TRUE(upper && lower);

    ASSERT_TRUE(connect_over_usb(*window, discovery_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return upper->count() + lower->count() == 2; }, connect_wait_ms));
    ASSERT_EQ(upper->tabText(0), QStringLiteral("Lock_in"));
    auto *lock_in = qobject_cast<lock_in_interface_app *>(upper->widget(0));
    ASSERT_NE(lock_in, nullptr);

    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON1"), command_wait_ms));
    EXPECT_TRUE(lock_in->isVisible());
    EXPECT_TRUE(lock_in->findChild<QWidget *>(QStringLiteral("lock_in_channel_widget"))->isVisible());
    EXPECT_EQ(lock_in->findChild<QTabWidget *>(QStringLiteral("tab_widget"))->currentIndex(), 5);
    for (const char *name : section_widgets)
        EXPECT_TRUE(lock_in->findChild<QWidget *>(QString::fromLatin1(name))->isVisible()) << name;

    // The numeric monitor may hold the stream too; with its tab closed first,
    // closing Lock_in is what ends the stream.
    ASSERT_EQ(lower->tabText(0), QStringLiteral("Numeric"));
    emit lower->tabCloseRequested(0);
    emit upper->tabCloseRequested(0);
    EXPECT_EQ(upper->count() + lower->count(), 0);
    EXPECT_TRUE(da2011.wait_for_command(QStringLiteral("HTON0"), command_wait_ms));
}

struct connected_model {
    const char *model;
    int signal_inputs;
    int demodulators;
    int sine_outputs;
};

TEST(lock_in_sim, a_connection_fills_every_section_for_the_instruments_channels)
{
    // The DA2011's input and output commands carry no channel: one of each.
    for (const connected_model c : {connected_model{"DA2011", 1, 8, 1}, connected_model{"ZI2012", 2, 8, 2},
                                    connected_model{"VA2041", 1, 6, 1}}) {
        SCOPED_TRACE(c.model);
        lock_in_sim_session session;
        ASSERT_TRUE(session.connect_to(QLatin1String(c.model)));
        lock_in_display_ui_manager &m = session.model();
        EXPECT_EQ(m.signal_in_rows.size(), c.signal_inputs);
        EXPECT_EQ(m.sine_out_rows.size(), c.sine_outputs);
        ASSERT_TRUE(m.demodulator_rows);
        EXPECT_EQ(m.demodulator_rows->channel_count(), c.demodulators);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(child<QPushButton>(session.lock_in, QStringLiteral("lock_in_channel_%1_option_button").arg(n))
                          ->isVisible(),
                      n <= c.demodulators)
                << n;
        for (const char *name : section_widgets)
            EXPECT_TRUE(child<QWidget>(session.lock_in, QString::fromLatin1(name))->isVisible()) << name;
        // The rows show what the instrument keeps: oscillator 1 at 10 kHz.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return phase_text(m.demodulator_rows, "demod_frequency_edit_1") == "10.000kHz"; },
            instrument_wait_ms));
        EXPECT_EQ(text_of(child<QComboBox>(m.demodulator_rows, QStringLiteral("demod_reference_source_combobox_1"))),
                  "Osc1");
    }
}

// Typed into the visible row, the phase goes to the instrument; a change
// made at the instrument comes back to the rows after six reports, and at
// once to a channel view shown after it.
TEST(lock_in_sim, settings_travel_to_the_instrument_and_back_into_the_shown_panels)
{
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    // The window's settings page, loaded on the connect, sets every phase at
    // the window's tick, which may come after the connect's end; the sine
    // output's part (TPHS) ends it.
    ASSERT_TRUE(session.peer.wait_for_command_starting(QStringLiteral("TPHS"), instrument_wait_ms));
    demodulator_list *rows = session.model().demodulator_rows;
    type_and_return(child<QLineEdit>(rows, QStringLiteral("demod_phase_edit_3")), QStringLiteral("45"));
    ASSERT_TRUE(session.peer.wait_for_command(QStringLiteral("PHAS3,45"), instrument_wait_ms));
    ASSERT_TRUE(QTest::qWaitFor([] { return stored_phase(2) == 45.0; }, instrument_wait_ms));

    ASSERT_TRUE(session.peer.control(QStringLiteral("apply PHAS2,30")));
    ASSERT_TRUE(QTest::qWaitFor([] { return stored_phase(1) == 30.0; }, instrument_wait_ms));
    EXPECT_EQ(phase_text(rows, "demod_phase_edit_2"), "+0.00°") << "reported once is not yet shown";
    EXPECT_TRUE(QTest::qWaitFor([&] { return phase_text(rows, "demod_phase_edit_2") == "+30.00°"; },
                                instrument_wait_ms));

    ASSERT_TRUE(session.peer.control(QStringLiteral("apply PHAS2,-20")));
    ASSERT_TRUE(QTest::qWaitFor([] { return stored_phase(1) == -20.0; }, instrument_wait_ms));
    session.press("lock_in_channel_2_option_button");
    EXPECT_EQ(phase_text(session.model().channel_demodulator_page, "demod_phase_edit"), "-20.00°");
}

// Reference source 4 selects frequency combination 2: the channel view puts
// up its page in place of the oscillator's, whether the instrument or the
// user changed the source.
TEST(lock_in_sim, the_channel_view_follows_the_demodulators_reference_source)
{
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    lock_in_display_ui_manager &m = session.model();
    session.press("lock_in_channel_1_option_button");
    ASSERT_TRUE(m.channel_osci_page->isVisible());

    ASSERT_TRUE(session.peer.control(QStringLiteral("apply DMOD1,4")));
    ASSERT_TRUE(QTest::qWaitFor([] { return stored_reference(0) == 4; }, instrument_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.channel_equation_frame->isVisible(); }, instrument_wait_ms));
    EXPECT_FALSE(m.channel_osci_page->isVisible());
    EXPECT_EQ(child<QLabel>(m.channel_equation_page, QStringLiteral("equation_title_label"))->text(), "Freq Combine 2");

    choose(child<QComboBox>(m.channel_demodulator_page, QStringLiteral("demod_reference_source_combobox")),
           QStringLiteral("Osc2"));
    EXPECT_TRUE(m.channel_osci_page->isVisible());
    EXPECT_FALSE(m.channel_equation_frame->isVisible());
    EXPECT_EQ(child<QLabel>(m.channel_osci_page, QStringLiteral("oscillators_label"))->text(), "Osc 2");
    EXPECT_TRUE(session.peer.wait_for_command(QStringLiteral("DMOD1,1"), instrument_wait_ms));
}

// Closing saves the settings as "last", opening loads them: the instrument
// gets back the phase it lost in between. A stored text that smuggles a
// second command in is never sent.
TEST(lock_in_sim, closing_and_reopening_restores_the_settings_and_sends_nothing_a_page_smuggles_in)
{
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    type_and_return(child<QLineEdit>(session.model().demodulator_rows, QStringLiteral("demod_phase_edit_3")),
                    QStringLiteral("45"));
    ASSERT_TRUE(QTest::qWaitFor([] { return stored_phase(2) == 45.0; }, instrument_wait_ms));
    session.close_lock_in();
    ASSERT_TRUE(session.peer.control(QStringLiteral("apply PHAS3,0")));
    ASSERT_TRUE(QTest::qWaitFor([] { return stored_phase(2) == 0.0; }, instrument_wait_ms));

    session.open_lock_in();
    EXPECT_TRUE(session.peer.wait_for_command(QStringLiteral("PHAS3,45"), instrument_wait_ms));
    EXPECT_TRUE(QTest::qWaitFor([] { return stored_phase(2) == 45.0; }, instrument_wait_ms));

    session.close_lock_in();
    ASSERT_TRUE(sqlite_instance()->config_page_save(QStringLiteral("DA2011"), QStringLiteral("2"),
                                                    QStringLiteral("lock_in"), QStringLiteral("demodulator_1"),
                                                    QStringLiteral("last"),
                                                    {{QStringLiteral("demod_phase"), QStringLiteral("1;*RST")}}));
    QSignalSpy commands(session.lock_in, &lock_in_display_hs_manager::to_app_config_command_signal);
    session.open_lock_in();
    ASSERT_FALSE(commands.isEmpty());
    for (const QString &text : sent(commands))
        EXPECT_FALSE(text.contains(QLatin1String("RST"))) << text.toStdString();
    qint32 sync = -1;
    device_state_store_instance().get_lock_in_parameter(&sync, cfg_lock_in_demod_sync, 2, 0);
    EXPECT_TRUE(session.peer.wait_for_command(QStringLiteral("SYNC3,%1").arg(sync), instrument_wait_ms))
        << "the page's other keys";
}

// Each lock-in page key, the command it becomes and whether the command
// carries the page's channel (inputs and outputs carry none on these models;
// the loop bandwidth is one for all oscillators).
struct page_command {
    const char *function;
    const char *key;
    const char *mnemonic;
    bool channel;
};

const page_command page_commands[] = {
    {"signal_in", "input_coupling", "ICPL", false},  {"signal_in", "input_impedance", "INHZ", false},
    {"signal_in", "input_source", "ISRC", false},    {"signal_in", "input_range", "IRNG", false},
    {"signal_in", "input_zground", "IGND", false},   {"ref_in", "impedance", "REFZ", true},
    {"ref_in", "slope", "RSLP", true},               {"osci", "ref_amode", "FMOD", true},
    {"osci", "ref_asource", "RSRC", true},           {"osci", "ref_bandwidth", "FLBW", false},
    {"osci", "ref_int_freq", "FREQ", true},          {"demodulator_1", "demod_freq", "DMFR", true},
    {"demodulator_1", "demod_harm", "HARM", true},   {"demodulator_1", "demod_phase", "PHAS", true},
    {"demodulator_1", "demod_ref_source", "DMOD", true}, {"demodulator_1", "demod_signal_source", "DSRC", true},
    {"demodulator_1", "demod_slope", "OFSL", true},  {"demodulator_1", "demod_sync", "SYNC", true},
    {"demodulator_1", "demod_tc", "OFLT", true},     {"trigger", "trigger_source", "TRIG", false},
    {"trigger", "trigger_mode", "TRIM", false},      {"sine_out", "sine_add_mode", "SADD", false},
    {"sine_out", "sine_offset", "SOFF", false},      {"sine_out", "sine_phase", "SPHS", false},
    {"sine_out", "sine_source", "SSRC", false},      {"sine_out", "sine_switch", "SIGO", false},
    {"sine_out", "sine_voltage", "SLVL", false},     {"sine_out", "ttl_mode", "STTL", false},
    {"sine_out", "ttl_phase", "TPHS", false},
};

// The commands of the received lines by mnemonic and argument list; a
// setting sent twice with different values is reported.
QMap<QString, QStringList> sent_settings(const QStringList &lines, QStringList &conflicts)
{
    QMap<QString, QStringList> settings;
    for (const QString &line : lines) {
        for (const QString &command : line.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList arguments = command.mid(4).split(QLatin1Char(','));
            // The setting is the mnemonic with its channel, if it has one.
            const QString setting = arguments.size() > 1 ? command.left(4) + arguments.first() : command.left(4);
            if (settings.contains(setting) && settings[setting] != arguments)
                conflicts << setting;
            settings[setting] = arguments;
        }
    }
    return settings;
}

// The Lock_in window closes (saving "last"), the link goes down and comes up
// again: the window, shown again, loads "last", and what reaches the
// instrument is each page's value for that page's channel, each setting
// once. A second input whose commands carry no channel would set the first
// input twice.
TEST(lock_in_sim, a_reconnect_loads_last_and_sends_every_page_value_to_its_own_channel)
{
    const struct {
        const char *model;
        double phase;
    } cases[] = {{"DA2011", 45}, {"VA2041", -30}};
    for (const auto &c : cases) {
        const char *model = c.model;
        SCOPED_TRACE(model);
        lock_in_sim_session session;
        ASSERT_TRUE(session.connect_to(QLatin1String(model)));
        type_and_return(child<QLineEdit>(session.model().demodulator_rows, QStringLiteral("demod_phase_edit_2")),
                        QString::number(c.phase));
        ASSERT_TRUE(session.peer.wait_for_command(QStringLiteral("PHAS2,%1").arg(c.phase), command_wait_ms));
        const quint64 blocks = device_state_store_instance().config_block_count();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return device_state_store_instance().config_block_count() > blocks + 1 && stored_phase(1) == c.phase; },
            instrument_wait_ms));
        session.close_lock_in();
        communication_app *link = session.window->initializations()->link_controller();
        session.window->menu_bar()->device_disconnect_slot();
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->current_link_state() == communication_app::link_idle_poll; },
                                    connect_wait_ms));

        QSignalSpy loaded(session.lock_in, &lock_in_display_hs_manager::to_app_config_command_signal);
        ASSERT_TRUE(connect_over_usb(*session.window, discovery_wait_ms));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, connect_wait_ms));
        emit session.lock_in->to_app_config_command_signal(QStringLiteral("MARK"));
        QStringList lines;
        ASSERT_TRUE(session.peer.lines_through_command(QStringLiteral("MARK"), command_wait_ms, lines));
        QStringList conflicts;
        const QMap<QString, QStringList> sent = sent_settings(lines.mid(lines.lastIndexOf(QStringLiteral("JSON"))),
                                                              conflicts);
        EXPECT_TRUE(conflicts.isEmpty()) << conflicts.join(' ').toStdString();

        const QString family = QLatin1String(model);
        int compared = 0;
        for (int channel = 0; channel < 8; ++channel) {
            for (const page_command &c : page_commands) {
                const QMap<QString, QString> page = sqlite_instance()->page_load(
                    family, QString::number(channel), QStringLiteral("lock_in"), QLatin1String(c.function),
                    QStringLiteral("last"));
                if (page.isEmpty() || (channel > 0 && !c.channel))
                    continue;
                const QString setting = QLatin1String(c.mnemonic) + (c.channel ? QString::number(channel + 1) : "");
                const bool demodulator_beyond = QLatin1String(c.function) == QLatin1String("demodulator_1")
                                                && channel >= session.model().demodulator_count();
                const bool oscillator_beyond = QLatin1String(c.function) == QLatin1String("osci")
                                               && channel >= session.model().osci_rows.size();
                const bool ref_input_beyond = QLatin1String(c.function) == QLatin1String("ref_in")
                                              && channel >= session.model().ref_in_rows.size();
                // A description without loop bandwidth modes has no such setting.
                const bool no_loop_bandwidth = QLatin1String(c.key) == QLatin1String("ref_bandwidth")
                                               && session.model().description.loop_bandwidth_modes.isEmpty();
                if (demodulator_beyond || oscillator_beyond || ref_input_beyond || no_loop_bandwidth) {
                    EXPECT_FALSE(sent.contains(setting)) << setting.toStdString();
                    continue;
                }
                ASSERT_TRUE(sent.contains(setting)) << setting.toStdString();
                EXPECT_EQ(sent[setting].last().toDouble(), page.value(QLatin1String(c.key)).toDouble())
                    << setting.toStdString() << " " << c.key;
                ++compared;
            }
        }
        EXPECT_EQ(sent.value(QStringLiteral("PHAS2")).last(), QString::number(c.phase));
        EXPECT_GT(compared, 60);
    }
}

// The record button of the trigger row records into data_lock_in_*.csv; a
// second start makes no second file; the stop keeps the records of the last
// batch. Read back with Python's csv module.
TEST(lock_in_sim, the_record_button_records_a_csv_file_whose_rows_line_up)
{
    for (const QString &name : QDir().entryList({QStringLiteral("data_lock_in_*.csv")}))
        QFile::remove(name);
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    int recorded = 0;
    int batches = 0;
    int last_batch = 0;
    QObject::connect(session.lock_in, &lock_in_display_hs_manager::to_app_save_sample_data_signal,
                     [&](const save_sample_t<rxy_measure_info_t> &request) {
                         recorded += request.samples.size();
                         batches += request.samples.isEmpty() ? 0 : 1;
                         if (request.action == save_action_write)
                             last_batch = request.samples.size();
                     });
    auto *record = child<QPushButton>(session.model().sample_rate_rows.value(0), QStringLiteral("record_button_1"));
    record->click();
    ASSERT_TRUE(session.lock_in->is_recording());
    session.lock_in->save_slot(true);
    const QStringList files = QDir().entryList({QStringLiteral("data_lock_in_*.csv")});
    ASSERT_EQ(files.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return batches >= 2 && session.lock_in->records_since_batch() > 0; },
                                instrument_wait_ms));
    const int collected = session.lock_in->records_since_batch();
    record->click();
    EXPECT_FALSE(session.lock_in->is_recording());
    EXPECT_EQ(last_batch, collected) << "the stop sends what was collected";

    // The recorder's thread writes the rows and closes the file on its step.
    const auto rows_in_file = [&] {
        QFile file(files.first());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') - 5 : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows_in_file() == recorded; }, instrument_wait_ms));
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(LOCKIN_LINK_TEST_DIR "/read_recording.py"), files.first(),
                                             QStringLiteral("Module: Lock In"), QStringLiteral("35"),
                                             QStringLiteral("35"), QString::number(recorded)});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAll().toStdString();
    EXPECT_EQ(QDir().entryList({QStringLiteral("data_lock_in_*.csv")}).size(), 1);
}

// Starts the record button's recording in `folder`, where recordings go as
// the working directory; the path of its file, or empty when nothing records.
QString record_in(const lock_in_sim_session &session, QPushButton *record, const QString &folder)
{
    const QString working = QDir::currentPath();
    if (!QDir::setCurrent(folder))
        return QString();
    record->click();
    QDir::setCurrent(working);
    const QStringList files = QDir(folder).entryList({QStringLiteral("data_lock_in_*.csv")});
    if (!session.lock_in->is_recording() || files.size() != 1)
        return QString();
    return QDir(folder).filePath(files.first());
}

// The recording stops by itself: the button goes off and the REC light with
// it, and the box over the window reads `told` in the same turn. The box is
// closed afterwards.
void expect_stopped_and_told(const lock_in_sim_session &session, QPushButton *record, const QString &told)
{
    QWidget *rec_light = session.window->findChild<QWidget *>(QStringLiteral("rec_light_widget"));
    ASSERT_NE(rec_light, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.lock_in->is_recording(); }, instrument_wait_ms));
    auto *box = session.lock_in->findChild<QMessageBox *>(QStringLiteral("write_failure_box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Recording Stopped"));
    EXPECT_EQ(box->text().toStdString(), told.toStdString());
    EXPECT_EQ(text_of(record), "unchecked");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rec_light->styleSheet().contains(QStringLiteral("rgb(81, 132, 99)")); },
                                instrument_wait_ms))
        << rec_light->styleSheet().toStdString();
    box->close();
}

// The disk fills while the record button records: the button goes off and
// the REC light with it, the user reads in a box over the window which file
// could not be written and why, and the file keeps the whole rows written
// before.
TEST(lock_in_sim, a_full_disk_stops_the_recording_and_tells_the_user_why)
{
    // Before the application's threads start, so that they see it.
    const small_disk disk(QStringLiteral("disk"), 4);
    if (!disk.why_not().isEmpty())
        GTEST_SKIP() << disk.why_not().toStdString();
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    auto *record = child<QPushButton>(session.model().sample_rate_rows.value(0), QStringLiteral("record_button_1"));
    const QString path = record_in(session, record, disk.path());
    ASSERT_FALSE(path.isEmpty());

    expect_stopped_and_told(session, record,
                            QStringLiteral("The file %1 could not be written (No space left on device), so the "
                                           "recording has stopped. The rows written before are kept in the file.")
                                .arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines.last().isEmpty()) << "the file ends in a whole row";
    for (int i = 5; i < lines.size() - 1; ++i)
        EXPECT_EQ(lines[i].count(','), 34) << i;
}

// The folder of a running recording is removed: at the recorder's next batch
// the button goes off and the REC light with it, the user reads in a box over
// the window which file went and that its rows went with it, the log says so
// too, and the folder is not made again.
TEST(lock_in_sim, a_recording_whose_folder_is_removed_stops_and_tells_the_user_its_rows_are_lost)
{
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    auto *record = child<QPushButton>(session.model().sample_rate_rows.value(0), QStringLiteral("record_button_1"));
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("removed"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = record_in(session, record, folder);
    ASSERT_FALSE(path.isEmpty());
    const auto rows_in_file = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') - 5 : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows_in_file() > 0; }, instrument_wait_ms));

    ASSERT_TRUE(QDir(folder).removeRecursively());
    expect_stopped_and_told(session, record,
                            QStringLiteral("The file %1 could not be written (it was deleted), so the recording has "
                                           "stopped. The rows written before are lost with it.")
                                .arg(path));
    QFile log(app_log_file_path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("measurement file " + path.toUtf8() + ": write failed (it was deleted)"));
    EXPECT_FALSE(QDir(folder).exists());
}

// A working folder where no file can be created: Record stays off, and the
// user reads in a box over the window which file, with its folder, could not
// be created and why; the log keeps the reason too.
TEST(lock_in_sim, a_recording_file_that_cannot_be_created_is_told_in_a_box)
{
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    auto *record = child<QPushButton>(session.model().sample_rate_rows.value(0), QStringLiteral("record_button_1"));
    const read_only_folder folder(QStringLiteral("read_only"));
    if (!folder.why_not().isEmpty())
        GTEST_SKIP() << folder.why_not().toStdString();

    // Recordings go to the working directory; so does the log.
    const QString logged = log_after_creating_in(folder, [record] { record->click(); });

    EXPECT_FALSE(session.lock_in->is_recording());
    EXPECT_EQ(text_of(record), "unchecked");
    expect_creation_failure_told(session.lock_in, folder, "Recording Not Started", "data_lock_in_",
                                 "so nothing is recorded.", logged);
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("data_lock_in_*")}).isEmpty());
}

// The working folder deleted while the program works in it: the box names
// the file with the folder it was meant for, which the system no longer
// gives as the working directory.
TEST(lock_in_sim, a_recording_meant_for_a_deleted_working_folder_is_told_with_that_folder)
{
    lock_in_sim_session session;
    ASSERT_TRUE(session.connect_to(QStringLiteral("DA2011")));
    auto *record = child<QPushButton>(session.model().sample_rate_rows.value(0), QStringLiteral("record_button_1"));
    const QString gone = QDir::current().absoluteFilePath(QStringLiteral("gone"));
    ASSERT_TRUE(creating_in_a_deleted_folder(gone, [record] { record->click(); }));

    EXPECT_FALSE(session.lock_in->is_recording());
    EXPECT_EQ(text_of(record), "unchecked");
    if (auto *box = session.lock_in->findChild<QMessageBox *>(QStringLiteral("write_failure_box")))
        RecordProperty("box", box->text().toStdString());
    expect_creation_failure_box(session.lock_in, gone, QStringLiteral("No such file or directory"),
                                "Recording Not Started", "data_lock_in_", "so nothing is recorded.");
}

} // namespace
