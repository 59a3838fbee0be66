#pragma once

// Writes the instrument's configuration blocks into the parameter store and
// offers the store's identity strings. A block is little-endian and packed;
// its length picks the layout: 2310 or 2360 bytes fixed layout A, 2881 bytes
// fixed layout B, any other length of at least 30 bytes the sectioned layout.
// Every field is written under its group's lock as it is read, so readers on
// other threads may see a block half applied. Each block is counted with
// where it stood in the stream (newest_config_block).

#include "model/device_state_store.h"
#include "model/ini_file.h"
#include "model/newest_config_block.h"

#include <QByteArray>
#include <QString>

#include <optional>

class data_base_save_load_manager {
public:
    // `ini_path`: the spare settings file, which is never read or written.
    explicit data_base_save_load_manager(const QString &ini_path);

    // `place`: where the block stood in the stream, if known.
    void apply_config_block(const QByteArray &payload,
                            std::optional<newest_config_block::stream_place> place = std::nullopt);
    void apply_2310_block(const QByteArray &block);
    void apply_2881_block(const QByteArray &block);
    // Every section is checked against the block's length: a block that ends
    // inside its header or a section applies the whole sections before the
    // cut and stops there, without storing its demodulator record.
    void apply_sectioned_block(const QByteArray &block);

    // The record-rate divider a block reports ("HTSI"), read as
    // apply_config_block() reads it; none where the block holds none or one
    // of 0 or less.
    static std::optional<quint32> reported_rate_divider(const QByteArray &payload);

    QString get_device_string(int index) const;
    void set_device_string(const QString &text, int index);

    static constexpr int layout_a_length = 2310;
    static constexpr int layout_a_long_length = 2360;
    static constexpr int layout_b_length = 2881;
    static constexpr int sectioned_min_length = 30;

private:
    enum class fixed_layout { a, b };
    void apply_fixed_block(const QByteArray &block, fixed_layout layout);
    // Stores the block's demodulator record and counts the block.
    void finish_block(const rxy_measure_info_t &record);

    ini_file settings;
    device_state_store store;
    // Where the block apply_config_block() applies stood.
    std::optional<newest_config_block::stream_place> block_place;
};
