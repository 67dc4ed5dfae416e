#pragma once
// Resource ids of the bridge library's dialog (shared by Korvex.rc and the dialog code).
#define IDD_RGB_ADJUST 101
#define IDC_RGB_HELP 9
#define IDC_RGB_PREVIEW 3
#define IDC_RGB_RED_RESET 1003
#define IDC_RGB_GREEN_RESET 1004
#define IDC_RGB_BLUE_RESET 1005
#define IDC_RGB_RED_SLIDER 1006
#define IDC_RGB_GREEN_SLIDER 1007
#define IDC_RGB_BLUE_SLIDER 1008
#define IDC_RGB_RED_VALUE 1013
#define IDC_RGB_GREEN_VALUE 1014
#define IDC_RGB_BLUE_VALUE 1015
