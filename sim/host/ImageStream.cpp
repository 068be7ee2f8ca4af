/*
 * Serves the image stream from a byte vector or a read callback and keeps its position. Position
 * changes go through MoveTo, which tells on_position, so replacing the contents also reports
 * position 0.
 */
#include "sim/host/ImageStream.h"

#include <algorithm>

namespace sim {

void ImageStream::SetData(std::vector<u8> bytes) {
    m_data = std::move(bytes);
    m_source = nullptr;
    MoveTo(0);
}

void ImageStream::SetSource(std::function<void(u64 pos, u8* dst, u32 n)> read, u64 size) {
    m_data.clear();
    m_source = std::move(read);
    m_source_size = size;
    MoveTo(0);
}

int ImageStream::Ctrl(int mode, u64* state, u64* position, u64* aux) {
    // Logged before the mode is looked at, so refused and unknown calls appear too, with 0 for a
    // null pointer.
    m_calls.push_back(Call{mode, state ? *state : 0, position ? *position : 0, aux ? *aux : 0});
    switch (mode) {
        case QUERY:
            if (state) *state = m_state;
            if (position) *position = m_position;
            return 1;
        case SEEK:
            if (m_refuse_seeks || position == nullptr) return 0;
            MoveTo(*position);
            return 1;
        case SET_POSITION:
            if (position == nullptr) return 0;
            MoveTo(*position);
            return 1;
        default: return 0;
    }
}

void ImageStream::MoveTo(u64 position) {
    m_position = position;
    if (on_position) on_position(position);
}

void ImageStream::Read(u64 pos, u8* dst, u32 n) const {
    if (!m_source) {
        for (u32 i = 0; i < n; ++i) dst[i] = pos + i < m_data.size() ? m_data[pos + i] : 0xFF;
        return;
    }
    // The callback is asked only for bytes inside the stream: with size 100, pos 90 and n 16 it
    // reads 10, and 6 become FFh.
    const u32 inside = pos >= m_source_size ? 0 : static_cast<u32>(std::min<u64>(n, m_source_size - pos));
    if (inside > 0) m_source(pos, dst, inside);
    std::fill(dst + inside, dst + n, u8(0xFF));
}

}  // namespace sim
