#pragma once
// The diagnostic channel between a host that checks plug-ins (fxhost validate) and plug-ins that
// contain their filters' faults (the bridge). A plug-in that offers it reads the environment
// variable when it starts logging: if it names a file, the plug-in appends its log lines there.
// Every line that reports a fault of a filter carries the fault mark.
inline constexpr const char* kDiagnosticLogVariable = "KORVEX_LOG";
inline constexpr const wchar_t* kDiagnosticLogVariableW = L"KORVEX_LOG";
inline constexpr const char* kFilterFaultMark = "**** ERROR **** ";
inline constexpr const wchar_t* kFilterFaultMarkW = L"**** ERROR **** ";
// The words of the fault line for settings from a project that a filter cannot take back.
inline constexpr const char* kSettingsRefusedWords = "saved settings refused";
inline constexpr const wchar_t* kSettingsRefusedWordsW = L"saved settings refused";
// Lines about what the plug-in was given to host, for the person who installed it; fxhost list and
// validate show them. A note is worth knowing and changes nothing (a module that asks for a newer
// version of the filter interface). A descriptor error says that an installed descriptor does not
// work as written (it cannot be read, or its GUID is not one); validate fails its check on it.
inline constexpr const char* kPluginNoteMark = "**** NOTE **** ";
inline constexpr const wchar_t* kPluginNoteMarkW = L"**** NOTE **** ";
inline constexpr const char* kDescriptorErrorMark = "**** DESCRIPTOR ERROR **** ";
inline constexpr const wchar_t* kDescriptorErrorMarkW = L"**** DESCRIPTOR ERROR **** ";
