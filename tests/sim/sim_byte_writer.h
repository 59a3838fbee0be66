#pragma once

// Little-endian, packed field writer over a byte array: the instrument's wire
// layouts have no alignment padding.

#include <QByteArray>
#include <cstdint>
#include <cstring>

class sim_byte_writer {
public:
    explicit sim_byte_writer(int size = 0) : bytes_(size, '\0') {}

    template <typename T>
    void put(int offset, T value)
    {
        static_assert(std::is_arithmetic_v<T>, "plain numbers only");
        if (offset < 0 || offset + int(sizeof(T)) > bytes_.size())
            return;
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        // Host order is little-endian on every machine this runs on; written
        // byte by byte so the intent stays visible.
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes_[offset + int(i)] = char(raw[i]);
    }

    template <typename T>
    void append(T value)
    {
        const int offset = bytes_.size();
        bytes_.resize(offset + int(sizeof(T)));
        put(offset, value);
    }

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};
