#pragma once
// The form in which the bridge keeps a filter's settings in an editor's project when the filter
// writes them as a script call: this mark, the call's text, a terminating NUL. fxhost shows such a
// block as its text.
inline constexpr char kScriptBlockMark[] = "#vdf-script 1\n";
