// resource.h - numbers of the resources and controls of QVRDeviceSample.
#pragma once

// Dialogs, strings, icons
#define IDD_ABOUTBOX                    100
#define IDS_ABOUTBOX                    101
#define IDD_QVRDEVICESAMPLE_DIALOG      102
#define IDR_MAINFRAME                   128
#define IDI_LAMP_ON                     131 // green: a set bit
#define IDI_LAMP_OFF                    132 // red: a clear bit

// The system-menu entry that opens the About box
#define IDM_ABOUTBOX                    0x0010

// Step1: the card
#define IDC_BTN_OPEN                    1000
#define IDC_BTN_QUERY_STATE             1001
#define IDC_BTN_CLOSE                   1006
#define IDC_EDIT_CARD_NO                1015
#define IDC_COMBO_BOARD_TYPE            1040
#define IDC_EDIT_INFO                   1075

// Step2: the light channels
#define IDC_COMBO_CHANNEL               1032
#define IDC_BTN_ALL_CHANNELS_ON         1066
#define IDC_BTN_ALL_CHANNELS_OFF        1067
#define IDC_RADIO_PWM                   1037
#define IDC_RADIO_STROBE                1038
#define IDC_BTN_STROBE_SWITCH           1025
#define IDC_BTN_CHANNEL_ONOFF           1031
#define IDC_SCROLLBAR_INTENSITY         1035
#define IDC_EDIT_INTENSITY              1036

// Step3: the function list
#define IDC_COMBO_FUNCTION              1033
#define IDC_EDIT_SET_PARAM              1009
#define IDC_EDIT_CUR_PARAM              1016
#define IDC_BTN_APPLY                   1034

// Inputs and input filter
#define IDC_LAMP_DI0                    1094 // input n: IDC_LAMP_DI0 + n
#define IDC_LAMP_DI15                   1109
#define IDC_BTN_SET_FILTER              1050
#define IDC_BTN_GET_FILTER              1051
#define IDC_EDIT_FILTER_TIME            1089
#define IDC_EDIT_FILTER_READ            1090

// Outputs
#define IDC_LAMP_DO0                    1110 // output n: IDC_LAMP_DO0 + n
#define IDC_LAMP_DO15                   1125
#define IDC_CHECK_DO0                   1126 // output n: IDC_CHECK_DO0 + n
#define IDC_CHECK_DO15                  1141
#define IDC_BTN_ALL_DO_ON               1045
#define IDC_BTN_ALL_DO_OFF              1046
