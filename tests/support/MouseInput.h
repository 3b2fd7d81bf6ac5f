// MouseInput.h - the real mouse, through the system's input queue: a move of the
// pointer to a point of the screen, with the left button pressed or let go there.
#pragma once

#include <windows.h>

// Moves the pointer to ptScreen and, with dwButton MOUSEEVENTF_LEFTDOWN or
// MOUSEEVENTF_LEFTUP, presses or lets go of the left button there (0: only
// moves). The input is queued: the window under the pointer, or the one that
// holds the mouse, takes it when its thread next reads its messages. FALSE:
// SendInput refused it.
BOOL SendMouseInput(POINT ptScreen, DWORD dwButton);
