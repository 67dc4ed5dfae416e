#pragma once
// What the probe filter module records of each call into it, read by the tests through the
// module's "probeJournal" export. Fixed-size records: the probe allocates nothing.
#include <cstdint>

inline constexpr int kProbeDataSize = 32;
inline constexpr int kProbeJournalCapacity = 4096;

// The probe's private data block (inst_data_size 32), seeded by its descriptor's Init block.
struct ProbeData {
    uint32_t behaviour;    // kProbe* bits
    int32_t configResult;  // what configProc returns (0 accepted, anything else cancelled)
    uint32_t paramFlags;   // what paramProc returns
    uint32_t dwFlags;      // what paramProc puts into the bitmaps' dwFlags
    uint8_t payload[16];   // free bytes the tests write through parameters; configProc adds 1 to payload[0]
};
static_assert(sizeof(ProbeData) == kProbeDataSize);

// How the probe raises: the platform compiler's throw of a char* or of an int, or a write to address 0;
// or how it refuses: the host's Except (message "probe refuses frame N") or ExceptOutOfMemory.
inline constexpr uint32_t kProbeThrowText = 0x1;
inline constexpr uint32_t kProbeThrowInt = 0x2;
inline constexpr uint32_t kProbeFault = 0x4;
inline constexpr uint32_t kProbeExcept = 0x20000;
inline constexpr uint32_t kProbeExceptMemory = 0x40000;
inline constexpr uint32_t kProbeFrameZeroOnly = 0x8;  // runProc raises only in frames numbered 0
// Where it raises: in the procedures named, or in runProc when none is named.
inline constexpr uint32_t kProbeInInit = 0x10;
inline constexpr uint32_t kProbeInDeinit = 0x20;
inline constexpr uint32_t kProbeInStart = 0x40;
inline constexpr uint32_t kProbeInEnd = 0x80;
inline constexpr uint32_t kProbeInParam = 0x100;
inline constexpr uint32_t kProbeInConfig = 0x200;
inline constexpr uint32_t kProbeInRun = 0x400;
inline constexpr uint32_t kProbeInAny = 0x7F0;
// What runProc leaves changed of the floating-point state when it returns.
inline constexpr uint32_t kProbeLeaveX87Precision = 0x1000;  // x87 precision control: 24 bits
inline constexpr uint32_t kProbeLeaveMxcsr = 0x2000;         // SSE: rounding up, division by zero unmasked
inline constexpr uint32_t kProbeLeaveMmx = 0x4000;           // an MMX register in use (no emms)
// startProc sizes a buffer for the bitmaps it is given; runProc checks every frame against them
// and raises the text "the frame differs from the format the filter was started with" when not.
inline constexpr uint32_t kProbeSized = 0x10000;

inline constexpr uint16_t kProbeX87Control = 0x007F;  // the default 0x037F with 24-bit precision
inline constexpr uint32_t kProbeMxcsr = 0x5D80;       // the default 0x1F80, rounding up, zero-divide unmasked

struct ProbeCall {
    char proc[8];      // "init", "deinit", "start", "end", "run", "param", "config"; "misfit" for a
                       // run whose bitmaps differ from those its start was given (kProbeSized)
    void* filterData;  // the block the call saw
    uint8_t data[kProbeDataSize];
    int32_t frame;    // pfsi->lCurrentSourceFrame (run, start)
    int32_t frameMS;  // pfsi->lSourceFrameMS
    int32_t micros;   // pfsi->lMicrosecsPerFrame
    int32_t srcW, srcH, srcPitch, srcModulo, srcSize;
    int32_t dstW, dstH, dstPitch, dstModulo;
    void* srcData;
    void* dstData;
    uint32_t srcFirstPixel;  // the first pixel in the source's memory: the bottom line's, for a filter
    uint32_t x2, y2;
    void* preview;  // fa->ifp
    void* parent;   // configProc's parent window
};

struct ProbeJournal {
    int32_t count;
    int32_t dropped;
    ProbeCall calls[kProbeJournalCapacity];
};

using ProbeJournalFn = ProbeJournal* (*)();
