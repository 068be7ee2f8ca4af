// The host's image stream for the streaming path: the bytes the firmware streams to the
// mass-storage controller and the stream position it keeps with the module.
//
// Modes of FlashProgAPI::ImageStreamCtrl (state, position, aux): 1 query (answers the
// state, 1 when the stream is ready, and the position), 3 seek to the position (0 when
// refused), 2 the module reports the position it reached. After a seek and after a
// reported position the firmware has the controller preload the stream from there
// (on_position); the controller reads the bytes with Read.
#pragma once
#include <functional>
#include <vector>

#include "types.h"

namespace sim {

class ImageStream {
public:
    enum Mode { QUERY = 1, SET_POSITION = 2, SEEK = 3 };
    struct Call {
        int mode;
        u64 state, position, aux;
    };

    // New stream contents; the position goes back to 0.
    void SetData(std::vector<u8> bytes);
    // Stream contents read on demand (n bytes from pos; the stream ends at size); the
    // position goes back to 0.
    void SetSource(std::function<void(u64 pos, u8* dst, u32 n)> read, u64 size);
    const std::vector<u8>& Data() const { return m_data; }
    u64 Position() const { return m_position; }
    void SetState(u64 state) { m_state = state; }
    void RefuseSeeks(bool refuse) { m_refuse_seeks = refuse; }

    // The host API's operation. Null pointers are ignored.
    int Ctrl(int mode, u64* state, u64* position, u64* aux);
    const std::vector<Call>& Calls() const { return m_calls; }

    // n bytes of the stream from pos; FFh past its end.
    void Read(u64 pos, u8* dst, u32 n) const;
    std::function<void(u64 position)> on_position;

private:
    void MoveTo(u64 position);

    std::vector<u8> m_data;
    std::function<void(u64 pos, u8* dst, u32 n)> m_source;
    u64 m_source_size = 0;
    u64 m_position = 0;
    u64 m_state = 1;
    bool m_refuse_seeks = false;
    std::vector<Call> m_calls;
};

}  // namespace sim
