#pragma once
// The diagnostic channel between a host that checks plug-ins (fxhost validate) and plug-ins that
// contain their filters' faults (the bridge). A plug-in that offers it reads the environment
// variable when it starts logging: if it names a file, the plug-in appends its log lines there.
// Every line that reports a fault of a filter carries the fault mark.
inline constexpr const char* kDiagnosticLogVariable = "KORVEX_LOG";
inline constexpr const wchar_t* kDiagnosticLogVariableW = L"KORVEX_LOG";
inline constexpr const char* kFilterFaultMark = "**** ERROR **** ";
inline constexpr const wchar_t* kFilterFaultMarkW = L"**** ERROR **** ";
