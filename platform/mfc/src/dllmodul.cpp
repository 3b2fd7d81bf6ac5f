// dllmodul.cpp - entry point of a regular DLL built on the framework.
//
// The run-time library constructs the module's globals (the application object
// among them) before it calls DllMain, and destroys them after DllMain has seen
// DLL_PROCESS_DETACH, so the application object's InitInstance runs after the
// static initialisation and its ExitInstance before the exit-time destructors.
//
// The statically linked C++ run time allocates a pool for exception objects when
// the module starts and never frees it; a host that loads and frees the module
// again and again would lose that block each time. When FreeLibrary unloads the
// module, the pool is released as the very last of the module's exit-time work.
#include <afxwin.h>

#include <stdlib.h>

namespace __gnu_cxx
{
	void __freeres(); // libstdc++: frees the exception-object pool
}

namespace {

// Set at DLL_PROCESS_DETACH when FreeLibrary unloads the module (not at process exit).
bool afxUnloading = false;

void AfxReleaseRunTime()
{
	if (afxUnloading)
		__gnu_cxx::__freeres();
}

// The run-time library calls the module's exit-time functions in the reverse
// order of their registration, after DllMain's DLL_PROCESS_DETACH. Registered from
// a C initializer, which runs before any constructor registers a destructor, the
// release comes after every destructor of the module's globals.
int AfxRegisterRunTimeRelease()
{
	return atexit(AfxReleaseRunTime);
}

// C initializers run in the order of their section names, after .CRT$XIAA has set
// up the module's exit-time list.
__attribute__((section(".CRT$XIU"), used)) int (*afxpfnRegisterRunTimeRelease)() = AfxRegisterRunTimeRelease;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID lpReserved)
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
		// lpReserved is NULL when FreeLibrary (or a failed load) unloads the module.
		afxUnloading = lpReserved == NULL;

		CWinApp* pApp = AfxGetApp();
		if (pApp != NULL)
			pApp->ExitInstance();
	}
	return TRUE;
}
