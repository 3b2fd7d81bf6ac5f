// afxres.h - numbers of the framework's resources, commands and prompts, for
// programs and their resource scripts.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1) // a control that the code never addresses
#endif

// The application's title (a program without it is named after its file)
#define AFX_IDS_APP_TITLE               0xE000

// Commands
#define ID_HELP                         0xE146

// Prompts of the dialog data exchange
#define AFX_IDP_PARSE_INT               0xF110 // the field holds no integer
#define AFX_IDP_PARSE_INT_RANGE         0xF112 // the integer lies outside %1 to %2
