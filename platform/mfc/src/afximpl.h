// afximpl.h - what the framework's own sources share and programs do not use.
#pragma once

#include <afxwin.h>

// The window that a popup of this thread (a message box, a dialog) belongs to:
// hParent, or else the main window's last active popup, or the active window's
// where there is no main window; never a child window. NULL when there is none.
HWND AFXAPI AfxGetSafeOwner(HWND hParent);

// Deletes the thread's temporary window, menu and device-context objects.
void AFXAPI AfxDeleteTempMaps();

// Before a modal box or dialog takes the input: ends what a window of this thread
// does with the mouse (a scroll bar's press or drag, a button held down, a
// dropped list), so that it takes no step of its own afterwards.
void AFXAPI AfxCancelMouseTracking();
