// Simulated lock-in instrument for tests and for trying the application
// without hardware. See --help.

#include "tests/sim/sim_profile.h"
#include "tests/sim/sim_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// Lower-cases the model for the file name, so DA2011 becomes da2011_capability.json.
// LOCKIN_SIM_DATA_DIR is a macro the build must define as a string; main calls this only when
// --json is absent and after the model name is checked.
QString default_json_path(const QString& model)
{
    return QDir(LOCKIN_SIM_DATA_DIR).filePath(model.toLower() + "_capability.json");
}

} // namespace

// Reads the command line, checks the profile and the device kind, copies the options into the
// server, session and fault settings, and then runs the server in Qt's event loop. The exit code
// is 2 for a bad profile, capability file or device, 1 when the server does not start, and
// otherwise the event loop's own.
int main(int argc, char** argv)
{
    // Must exist before the parser processes it and before the event loop runs. Being declared
    // first, it is also destroyed last.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // This text is shown by --help and drives nothing, so a change to the requests has to be
    // repeated here by hand.
    parser.setApplicationDescription(
        "Simulated lock-in instrument on a pseudo-terminal, TCP and UDP discovery. Fault requests "
        "are read as lines on standard input: close, close-after N, corrupt [N], damage-record N [V] (the "
        "next record goes out with its byte N, 0 its first, damaged: its top bit flipped, or set to the byte V, "
        "0-255, 0x31 for '1'), stall MS, choke MS (the "
        "link takes nothing for MS while records go on: those without room are dropped), "
        "pass-answer (during a stall the oldest RALL answer held goes out), delay MS (everything sent "
        "from then on reaches the link MS later, in order; 0 ends it), "
        "garbage on|off, flood on|off, burn-fail on|off, second on|off, swap on|off (another "
        "instrument answers on the network in its place), lose-answer [N ...] (the Nth RALL? from now, "
        "by default the next, goes unanswered; of each N given), hold-input MS (what comes in the next MS is read then, at once), "
        "hold-input-after LINE N (once the command line LINE is read, the next N lines are read together as the "
        "last of them comes), damage-answer N "
        "(the Nth RALL? from now is answered with a line cut short), lose-status [N ...] (the Nth status line from "
        "now, by default the next, is not sent, no byte around it damaged; of each N given), damage-status [N ...] "
        "(it goes out with a byte damaged; each counts from its own request, lost lines too), extra-status (after the next "
        "status line's place, sent or lost, one that no line drew), read-spread MS (every other RALL? from now, "
        "the first included, is read MS later than it comes, the lines after it waiting too; 0 ends it), refuse MNEMONIC|off (commands of that mnemonic, e.g. OSSI, fail and change "
        "nothing), hold-identity on|off (the next *IDN? is answered only at \"hold-identity off\", "
        "after its asker stopped waiting; later ones at once); apply COMMAND changes a setting at "
        "the instrument itself; drops answers with the demodulator records dropped for want of "
        "room on the links; countable-drops with those of them a reader can count for sure (each between "
        "records of one rate, with two records in a row at that rate after it); drop N [N ...] drops the next records in gaps of N, one kept between "
        "two gaps (a gap of 0: two kept in a row); running-counter on|off (the time-stamp counter runs on while the records are "
        "off); switch-spacing P (the first spacing after a rate change is P % of the new period); reports on|off "
        "(the configuration blocks stop while the records go on; the first comes at once when they come again).");
    parser.addHelpOption();
    // An entry with a value name takes an argument; one without is a switch, read with isSet. json
    // and close-after have no default, so the code below asks isSet before reading them; the other
    // valued options fall back to the default given here.
    const QList<QCommandLineOption> options = {
        {"profile", "Model: DA2011, ZI2012 (two inputs and outputs, commands with channel numbers) or VA2041.",
         "model", "DA2011"},
        {"json", "Capability JSON file (default: the test data of the model).", "path"},
        {"bind", "Address to listen on.", "address", "127.0.0.1"},
        {"tcp-port", "TCP port (0: any free port).", "port", "10001"},
        {"udp-port", "UDP discovery port (0: any free port).", "port", "10000"},
        {"no-pty", "Do not open a pseudo-terminal."},
        {"max-rate", "Cap on demodulator frames per second.", "n", "2000"},
        {"max-adc-rate", "Cap on ADC words per second.", "n", "20000"},
        {"backlog-bytes", "Unsent bytes per link past which records are dropped.", "bytes", "4194304"},
        {"flood-tick-bytes", "Bytes a flood generates per 10 ms tick at most.", "bytes", "1048576"},
        {"config-interval-ms", "Period of configuration blocks while streaming.", "ms", "500"},
        {"device", "What the signal inputs measure: resonator (the sine outputs, as set, through a band-pass "
                   "resonator) or flat (a fixed test sine at oscillator 1, whatever the outputs do).",
         "kind", "resonator"},
        {"centre", "Centre frequency of the resonator, Hz.", "hz", "5000"},
        {"q", "Quality factor of the resonator (centre over half-power width).", "q", "5"},
        {"load-50", "The device loads the sine outputs with 50 ohm, which halves their level."},
        {"nonlinear", "The device's input stage is weakly nonlinear: harmonics 2 to 4 of each output line at "
                      "-40, -60 and -80 dBc (the outputs themselves stay clean)."},
        {"amplitude", "Flat test signal amplitude, volts peak.", "v", "0.5"},
        {"noise", "Noise, volts rms.", "v", "0.001"},
        {"signal-phase", "Input signal phase against oscillator 1, degrees.", "deg", "0"},
        {"seed", "Noise seed.", "n", "1"},
        {"timestamp-start", "First time stamp in DDS clock ticks.", "ticks", "0"},
        {"close-after", "Close every link after this many bytes.", "bytes"},
        {"garbage", "Foreign bytes before every stream record."},
        {"flood", "No output cap: send as fast as the link takes it."},
        {"reuse-frame-values", "Compute the demodulator values once per tick; only the time stamps advance "
                               "(for throughput runs)."},
        {"burn-fail", "Answer the flash write with \"fail!\"."},
        {"second-instrument", "A second instrument answers discovery from 127.0.0.2."},
        {"echo-commands", "Print \"received <line>\" for every command line received."},
    };
    parser.addOptions(options);
    // process ends the program itself on --help or an unknown option, so the lines below see only
    // parsed options. Option values must not be read before it.
    parser.process(app);

    // Upper-casing makes --profile zi2012 work and gives the spelling that the check and load
    // receive.
    const QString model = parser.value("profile").toUpper();
    if (model != "DA2011" && model != "ZI2012" && model != "VA2041") {
        std::fprintf(stderr, "unknown profile %s\n", qPrintable(model));
        return 2;
    }
    sim_profile profile;
    QString error;
    const QString json = parser.isSet("json") ? parser.value("json") : default_json_path(model);
    if (!profile.load(model, json, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    const QString device = parser.value("device");
    // Unlike the profile, the device kind is matched with its case as typed. The choice of type
    // further down relies on this check, since it treats everything but flat as resonator.
    if (device != "resonator" && device != "flat") {
        std::fprintf(stderr, "unknown device %s\n", qPrintable(device));
        return 2;
    }

    sim_server_options server;
    server.bind_address = QHostAddress(parser.value("bind"));
    server.tcp_port = quint16(parser.value("tcp-port").toUInt());
    server.udp_port = quint16(parser.value("udp-port").toUInt());
    // The switch is negative and the field positive, so the pseudo-terminal is on unless --no-pty
    // is given.
    server.pty = !parser.isSet("no-pty");
    server.second_instrument = parser.isSet("second-instrument");
    server.echo_commands = parser.isSet("echo-commands");

    sim_session_options session;
    session.max_records_per_s = parser.value("max-rate").toDouble();
    session.max_adc_words_per_s = parser.value("max-adc-rate").toDouble();
    session.config_interval_ms = parser.value("config-interval-ms").toInt();
    session.signal.device.type =
        device == "flat" ? sim_device_under_test::kind::flat : sim_device_under_test::kind::resonator;
    session.signal.device.centre_hz = parser.value("centre").toDouble();
    session.signal.device.q = parser.value("q").toDouble();
    session.signal.device.nonlinear = parser.isSet("nonlinear");
    session.signal.load_50_ohm = parser.isSet("load-50");
    session.signal.amplitude_v = parser.value("amplitude").toDouble();
    session.signal.noise_v = parser.value("noise").toDouble();
    session.signal_phase_deg = parser.value("signal-phase").toDouble();
    session.signal.seed = parser.value("seed").toUInt();
    // Read as 64 bits, though frames carry the low 40 and RALL lines the low 32. A start just
    // under 4294967296 or 1099511627776 brings a run to one of those wraps quickly.
    session.timestamp_start = parser.value("timestamp-start").toULongLong();
    session.backlog_limit_bytes = parser.value("backlog-bytes").toLongLong();
    session.reuse_frame_values = parser.isSet("reuse-frame-values");
    // At the default of 1048576 bytes and 10 ms per tick, a flood generates at most about 105 MB
    // per second.
    session.flood_bytes_per_tick = parser.value("flood-tick-bytes").toLongLong();

    sim_session_faults faults;
    // Set only when given, so the default in sim_session_faults stands otherwise; converting the
    // empty text of an absent option would replace it with 0.
    if (parser.isSet("close-after"))
        faults.close_after_bytes = parser.value("close-after").toLongLong();
    faults.garbage = parser.isSet("garbage");
    faults.flood = parser.isSet("flood");
    faults.burn_fail = parser.isSet("burn-fail");

    // The profile and settings are declared before the server, so they outlive it whether it
    // copies or refers to them.
    sim_server sim(profile, server, session, faults);
    if (!sim.start())
        return 1;
    // exec blocks until the application quits; sim is a local of main and so stays alive for the
    // whole run.
    return app.exec();
}
