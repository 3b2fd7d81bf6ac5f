// dialog_layer_resource.h - numbers of the resources of the dialog layer's test
// program, for its code and its resource script.
#pragma once

// Dialog templates; a number that has no template
#define IDD_LAYER                       200
#define IDD_SECOND                      201
#define IDD_MISSING                     299

// Controls of dialog IDD_LAYER, in tab order
#define IDC_BTN_FIRST                   1000
#define IDC_BTN_SECOND                  1001
#define IDC_EDIT_BEFORE                 1010
#define IDC_EDIT_INT                    1011
#define IDC_EDIT_AFTER                  1012
#define IDC_EDIT_PLAIN                  1013
#define IDC_COMBO_LIST                  1020
#define IDC_SCROLL_V                    1030
#define IDC_SCROLL_H                    1031
#define IDC_LABEL                       1040

// A command without a control
#define IDC_CMD_PING                    1050

// Control of dialog IDD_SECOND
#define IDC_BTN_CLOSE_SECOND            1100

// Strings
#define IDS_SHORT                       310
#define IDS_ABSENT                      311
#define IDS_LONG_ASCII                  312
#define IDS_LONG_CJK                    313
#define IDS_CJK_254                     314
#define IDS_FORMAT_REPEAT               320
#define IDS_FORMAT_REVERSED             321
#define IDS_FORMAT_PERCENT              322
#define IDS_FORMAT_NONE                 323
#define IDS_PROMPT                      330
