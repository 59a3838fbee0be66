// Feeds arbitrary configuration blocks to the configuration intake.
//
// Input layout: byte 0 picks the length (0: the rest as it is, 1: cut or
// padded with zeros to 2310 bytes, 2: to 2360, 3: to 2881); the rest is the
// block. The block lies in a heap buffer of exactly its size, so a read past
// its end trips ASan.

#include "link/data_base_save_load_manager.h"
#include "model/device_state_store.h"
#include "tests/fuzz/fuzz_work_directory.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    enter_fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const size_t fixed_lengths[] = {0, 2310, 2360, 2881};
    const size_t mode = data[0] % 4;
    std::vector<char> block(data + 1, data + size);
    if (mode != 0)
        block.resize(fixed_lengths[mode], '\0');

    static data_base_save_load_manager intake(QStringLiteral("lock_in_display.ini"));
    intake.apply_config_block(QByteArray::fromRawData(block.data(), int(block.size())));

    // The store holds the block's record whole: reading it back must work.
    rxy_measure_info_t record;
    device_state_store().get_lock_in_parameter(&record, 63, 0, 0);
    return 0;
}
