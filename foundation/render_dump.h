#pragma once
// The per-frame diagnostic listing of what the host tells an effect about a frame: the parameter
// set's times, the render settings, both images and the effect's parameters, one line per fact.
// Lines read "<label padded to 40>: <value>"; the listing goes to a line sink, so each plug-in
// sends it to its own log. Null host objects leave out the lines that need them.
#include "foundation/host_interface.h"

class DumpSink {
public:
    virtual void line(const wchar_t* text) = 0;

protected:
    ~DumpSink() = default;
};

// Sends each line to a log with Write(number, format, ...), under number 0.
template <typename Log>
class LogDumpSink final : public DumpSink {
public:
    explicit LogDumpSink(Log& log) : log_(log) {}
    void line(const wchar_t* text) override { log_.Write(0, L"%ls", text); }

private:
    Log& log_;
};

struct DumpOptions {
    bool doubleParametersOnly = false;  // list only parameters of the host's floating-point kind
    bool closingLines = false;          // asterisks and a blank line after the parameters
};

void dumpRenderSettings(IFxImage* source, IFxImage* destination, IFxParamSet* parameters, IFxRenderSettings* settings,
                        const wchar_t* title, DumpSink& sink, DumpOptions options = {});

// The value text of an enumeration, or null for a value outside its table.
const wchar_t* fieldModeText(int32_t v);
const wchar_t* currentFieldText(int32_t v);
const wchar_t* fieldDominanceText(int32_t v);
const wchar_t* scaleFactorText(int32_t v);
const wchar_t* priorityText(int32_t v);
const wchar_t* colorSpaceText(int32_t v);
const wchar_t* pixelShapeText(int32_t v);
const wchar_t* originText(int32_t v);
const wchar_t* memoryTypeText(int32_t v);
