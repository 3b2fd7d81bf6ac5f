// appmodul.cpp - entry point of a program built on the framework.
//
// The run-time library constructs the program's globals (the application object
// among them) before it calls WinMain and destroys them after WinMain returns.
#include <afxwin.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
	return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
