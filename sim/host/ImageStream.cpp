#include "sim/host/ImageStream.h"

namespace sim {

void ImageStream::SetData(std::vector<u8> bytes) {
    m_data = std::move(bytes);
    MoveTo(0);
}

int ImageStream::Ctrl(int mode, u64* state, u64* position, u64* aux) {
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
    for (u32 i = 0; i < n; ++i) dst[i] = pos + i < m_data.size() ? m_data[pos + i] : 0xFF;
}

}  // namespace sim
