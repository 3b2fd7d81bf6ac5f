// dllmodul.cpp - entry point of a regular DLL built on the framework.
//
// The run-time library constructs the module's globals (the application object
// among them) before it calls DllMain, and destroys them after DllMain has seen
// DLL_PROCESS_DETACH, so the application object's InitInstance runs after the
// static initialisation and its ExitInstance before the exit-time destructors.
#include <afxwin.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID /*lpReserved*/)
{
	if (dwReason == DLL_PROCESS_ATTACH)
	{
		if (!AfxWinInit(hInstance, NULL, const_cast<LPTSTR>(_T("")), 0))
			return FALSE;

		CWinApp* pApp = AfxGetApp();
		if (pApp != NULL && !pApp->InitInstance())
		{
			pApp->ExitInstance();
			return FALSE;
		}
	}
	else if (dwReason == DLL_PROCESS_DETACH)
	{
		CWinApp* pApp = AfxGetApp();
		if (pApp != NULL)
			pApp->ExitInstance();
	}
	return TRUE;
}
