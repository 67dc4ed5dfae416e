#pragma once
// The red, green and blue gain adjustment, one of the bridge's own filters (this folder: its kernel,
// procedures, dialog, dialog resource and descriptor). The bridge library is itself a filter module:
// its table of its own filters (gInternalFilters in bridge/internal_filter_table_win32.cpp, rows as
// bridge/internal_filter_table.h declares them) has this filter as one row, and the library's
// "VirtualdubFilterModuleInit2" export, beside that table, registers every row. Discovery reaches
// them through that export, so this filter becomes an effect like any loaded module's filter, and
// any other host of the filter interface can run it too.
//
// This header holds the portable part (data block, pixel loop, procedures, script text and script
// function, the definition); the dialog is the Win32 glue (rgb_dialog_win32.cpp, resource
// rgb_dialog.rc), and the table's row registers the definition with that dialog as its configProc.
#include <cstddef>
#include <cstdint>

#include "bridge/vdub_filter_interface.h"
#include "foundation/guid.h"

// The effect's GUID when its descriptor (Korvex.XML) gives none: {3F8E5A21-6C4D-4B9E-A7D2-1E0C9B6F4A53}.
// Saved projects may hold it: it never changes.
inline constexpr FxGuid kRgbAdjustFallbackGuid = {
    0x3F8E5A21, 0x6C4D, 0x4B9E, {0xA7, 0xD2, 0x1E, 0x0C, 0x9B, 0x6F, 0x4A, 0x53}};

// The filter's per-instance data block (16 bytes in the 32-bit product).
struct RgbAdjustData {
    IFilterPreview* ifp;  // the dialog's preview object, copied from the activation when it opens
    int32_t red;          // change in percent: 0 keeps the channel, -100 removes it, 200 triples it
    int32_t green;
    int32_t blue;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(RgbAdjustData) == 16, "the internal filter's data block is 16 bytes");
#endif

// The range the dialog offers; values from anywhere else are clamped to it, so that no channel
// gets a negative factor and spills into its neighbour.
inline constexpr int32_t kRgbMinChange = -100;
inline constexpr int32_t kRgbMaxChange = 200;
int32_t clampRgbChange(int32_t value);

// The adjustment over 32-bit pixels 0xAARRGGBB: each channel c becomes min(255, c * (change + 100) / 100),
// alpha is copied. Rows advance by each buffer's own pitch (which may be negative).
void rgbAdjustPixels(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, int width, int height,
                     int32_t red, int32_t green, int32_t blue);

// Filter procedures of the portable part.
int VDCALL rgbAdjustInit(FilterActivation* fa, const FilterFunctions* ff);
int VDCALL rgbAdjustRun(const FilterActivation* fa, const FilterFunctions* ff);
int VDCALL rgbAdjustStart(FilterActivation* fa, const FilterFunctions* ff);
int VDCALL rgbAdjustEnd(FilterActivation* fa, const FilterFunctions* ff);
void VDCALL rgbAdjustString(const FilterActivation* fa, const FilterFunctions* ff, char* buffer);
// Writes "Config(red, green, blue)" into the buffer, at most `length` characters with the terminator.
bool VDCALL rgbAdjustScriptText(FilterActivation* fa, const FilterFunctions* ff, char* buffer, int length);
// The script function "Config": red, green and blue from the integers of arguments 0, 1 and 2.
void VDCALL rgbAdjustScriptConfig(void* interpreter, void* activation, ScriptValue* argv, int argc);

// The script object with its one function "Config" (signature "0iii").
ScriptObject* rgbAdjustScriptObject();

// The filter's definition ("_", "Adjust red, green, blue.", 16 bytes of data in the 32-bit
// product), with `dialog` as its configProc.
FilterDefinition rgbAdjustDefinition(FilterConfigProc dialog);

// The configuration dialog (Win32 glue, rgb_dialog_win32.cpp).
int VDCALL rgbAdjustConfig(FilterActivation* fa, const FilterFunctions* ff, VDHwnd parent);

// Dialog resource of the bridge library and its control ids.
#include "bridge/filters/rgb/rgb_resource.h"
