// fxhost rgb-block RED GREEN BLUE --out FILE: the settings block of the bridge's own red/green/blue
// filter ("FILTERDATA" of its effect), for `render`, `bench` and `dialog` with --opaque 0=FILE. The
// block is the filter's data record as this fxhost's word size lays it out (the plug-ins it loads
// have the same): the dialog's preview pointer, null, then the changes of red, green and blue in
// percent (-100 to 200). This is the one place that writes it; the record is the bridge's own
// (bridge/filters/rgb/rgb_filter.h, a header only: nothing of the bridge is linked in).
#include <cstdio>
#include <cstring>

#include "bridge/filters/rgb/rgb_filter.h"
#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"

int runRgbBlock(const std::vector<std::string>& args) {
    Options options(args, 3, {"out"}, {}, "fxhost rgb-block RED GREEN BLUE --out FILE");
    if (!options.has("out")) throw FxhostError("rgb-block needs --out FILE", 2);
    RgbAdjustData data;
    std::memset(&data, 0, sizeof data);  // padding included
    data.red = int32_t(parseInteger(options.positional(0), kRgbMinChange, kRgbMaxChange, "RED"));
    data.green = int32_t(parseInteger(options.positional(1), kRgbMinChange, kRgbMaxChange, "GREEN"));
    data.blue = int32_t(parseInteger(options.positional(2), kRgbMinChange, kRgbMaxChange, "BLUE"));
    const std::string out = options.value("out");
    FILE* f = openFile(out, "wb");
    const bool written = f && std::fwrite(&data, 1, sizeof data, f) == sizeof data;
    if ((f && std::fclose(f) != 0) || !written) throw FxhostError("cannot write " + out);
    return 0;
}
