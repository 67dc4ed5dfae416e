#pragma once
// What the probe filter module records of each call into it, read by the tests through the
// module's "probeJournal" export. Fixed-size records: the probe allocates nothing.
#include <cstdint>

inline constexpr int kProbeDataSize = 32;
inline constexpr int kProbeJournalCapacity = 512;

// The probe's private data block (inst_data_size 32), seeded by its descriptor's Init block.
struct ProbeData {
    uint32_t behaviour;     // kProbe* bits
    int32_t configResult;   // what configProc returns (0 accepted, anything else cancelled)
    uint32_t paramFlags;    // what paramProc returns
    uint32_t dwFlags;       // what paramProc puts into the bitmaps' dwFlags
    uint8_t payload[16];    // free bytes the tests write through parameters; configProc adds 1 to payload[0]
};
static_assert(sizeof(ProbeData) == kProbeDataSize);

inline constexpr uint32_t kProbeThrowText = 0x1;   // runProc raises the platform compiler's throw of a char*
inline constexpr uint32_t kProbeThrowInt = 0x2;    // runProc raises the platform compiler's throw of an int
inline constexpr uint32_t kProbeFault = 0x4;       // runProc reads address 0
inline constexpr uint32_t kProbeFrameZeroOnly = 0x8;  // the three above only in frames numbered 0

struct ProbeCall {
    char proc[8];              // "init", "deinit", "start", "end", "run", "param", "config"
    void* filterData;          // the block the call saw
    uint8_t data[kProbeDataSize];
    int32_t frame;             // pfsi->lCurrentSourceFrame (run, start)
    int32_t frameMS;           // pfsi->lSourceFrameMS
    int32_t micros;            // pfsi->lMicrosecsPerFrame
    int32_t srcW, srcH, srcPitch, srcModulo, srcSize;
    int32_t dstW, dstH, dstPitch, dstModulo;
    void* srcData;
    void* dstData;
    uint32_t x2, y2;
    void* preview;             // fa->ifp
    void* parent;              // configProc's parent window
};

struct ProbeJournal {
    int32_t count;
    int32_t dropped;
    ProbeCall calls[kProbeJournalCapacity];
};

using ProbeJournalFn = ProbeJournal* (*)();
