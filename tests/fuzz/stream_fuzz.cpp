// Feeds arbitrary bytes, in pieces of arbitrary size, through the response
// parser and the packet analysis, as the link would deliver them, and every
// configuration record found on the way through the configuration intake.
//
// Input layout: byte 0 picks the model, byte 1 the rate divider, byte 2 the
// two scope sources, byte 3 the piece size; the rest is the stream. The run
// moves into its work directory (fuzz_work_directory.h), so give corpus
// directories as absolute paths.
//
// A second parser sees the same pieces on a clock that moves half a second
// per piece, as a slow link brings them; once the stream stops, no byte may
// stay longer than one stall limit.

#include "link/analysis_packet_manager.h"
#include "link/chunk_response_parser.h"
#include "link/data_base_save_load_manager.h"
#include "model/device_state_store.h"
#include "model/instrument_description.h"
#include "tests/fuzz/fuzz_work_directory.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// What stays must be the unread tail of the stream, unchanged.
void check_tail(const QByteArray &buffer, const char *stream, size_t fed)
{
    if (size_t(buffer.size()) > fed
        || std::memcmp(buffer.constData(), stream + fed - size_t(buffer.size()), size_t(buffer.size())) != 0)
        fail("buffer is not the stream's tail");
}

// Piece by piece on a clock of its own, then parse passes on a silent
// stream: one stall limit of them gives the stream's rest up, to the last byte.
void check_timed_parser(const char *stream, size_t stream_size, size_t piece)
{
    static chunk_response_parser parser;
    static qint64 now_ms = 0;
    parser.set_clock_for_tests([] { return now_ms; });
    parser.restart_stream();
    QByteArray buffer;
    for (size_t fed = 0; fed < stream_size;) {
        const size_t n = std::min(piece, stream_size - fed);
        buffer.append(stream + fed, int(n));
        fed += n;
        now_ms += 500;
        parser.parse_and_sort(buffer, 2);
        check_tail(buffer, stream, fed);
    }
    for (qint64 silent = 0; silent < chunk_response_parser::stall_limit_ms && !buffer.isEmpty();
         silent += chunk_response_parser::max_pass_gap_ms) {
        now_ms += chunk_response_parser::max_pass_gap_ms;
        parser.parse_and_sort(buffer, 2);
        check_tail(buffer, stream, stream_size);
    }
    if (!buffer.isEmpty())
        fail("a stopped stream holds its bytes past the stall limit");
    parser.reset_lists();
    parser.take_rall_packets();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    enter_fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    static const char *const models[] = {"VA2041", "DA2011", "QZ2021", "ZA2042"};
    instrument_description &description = instrument_description_instance();
    description.model = models[data[0] % 4];
    description.dds_clock = (data[0] & 0x80) ? 0.0 : 1e8;
    description.dma_xy_clock.value = 1e6;
    description.scope.trigger_source = QStringList{"Signal In 1", "Ref In 1"};

    device_state_store store;
    const int32_t divider = data[1];
    const int32_t source0 = data[2] & 0x0F;
    const int32_t source1 = data[2] >> 4;
    const double scale = data[1] & 1 ? 0.0 : 2.5;
    store.set_lock_in_parameter(&divider, cfg_lock_in_trigger_rate_divider, 0, 0);
    store.set_oscilloscope_parameter(&source0, cfg_scope_source, 0);
    store.set_oscilloscope_parameter(&source1, cfg_scope_source, 1);
    store.set_lock_in_parameter(&scale, cfg_lock_in_input_scale, 0, 0);

    static analysis_packet_manager manager;
    manager.configure();
    static data_base_save_load_manager intake(QStringLiteral("lock_in_display.ini"));

    const size_t piece = size_t(data[3]) + 1;
    const char *stream = reinterpret_cast<const char *>(data + 4);
    const size_t stream_size = size - 4;
    QByteArray buffer;
    std::vector<rxy_measure_info_t> records;
    std::vector<scope_measure_info_t> samples;
    std::vector<sweep_measure_info_t> points;
    QVector<config_data_struct::config_packet_struct_info> configs;
    for (size_t fed = 0; fed < stream_size;) {
        const size_t n = std::min(piece, stream_size - fed);
        buffer.append(stream + fed, int(n));
        fed += n;
        const int result = manager.parse_packets(buffer);
        if (result != 0 && result != 1)
            fail("parse result");
        check_tail(buffer, stream, fed);

        records.clear();
        samples.clear();
        points.clear();
        configs.clear();
        if (manager.decode_xy_packets(records)) {
            const size_t before = records.size();
            if (size_t(manager.filter_time_stamps(records)) != records.size() || records.size() > before)
                fail("filter count");
            manager.apply_reference_frequency(records);
        }
        if (manager.decode_adc_packets(samples))
            manager.scale_adc_samples(samples);
        manager.decode_sweep_packets(points);
        manager.collect_config_packets(configs);
        for (const config_data_struct::config_packet_struct_info &packet : qAsConst(configs)) {
            // An exact-size heap copy, so a read past the payload's end trips ASan.
            const std::vector<char> payload(packet.payload.begin(), packet.payload.end());
            intake.apply_config_block(QByteArray::fromRawData(payload.data(), int(payload.size())));
        }
    }
    check_timed_parser(stream, stream_size, piece);
    return 0;
}
